#include "protocol/auth.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "protocol/tests/wire_bytes.h"
#include "zek/auth_text.h"

namespace zek {
namespace {

using testing_wire::CheckedReport;

// ---- BytesToHex ----

struct HexCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::size_t last_index;
  std::string expected;
};
void PrintTo(const HexCase& c, std::ostream* os) {
  *os << c.name;
}

class BytesToHexTest : public testing::TestWithParam<HexCase> {};

TEST_P(BytesToHexTest, TwoUpperCaseDigitsPerByte) {
  EXPECT_EQ(BytesToHex(GetParam().bytes, GetParam().last_index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BytesToHexTest,
                         testing::Values(HexCase{"SystemId",
                                                 {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
                                                 7,
                                                 "0123456789ABCDEF"},
                                         // 10 is "0A": leading zero kept, upper case
                                         HexCase{"LeadingZeroUpperCase", {0x0A}, 0, "0A"},
                                         HexCase{"ExtremeValues", {0x00, 0xFF}, 1, "00FF"},
                                         // bytes after the last index are left out
                                         HexCase{"StopsAtLastIndex", {0x12, 0x34, 0x56}, 1, "1234"},
                                         // a last index past the end stops at the end
                                         HexCase{"LastIndexPastTheEnd", {0xAB}, 7, "AB"},
                                         HexCase{"Empty", {}, 7, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- CheckAuthMessage ----

constexpr std::array<char, 16> kVectorText = {'Z', 'E', 'K', '-', 'A', 'U', 'T', 'H',
                                              '-', '2', '1', '0', '7', '-', 'O', 'K'};

// MsgAuth payload whose cipher is kVectorText under the key "0123456789ABCDEF".
std::vector<std::uint8_t> VectorPayload() {
  return {
      0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,  // SystemID
      0x01, 0x00,                                      // Hardware
      0x02, 0x00,                                      // Firmware
      0x03, 0x00,                                      // Software
      '2',  '0',  '2',  '4',  '-',  '0',  '5',  '-',   // Datetime
      '0',  '1',  ' ',  '1',  '2',  ':',  '0',  '0',   //
      0xFE, 0xA0, 0xE0, 0xF9, 0x5E, 0xF2, 0x4B, 0x48,  // Cipher
      0x25, 0x21, 0x98, 0x8A, 0xE3, 0xEB, 0x30, 0x44,  //
  };
}

std::string Text(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(CheckAuthMessage, AdmitsTheExpectedText) {
  const TAuthDecision d = CheckAuthMessage(VectorPayload(), kVectorText);
  EXPECT_TRUE(d.admit);
  EXPECT_EQ(d.keyText, "0123456789ABCDEF");
  EXPECT_EQ(Text(d.plain), "ZEK-AUTH-2107-OK");
  EXPECT_EQ(d.rand, (std::array<std::uint8_t, 2>{0xCD, 0xEF}));
  EXPECT_EQ(d.auth.SystemID,
            (std::array<std::uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(d.auth.Hardware, (std::array<std::uint8_t, 2>{0x01, 0x00}));
  EXPECT_EQ(d.auth.Firmware, (std::array<std::uint8_t, 2>{0x02, 0x00}));
  EXPECT_EQ(d.auth.Software, (std::array<std::uint8_t, 2>{0x03, 0x00}));
  EXPECT_EQ(d.auth.Datetime, "2024-05-01 12:00");
  EXPECT_EQ(d.auth.Cipher[0], 0xFE);
  EXPECT_EQ(d.auth.Cipher[15], 0x44);
}

struct RefusalCase {
  const char* name;
  std::vector<std::uint8_t> payload;
  std::array<char, 16> expected_text;
  bool decrypted;  // whether the payload was long enough to get a key and a plain block
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::uint8_t> Truncated(std::size_t n) {
  std::vector<std::uint8_t> payload = VectorPayload();
  payload.resize(n);
  return payload;
}

std::vector<std::uint8_t> CipherBitFlipped() {
  std::vector<std::uint8_t> payload = VectorPayload();
  payload[30] ^= 0x01;
  return payload;
}

class CheckAuthRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(CheckAuthRefusalTest, RefusesButAlwaysTakesRand) {
  const RefusalCase& c = GetParam();
  const TAuthDecision d = CheckAuthMessage(c.payload, c.expected_text);
  EXPECT_FALSE(d.admit);
  EXPECT_EQ(d.rand, (std::array<std::uint8_t, 2>{0xCD, 0xEF}));
  if (c.decrypted) {
    EXPECT_EQ(d.keyText, "0123456789ABCDEF");
    EXPECT_EQ(d.plain.size(), 16u);
  } else {
    EXPECT_EQ(d.keyText, "");
    EXPECT_TRUE(d.plain.empty());
    EXPECT_EQ(d.auth.Datetime, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CheckAuthRefusalTest,
                         testing::Values(
                             // one byte short of the cipher block
                             RefusalCase{"FortyFiveBytes", Truncated(45), kVectorText, false},
                             // just the SystemID
                             RefusalCase{"EightBytes", Truncated(8), kVectorText, false},
                             // the expected text with its last letter in lower case
                             RefusalCase{"OtherCase",
                                         VectorPayload(),
                                         {'Z', 'E', 'K', '-', 'A', 'U', 'T', 'H', '-', '2', '1',
                                          '0', '7', '-', 'O', 'k'},
                                         true},
                             RefusalCase{"CipherBitFlipped", CipherBitFlipped(), kVectorText,
                                         true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckAuthMessage, CaseDifferenceStillDecryptsTheSameBlock) {
  std::array<char, 16> lower = kVectorText;
  lower[15] = 'k';
  EXPECT_EQ(Text(CheckAuthMessage(VectorPayload(), lower).plain), "ZEK-AUTH-2107-OK");
}

TEST(CheckAuthMessage, PayloadShorterThanSystemIdReadsZeros) {
  const TAuthDecision d = CheckAuthMessage(Truncated(7), kVectorText);
  EXPECT_FALSE(d.admit);
  EXPECT_EQ(d.rand, (std::array<std::uint8_t, 2>{0xCD, 0x00}));
}

TEST(CheckAuthMessage, BytesAfterTheCipherDoNotMatter) {
  std::vector<std::uint8_t> payload = VectorPayload();
  payload.resize(kMaxMessagePayload, 0xEE);
  EXPECT_TRUE(CheckAuthMessage(payload, kVectorText).admit);
}

// A whole report: '4' | n | payload | check, read at fixed places.
TEST(CheckAuthMessage, ReportFormAgreesWithPayloadForm) {
  const THIDbuffer data = CheckedReport(0x34, VectorPayload());
  const TAuthDecision d = CheckAuthMessage(data, kVectorText);
  EXPECT_TRUE(d.admit);
  EXPECT_EQ(d.rand, (std::array<std::uint8_t, 2>{0xCD, 0xEF}));
  EXPECT_EQ(d.keyText, "0123456789ABCDEF");
}

TEST(CheckAuthMessage, ReportFormRefusesByItsLengthByte) {
  // The cipher block is in place but n = 45 says it is not part of the message.
  THIDbuffer data = CheckedReport(0x34, VectorPayload());
  data[1] = 45;
  const TAuthDecision d = CheckAuthMessage(data, kVectorText);
  EXPECT_FALSE(d.admit);
  EXPECT_EQ(d.rand, (std::array<std::uint8_t, 2>{0xCD, 0xEF}));
  EXPECT_TRUE(d.plain.empty());
}

TEST(CheckAuthMessage, ReportFormTakesRandFromItsFixedPlaceWhateverN) {
  // n = 2: SystemID still comes from payload bytes 0 … 7 of the report.
  THIDbuffer data = CheckedReport(0x34, VectorPayload());
  data[1] = 2;
  EXPECT_EQ(CheckAuthMessage(data, kVectorText).rand, (std::array<std::uint8_t, 2>{0xCD, 0xEF}));
}

// The build's own expected text, encrypted here with the published XXTEA encryption
// (the panel carries decryption only), must be admitted.
std::array<std::uint32_t, 4> EncryptBlock(std::array<std::uint32_t, 4> v,
                                          const std::array<std::uint32_t, 4>& k) {
  constexpr std::uint32_t kDelta = 0x9E3779B9;
  constexpr std::size_t n = 4;
  std::uint32_t sum = 0;
  std::uint32_t z = v[n - 1];
  for (int rounds = 6 + 52 / n; rounds > 0; --rounds) {
    sum += kDelta;
    const std::uint32_t e = (sum >> 2) & 3;
    for (std::size_t p = 0; p < n; ++p) {
      const std::uint32_t y = v[(p + 1) % n];
      v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
      z = v[p];
    }
  }
  return v;
}

std::array<std::uint32_t, 4> Le32Words(const std::uint8_t* bytes) {
  std::array<std::uint32_t, 4> words{};
  for (std::size_t i = 0; i < 16; ++i) words[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
  return words;
}

// The payload of VectorPayload with its cipher replaced by `text` encrypted.
std::vector<std::uint8_t> PayloadEncrypting(const std::array<char, 16>& text) {
  std::vector<std::uint8_t> payload = VectorPayload();
  const std::string key = "0123456789ABCDEF";
  const auto cipher = EncryptBlock(Le32Words(reinterpret_cast<const std::uint8_t*>(text.data())),
                                   Le32Words(reinterpret_cast<const std::uint8_t*>(key.data())));
  for (std::size_t i = 0; i < 16; ++i) {
    payload[30 + i] = static_cast<std::uint8_t>(cipher[i / 4] >> (8 * (i % 4)));
  }
  return payload;
}

TEST(CheckAuthMessage, TestEncryptionReproducesTheVector) {
  EXPECT_EQ(PayloadEncrypting(kVectorText), VectorPayload());
}

TEST(CheckAuthMessage, AdmitsTheBuildsExpectedText) {
  EXPECT_TRUE(CheckAuthMessage(PayloadEncrypting(AuthExpectedText), AuthExpectedText).admit);
}

}  // namespace
}  // namespace zek
