/*
 * Checks the JSON-lines formatters against exact strings. FrameLine turns one output report into
 * either a decoded frame event or a rejected event with its raw bytes. MessageLine decodes a
 * device message, HostLine dumps one slot's virtual-host state, and JsonQuoted and EventLine cover
 * escaping. The expected strings fix key order and number formatting, so reordering fields in the
 * formatters breaks these tests.
 */
#include "sim/uhid/json_log.h"

#include <gtest/gtest.h>

#include <vector>

namespace zek::sim::uhid {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A report as uhid hands it over: report ID 0, code, n, payload, check byte.
Bytes Report(std::initializer_list<std::uint8_t> leading, std::size_t size = 61) {
  // The report is zero-filled to size and the leading bytes overwrite its start. The default of 61
  // is a 60-byte frame plus the uhid report ID.
  Bytes report(size, 0);
  std::copy(leading.begin(), leading.end(), report.begin());
  return report;
}

TEST(JsonLogTest, FramesAreDecoded) {
  struct Case {
    const char* name;
    Bytes report;
    std::string line;
  };
  // In the "ok" cases the check byte equals the XOR of code, n and payload: 0x34^0x00 = 0x34, and
  // 0x12^0x09^0x01^0x04 = 0x1E. Only HID data frames get "slots", and 0x12 & 0x0F = 2 marks slot
  // 1. In the overlong case n = 58, but only 57 payload bytes fit before the check position in a
  // 60-byte frame, so the payload is cut and the check reads "bad". A non-zero report ID, or a
  // report too short for a frame, is logged raw as "rejected".
  const Case cases[] = {
      {"query auth, 61 bytes", Report({0x00, 0x34, 0x00, 0x34}),
       R"({"ms":7,"device":"ZEKSIM0001","event":"frame","size":61,"code":52,)"
       R"("command":"CmdQueryAuth","n":0,"payload":"","check":"ok"})"},
      // Without the leading report ID, as USB hardware receives it.
      {"query status, 60 bytes", Report({0x30, 0x00, 0x30}, 60),
       R"({"ms":7,"device":"ZEKSIM0001","event":"frame","size":60,"code":48,)"
       R"("command":"CmdQueryStatus","n":0,"payload":"","check":"ok"})"},
      {"bad check byte", Report({0x00, 0x30, 0x00, 0x31}),
       R"({"ms":7,"device":"ZEKSIM0001","event":"frame","size":61,"code":48,)"
       R"("command":"CmdQueryStatus","n":0,"payload":"","check":"bad"})"},
      // Keyboard report to slot 1 (mask 2): ID 1, no modifiers, usage 4.
      {"hid data", Report({0x00, 0x12, 0x09, 0x01, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0, 0x1E}),
       R"({"ms":7,"device":"ZEKSIM0001","event":"frame","size":61,"code":18,)"
       R"("command":"CmdHidData","n":9,"payload":"010000040000000000","check":"ok","slots":2})"},
      {"length beyond the frame", Report({0x00, 0x45, 0x3A}),
       R"({"ms":7,"device":"ZEKSIM0001","event":"frame","size":61,"code":69,)"
       R"("command":"CmdWriteScript","n":58,"payload":")" +
           std::string(57 * 2, '0') + R"(","check":"bad"})"},
      {"non-zero report ID", Report({0x01, 0x34}, 61),
       R"({"ms":7,"device":"ZEKSIM0001","event":"rejected","size":61,"bytes":"0134)" +
           std::string(59 * 2, '0') + R"("})"},
      {"short report", Report({0x34}, 3),
       R"({"ms":7,"device":"ZEKSIM0001","event":"rejected","size":3,"bytes":"340000"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameLine(7, "ZEKSIM0001", c.report), c.line);
  }
}

TEST(JsonLogTest, MessagesAreDecoded) {
  THIDbuffer message{};
  message[0] = 0x45;  // MsgScriptWritten
  message[1] = 2;
  message[2] = 0x7B;  // 891 lines, little-endian
  message[3] = 0x03;
  // Only the first n payload bytes are printed, so the zeros after 0x03 are left out, and code
  // 0x45 shows as 69.
  EXPECT_EQ(MessageLine(9, "ZEKSIM0002", message),
            R"({"ms":9,"device":"ZEKSIM0002","event":"message","code":69,)"
            R"("message":"MsgScriptWritten","n":2,"payload":"7b03"})");
}

TEST(JsonLogTest, HostLineShowsWhatTheHostHolds) {
  VirtualHostState host;
  host.keys = {4, 5};
  host.pressed = {4, 5, 4};
  host.modifiers = 0x02;
  host.x = -3;
  host.keyboardReports = 3;
  // Fields left at their defaults still print as 0, so every host line carries the same keys. keys
  // and pressed print in order, and pressed keeps its repeats.
  EXPECT_EQ(HostLine(1, "ZEKSIM0001", 2, host),
            R"({"ms":1,"device":"ZEKSIM0001","event":"host","slot":2,"keys":[4,5],)"
            R"("modifiers":2,"pressed":[4,5,4],"buttons":0,"x":-3,"y":0,"wheel":0,)"
            R"("consumer":0,"keyboard_reports":3,"mouse_reports":0,"consumer_reports":0,)"
            R"("touch_reports":0,"malformed_reports":0})");
}

TEST(JsonLogTest, TextIsEscaped) {
  EXPECT_EQ(JsonQuoted("a\"b\\c\nd"), R"("a\"b\\c\u000ad")");
  EXPECT_EQ(EventLine(0, "", "error: x"), R"({"ms":0,"device":"","event":"error: x"})");
}

}  // namespace
}  // namespace zek::sim::uhid
