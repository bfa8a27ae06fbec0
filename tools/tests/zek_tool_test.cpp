/*
 * Runs the tool in-process through RunZekTool, capturing standard output and error in string
 * streams, and compares the exit code and both texts with expected values. Parameterised tables
 * cover script check, table and encode on fixture files, decoding of single hex reports, usage
 * errors and auth answers. Cases needing their own input write a temporary file, run the tool and
 * remove the file before asserting. Auth answers are built with a local XXTEA helper pinned to a
 * known vector. Across the tables, 0 means success, 1 a faulty, refused, dropped or ignored input,
 * and 2 an unusable argument or unreadable file.
 */
#include "tools/zek_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "tests/support/source_tree.h"
#include "zek/auth_text.h"

namespace zek {
namespace {

// Short, for the tables below.
std::string Fixture(const std::string& name) {
  // The same path appears in expected error text (CheckMissing), so the tool must print it
  // unchanged.
  return testing_support::ToolFixture(name);
}

// What one in-process run produced: the exit code and the full text written to each stream.
struct ToolRun {
  int exit;
  std::string out;
  std::string err;
};

ToolRun RunTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int exit = RunZekTool(args, out, err);
  return {exit, out.str(), err.str()};
}

// One expected run; name becomes the test's suffix, so it must be unique within its suite.
struct ToolCase {
  const char* name;
  std::vector<std::string> args;
  int exit;
  std::string out;
  std::string err;
};

class ZekToolTest : public testing::TestWithParam<ToolCase> {};

// EXPECT rather than ASSERT, so a mismatch in one stream still reports the other stream and the
// exit code.
TEST_P(ZekToolTest, PrintsAndExits) {
  const ToolRun run = RunTool(GetParam().args);
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.exit, GetParam().exit);
}

// n is hex 21 = 33 = 1 + 4 × 8. With the 24 zero bytes after it the frame is 3 + 33 + 1 + 24 = 61
// bytes, the same length as kEndOnlyFrame (3 + 9 + 1 + 48), so encode brings both frames to one
// size.
const std::string kGoodFrame =
    "004521"            // id, code, n = 1 + 4 records * 8
    "00"                // frame index
    "1000040005000000"  // keydown 4, 5
    "1100040000000000"  // keyup 4
    "0800640000000000"  // delay 100
    "ff00000000000000"  // end
    "f3" +              // check byte
    std::string(2 * 24, '0');
const std::string kEndOnlyFrame = "00450900ff00000000000000b3" + std::string(2 * 48, '0');
// Shared by three cases: script check prints these on standard output, while table and encode
// print them on standard error with nothing on standard output.
const std::string kFaultyMessages =
    "脚本错误: 不能识别的指令 (行2)\n"
    "脚本错误: 指令的参数不足 (行3)\n"
    "参数错误: 参数超过范围 (行4)\n";
const std::string kStoppedMessages =
    "脚本错误: 不能识别的指令 (行1)\n"
    "ZEK: '' is not a valid integer value.\n";

// A table row has five tab-separated columns: the command, three numbers and the note. A
// comment-only line leaves the first four empty. CheckMissing exits 2 with the path on standard
// error.
INSTANTIATE_TEST_SUITE_P(
    Script, ZekToolTest,
    testing::Values(
        ToolCase{"CheckGood", {"script", "check", Fixture("good.txt")}, 0, "ok 3 lines\n", ""},
        ToolCase{"CheckFaulty", {"script", "check", Fixture("faulty.txt")}, 1, kFaultyMessages, ""},
        ToolCase{
            "CheckStopped", {"script", "check", Fixture("stopped.txt")}, 1, kStoppedMessages, ""},
        ToolCase{"CheckMissing",
                 {"script", "check", Fixture("missing.txt")},
                 2,
                 "",
                 "zek-tool: cannot read " + Fixture("missing.txt") + "\n"},
        ToolCase{"TableGood",
                 {"script", "table", Fixture("good.txt")},
                 0,
                 "\t\t\t\t问候\n"
                 "keydown\t4\t5\t0\ta and b\n"
                 "keyup\t4\t0\t0\t\n"
                 "delay\t100\t0\t0\t\n",
                 ""},
        ToolCase{"TableComments",
                 {"script", "table", Fixture("comments.txt")},
                 0,
                 "\t\t\t\tonly\n\t\t\t\t\n\t\t\t\tcomments\n",
                 ""},
        ToolCase{"TableFaulty", {"script", "table", Fixture("faulty.txt")}, 1, "", kFaultyMessages},
        ToolCase{
            "TableStopped", {"script", "table", Fixture("stopped.txt")}, 1, "", kStoppedMessages},
        ToolCase{"EncodeGood", {"script", "encode", Fixture("good.txt")}, 0, kGoodFrame + "\n", ""},
        ToolCase{"EncodeComments",
                 {"script", "encode", Fixture("comments.txt")},
                 0,
                 kEndOnlyFrame + "\n",
                 ""},
        ToolCase{
            "EncodeFaulty", {"script", "encode", Fixture("faulty.txt")}, 1, "", kFaultyMessages},
        ToolCase{"EncodeStopped",
                 {"script", "encode", Fixture("stopped.txt")},
                 1,
                 "",
                 kStoppedMessages}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case is one report in hex. Reports the tool drops or ignores exit 1 with the reason on
// standard output. Input that is not a report of at most 60 bytes exits 2, as with TooLong, whose
// 122 hex digits make 61 bytes.
INSTANTIATE_TEST_SUITE_P(
    Message, ZekToolTest,
    testing::Values(
        ToolCase{"Status",
                 {"message",
                  "3010"
                  "02000500"
                  "03C40000"
                  "01B00000"
                  "00000000"
                  "51"},
                 0,
                 "status running=1 loops=5 slots=3\n"
                 "slot 0 connected=1 secured=1 rssi=-60\n"
                 "slot 1 connected=1 secured=0 rssi=-80\n"
                 "slot 2 connected=0 secured=0 rssi=0\n",
                 ""},
        // Eight payload bytes announce one slot.
        ToolCase{"StatusOneSlot",
                 {"message",
                  "3008"
                  "01000000"
                  "01100000"
                  "28"},
                 0,
                 "status running=0 loops=0 slots=1\nslot 0 connected=1 secured=0 rssi=-240\n",
                 ""},
        ToolCase{"Config",
                 {"message",
                  "3817"
                  "01"
                  "20"
                  "40"
                  "d707"
                  "3b08"
                  "5a454b" +
                      std::string(26, '0') + "f9"},
                 0,
                 "config auto=1 stepMouse=32 stepTouch=64 vid=2007 pid=2107 name=ZEK\n",
                 ""},
        // Line feed, tab, NUL and U+0085 inside the name: each would break the line.
        ToolCase{"ConfigNameWithControls",
                 {"message",
                  "3817"
                  "00"
                  "20"
                  "40"
                  "d707"
                  "3b08"
                  "5a0a4509004bc2854f" +
                      std::string(14, '0') + "f3"},
                 0,
                 "config auto=0 stepMouse=32 stepTouch=64 vid=2007 pid=2107 name=Z E  K O\n",
                 ""},
        ToolCase{
            "ScriptRestored", {"message", "450045"}, 0, "script-written 还原默认脚本完成\n", ""},
        ToolCase{"ScriptWritten",
                 {"message", "45020C004B"},
                 0,
                 "script-written 写入脚本完成 (12行)\n",
                 ""},
        ToolCase{"BadLength", {"message", "303A"}, 1, "dropped: bad length\n", ""},
        ToolCase{"BadCheckByte", {"message", "300031"}, 1, "dropped: bad check byte\n", ""},
        ToolCase{"UnknownCode", {"message", "5A005A"}, 1, "ignored: code 5A\n", ""},
        // All zeros: code 0 with a right check byte.
        ToolCase{"Empty", {"message", ""}, 1, "ignored: code 00\n", ""},
        ToolCase{"TooLong",
                 {"message", std::string(122, '0')},
                 2,
                 "",
                 "zek-tool: 61 bytes, at most 60 expected\n"},
        ToolCase{"BadHex",
                 {"message", "30z0"},
                 2,
                 "",
                 "zek-tool: not an even count of hex digits: 30z0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Usage errors exit 2 with nothing on standard output. AuthTooLong's 116 hex digits are 58 bytes,
// one over the 57 the auth payload may have.
INSTANTIATE_TEST_SUITE_P(
    Usage, ZekToolTest,
    testing::Values(
        ToolCase{"NoArguments", {}, 2, "", "zek-tool: no command; see zek-tool --help\n"},
        ToolCase{"UnknownSubcommand",
                 {"script", "run", "x.txt"},
                 2,
                 "",
                 "zek-tool: script run: unexpected argument: x.txt; see zek-tool --help\n"},
        ToolCase{"MissingFile",
                 {"script", "check"},
                 2,
                 "",
                 "zek-tool: script check: missing FILE; see zek-tool --help\n"},
        ToolCase{"AuthTooLong",
                 {"auth", std::string(116, '0')},
                 2,
                 "",
                 "zek-tool: 58 bytes, at most 57 expected\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only checks that each usage line appears somewhere, not their order or the rest of the text.
TEST(ZekTool, HelpDocumentsEverySubcommand) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.err, "");
  for (const char* usage :
       {"zek-tool script check FILE", "zek-tool script table FILE", "zek-tool script encode FILE",
        "zek-tool message HEX", "zek-tool auth PAYLOAD_HEX", "zek-tool --help"}) {
    EXPECT_NE(run.out.find(usage), std::string::npos) << usage;
  }
}

// 891 lines is one over the 890 the tool accepts. check reports this on standard output, and table
// reports it on standard error with nothing on standard output.
TEST(ZekTool, ScriptOfMoreThan890LinesIsRefused) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "zek_tool_test_too_long.txt";
  {
    // Written in binary so each line ends in exactly CRLF; the enclosing block closes the file
    // before the tool reads it.
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 891; ++i) file << "end\r\n";
  }
  const ToolRun check = RunTool({"script", "check", path.string()});
  const ToolRun table = RunTool({"script", "table", path.string()});
  // Removed right after the runs, before any expectation, so the file is gone whatever the
  // results.
  std::filesystem::remove(path);
  EXPECT_EQ(check.exit, 1);
  EXPECT_EQ(check.out, "脚本错误: 脚本超过890行，未载入。\n");
  EXPECT_EQ(table.exit, 1);
  EXPECT_EQ(table.out, "");
  EXPECT_EQ(table.err, "脚本错误: 脚本超过890行，未载入。\n");
}

// The published XXTEA encryption, here only to make device answers for any
// configured auth text; the panel itself never encrypts.
std::array<std::uint8_t, 16> Encrypt(std::span<const std::uint8_t, 16> plain,
                                     std::string_view key_text) {
  constexpr std::uint32_t kDelta = 0x9E3779B9;
  constexpr std::uint32_t n = 4;
  // Bytes are packed little-endian into four words: byte i goes to word i / 4 at bit 8 × (i % 4),
  // so byte 5 lands in word 1, bits 8 … 15. The key comes from key_text's first 16 chars, so
  // key_text needs at least 16.
  std::array<std::uint32_t, 4> v{}, k{};
  for (std::size_t i = 0; i < 16; ++i) {
    v[i / 4] |= std::uint32_t{plain[i]} << (8 * (i % 4));
    k[i / 4] |= std::uint32_t{static_cast<std::uint8_t>(key_text[i])} << (8 * (i % 4));
  }
  // z starts as the last word because each step mixes in the word before it, wrapping round.
  std::uint32_t sum = 0, z = v[n - 1], y = 0;
  // With n = 4 this makes 6 + 52 / 4 = 19 rounds.
  for (std::uint32_t rounds = 6 + 52 / n; rounds > 0; --rounds) {
    sum += kDelta;
    const std::uint32_t e = (sum >> 2) & 3;
    for (std::uint32_t p = 0; p < n; ++p) {
      // y is the next word, which is v[0] when p is 3.
      y = v[(p + 1) % n];
      const std::uint32_t mx =
          (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
      // The updated word becomes z, the previous word for the next step.
      z = v[p] += mx;
    }
  }
  // Unpacked in the same little-endian order as the input was packed.
  std::array<std::uint8_t, 16> cipher{};
  for (std::size_t i = 0; i < 16; ++i)
    cipher[i] = static_cast<std::uint8_t>(v[i / 4] >> (8 * (i % 4)));
  return cipher;
}

constexpr std::string_view kKeyText = "0123456789ABCDEF";

// The fixed extent of 16 means exactly 16 chars are copied, each converted to a byte.
std::array<std::uint8_t, 16> TextBytes(std::span<const char, 16> text) {
  std::array<std::uint8_t, 16> bytes{};
  std::copy(text.begin(), text.end(), bytes.begin());
  return bytes;
}

// A MsgAuth payload from SystemID 01 23 45 67 89 AB CD EF with the given cipher.
std::string AuthPayloadHex(const std::array<std::uint8_t, 16>& cipher) {
  // 8 SystemID bytes, three 2-byte fields, 16 datetime bytes and 16 cipher bytes make 46 bytes,
  // the n = 46 (hex 2E) of the report built below.
  return "0123456789ABCDEF"  // SystemID
         "0100"
         "0200"
         "0300"                                // hardware, firmware, software
         "323032342D30312D303120313230303A" +  // datetime "2024-01-01 1200:"
         ToHexLower(cipher);
}

// Pins the helper to one fixed answer, so the auth tests below rest on an encryption already
// checked.
TEST(ZekToolAuth, EncryptionHelperAgreesWithThePublishedVector) {
  const std::array<char, 16> text = {'Z', 'E', 'K', '-', 'A', 'U', 'T', 'H',
                                     '-', '2', '1', '0', '7', '-', 'O', 'K'};
  EXPECT_EQ(ToHexLower(Encrypt(TextBytes(text), kKeyText)), "fea0e0f95ef24b482521988ae3eb3044");
}

TEST(ZekToolAuth, AdmittedDeviceShowsNoPlainBlock) {
  // Encrypting the expected text with kKeyText gives the answer the tool admits; its output then
  // has no plain line.
  const std::string payload = AuthPayloadHex(Encrypt(TextBytes(AuthExpectedText), kKeyText));
  const std::string lines = "system=0123456789ABCDEF\nrand=CDEF\nkey=0123456789ABCDEF\nadmit\n";
  const ToolRun auth = RunTool({"auth", payload});
  EXPECT_EQ(auth.out, lines);
  EXPECT_EQ(auth.exit, 0);

  // The same payload inside a whole report: code 34, n = 46, check byte.
  Bytes report = *ParseHex("342E" + payload);
  // The check byte is the XOR of every byte before it, appended after the payload.
  report.push_back(XorOf(report));
  const ToolRun message = RunTool({"message", ToHexLower(report)});
  EXPECT_EQ(message.out, lines);
  EXPECT_EQ(message.exit, 0);
}

TEST(ZekToolAuth, RefusedDeviceShowsTheDecryptedBlock) {
  std::array<std::uint8_t, 16> wrong = TextBytes(AuthExpectedText);
  // Flipping the lowest bit of the first byte is enough for the tool to refuse.
  wrong[0] ^= 0x01;
  const ToolRun run = RunTool({"auth", AuthPayloadHex(Encrypt(wrong, kKeyText))});
  std::string plain = ToHexLower(wrong);
  // ToHexLower gives lowercase, while the tool prints the decrypted block in uppercase hex.
  for (char& c : plain) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(run.out, "system=0123456789ABCDEF\nrand=CDEF\nkey=0123456789ABCDEF\nplain=" + plain +
                         "\nrefuse\n");
  EXPECT_EQ(run.exit, 1);
}

TEST(ZekToolAuth, ShortPayloadIsRefusedWithoutKeyOrPlainBlock) {
  // A zero cipher cut to 2 × 45 hex digits leaves 45 of the 46 bytes: SystemID and rand are still
  // printed, the key stays empty and no plain line appears.
  const std::string payload = AuthPayloadHex({}).substr(0, 2 * 45);
  const ToolRun run = RunTool({"auth", payload});
  EXPECT_EQ(run.out, "system=0123456789ABCDEF\nrand=CDEF\nkey=\nrefuse\n");
  EXPECT_EQ(run.exit, 1);
}

// A MsgAuth report read by "message": SystemID and rand come from payload bytes
// 0 … 7 of the report whatever n says, as the panel reads them; the check byte at
// offset 2 + n counts as a SystemID byte when n < 8.
struct AuthReportCase {
  const char* name;
  std::string head;      // code, n and the n payload bytes
  std::string trailing;  // the bytes after the check byte
  std::string out;
};

class ZekToolAuthReport : public testing::TestWithParam<AuthReportCase> {};

TEST_P(ZekToolAuthReport, ReadsFieldsAtTheirFixedPlaces) {
  // Builds head, then its XOR check byte, then the trailing bytes; the tool reads SystemID and
  // rand from fixed offsets across all three.
  Bytes report = *ParseHex(GetParam().head);
  report.push_back(XorOf(report));
  const Bytes trailing = *ParseHex(GetParam().trailing);
  report.insert(report.end(), trailing.begin(), trailing.end());
  const ToolRun run = RunTool({"message", ToHexLower(report)});
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, "");
  // Every case here ends in refuse, so the exit is 1.
  EXPECT_EQ(run.exit, 1);
}

INSTANTIATE_TEST_SUITE_P(ShortPayload, ZekToolAuthReport,
                         testing::Values(
                             // Check byte 34 is SystemID byte 0.
                             AuthReportCase{"NoPayload", "3400", "11223344556677",
                                            "system=3411223344556677\nrand=6677\nkey=\nrefuse\n"},
                             // Check byte 30 is SystemID byte 5.
                             AuthReportCase{"FiveBytes", "34050102030405", "AABB",
                                            "system=010203040530AABB\nrand=AABB\nkey=\nrefuse\n"},
                             // Check byte 33 is SystemID byte 7.
                             AuthReportCase{"SevenBytes", "340701020304050607", "",
                                            "system=0102030405060733\nrand=0733\nkey=\nrefuse\n"},
                             AuthReportCase{"EightBytes", "34080123456789ABCDEF", "",
                                            "system=0123456789ABCDEF\nrand=CDEF\nkey=\nrefuse\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZekToolAuth, PayloadCommandReadsOnlyTheBytesGiven) {
  const ToolRun run = RunTool({"auth", "01020304"});
  // Unlike message, auth reads only the four bytes given, and the SystemID bytes beyond them print
  // as zeros.
  EXPECT_EQ(run.out, "system=0102030400000000\nrand=0000\nkey=\nrefuse\n");
  EXPECT_EQ(run.exit, 1);
}

// "script table" on a file written for the case: every row keeps exactly five
// columns, a tab inside a note printed as a space.
struct TableCase {
  const char* name;
  std::string file;
  std::string out;
};

class ZekToolTable : public testing::TestWithParam<TableCase> {};

TEST_P(ZekToolTable, RowsHaveExactlyFiveColumns) {
  // The case name keeps each case's file apart.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     (std::string("zek_tool_table_") + GetParam().name + ".txt");
  {
    // Binary mode writes the bytes unchanged, including the UTF-16 byte-order mark and the NULs.
    std::ofstream file(path, std::ios::binary);
    file << GetParam().file;
  }
  const ToolRun run = RunTool({"script", "table", path.string()});
  std::filesystem::remove(path);
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.exit, 0);
  std::istringstream rows(run.out);
  for (std::string row; std::getline(rows, row);) {
    // Four tabs per row means five columns.
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 4) << row;
  }
}

// Tabs in a note become spaces, and the note is trimmed at both ends: "\tx\t\ty\t" gives "x  y".
// The UTF-16 row passes length 20, the 2-byte mark plus 9 chars of 2 bytes each, so its NULs stay
// in the string.
INSTANTIATE_TEST_SUITE_P(
    NoteTabs, ZekToolTable,
    testing::Values(TableCase{"TabInNote", "keydown 4 // a\tb\n", "keydown\t4\t0\t0\ta b\n"},
                    TableCase{"TabsInCommentOnlyLine", "//\tx\t\ty\t\n", "\t\t\t\tx  y\n"},
                    TableCase{"TabsSeparateFieldsBeforeTheComment", "delay\t100\t//\tlong\twait\n",
                              "delay\t100\t0\t0\tlong wait\n"},
                    // UTF-16LE with a byte-order mark: "end //a<TAB>b".
                    TableCase{"Utf16Note",
                              std::string("\xFF\xFE"
                                          "e\0n\0d\0 \0/\0/\0a\0\t\0b\0",
                                          20),
                              "end\t0\t0\t0\ta b\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The version comes from the project's CMake version, handed to the test apart from
// the generated header the tool reads.
TEST(ZekTool, VersionIsTheProjectVersion) {
  const ToolRun run = RunTool({"--version"});
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.out, std::string("zek-tool ") + ZEK_PROJECT_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace zek
