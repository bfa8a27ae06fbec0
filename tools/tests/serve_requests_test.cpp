// Bad requests, one table: each is answered with its error and the session goes on.
#include <gtest/gtest.h>

#include <string>

#include "tools/serve/wire.h"
#include "tools/tests/serve_fixture.h"

namespace zek::servetest {
namespace {

// One row of the table: line is sent as one raw input line, and the error response must carry id
// and code. id is null for rows whose line cannot be parsed, is not an object, or has an object as
// id. When field is not nullptr, it is also matched against error.data.field.
struct BadRequest {
  const char* name;
  std::string line;
  json id;             // the id the error response carries
  int code;            // the error's code
  const char* field;   // invalid params: data.field; else nullptr
  // Only the batch rows set this; for them the reply must be an array of exactly one response,
  // which is then checked like the others.
  bool batch = false;  // answered with an array of one response
};

// Wraps params in an input.key request with id 7, which is why every row built with it expects id
// 7.
std::string Key(const std::string& params) {
  return R"({"jsonrpc":"2.0","id":7,"method":"input.key","params":)" + params + "}";
}

// The nul_byte row passes its length, 49, so the string keeps the embedded NUL and the 24 bytes
// after it; built from the literal alone it would end at the NUL. usage_huge uses the largest
// unsigned 64-bit value, which must still be refused as out of range.
const BadRequest kBadRequests[] = {
    {"not_json", "hello", nullptr, serve::kParseError, nullptr},
    {"cut_short", R"({"jsonrpc":"2.0","id":1,"method":)", nullptr, serve::kParseError, nullptr},
    {"invalid_utf8", "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"\xff\xfe\"}", nullptr,
     serve::kParseError, nullptr},
    {"nul_byte", std::string("{\"jsonrpc\":\"2.0\",\"id\":3,\0\"method\":\"devices.list\"}", 49),
     nullptr, serve::kParseError, nullptr},
    {"not_an_object", "42", nullptr, serve::kInvalidRequest, nullptr},
    {"empty_batch", "[]", nullptr, serve::kInvalidRequest, nullptr},
    {"batch_of_a_number", "[1]", nullptr, serve::kInvalidRequest, nullptr, true},
    {"wrong_version", R"({"jsonrpc":"1.0","id":4,"method":"devices.list"})", 4,
     serve::kInvalidRequest, nullptr},
    {"method_not_string", R"({"jsonrpc":"2.0","id":5,"method":5})", 5, serve::kInvalidRequest,
     nullptr},
    {"id_an_object", R"({"jsonrpc":"2.0","id":{},"method":"devices.list"})", nullptr,
     serve::kInvalidRequest, nullptr},
    {"params_a_number", R"({"jsonrpc":"2.0","id":6,"method":"devices.list","params":1})", 6,
     serve::kInvalidRequest, nullptr},
    {"params_an_array", Key("[4]"), 7, serve::kInvalidParams, "params"},
    {"usages_a_string", Key(R"({"usages":"a"})"), 7, serve::kInvalidParams, "usages"},
    {"usage_too_small", Key(R"({"usages":[4,3]})"), 7, serve::kInvalidParams, "usages[1]"},
    {"usage_too_large", Key(R"({"usages":[232]})"), 7, serve::kInvalidParams, "usages[0]"},
    {"usage_not_integer", Key(R"({"usages":[4.5]})"), 7, serve::kInvalidParams, "usages[0]"},
    {"usage_huge", Key(R"({"usages":[18446744073709551615]})"), 7, serve::kInvalidParams,
     "usages[0]"},
    {"slot_three", Key(R"({"usages":[4],"slot":3})"), 7, serve::kInvalidParams, "slot"},
    {"target_a_number", Key(R"({"usages":[4],"target":5})"), 7, serve::kInvalidParams, "target"},
    {"unknown_serial", Key(R"({"usages":[4],"target":["ZEKSIM0001","NOPE"]})"), 7,
     serve::kDeviceNotFound, nullptr},
    {"wheel_fraction", R"({"jsonrpc":"2.0","id":8,"method":"input.wheel","params":{"n":1.5}})", 8,
     serve::kInvalidParams, "n"},
    {"move_out_of_range",
     R"({"jsonrpc":"2.0","id":9,"method":"input.move","params":{"dx":40000,"dy":0}})", 9,
     serve::kInvalidParams, "dx"},
    {"tap_half_position", R"({"jsonrpc":"2.0","id":10,"method":"input.tap","params":{"x":1}})", 10,
     serve::kInvalidParams, "y"},
    {"tap_fraction_above_one",
     R"({"jsonrpc":"2.0","id":11,"method":"input.tap","params":{"fx":1.5,"fy":0}})", 11,
     serve::kInvalidParams, "fx"},
    {"swipe_bad_to",
     R"({"jsonrpc":"2.0","id":12,"method":"input.swipe","params":{"from":{"x":0,"y":0},"to":{"x":-1,"y":0}}})",
     12, serve::kInvalidParams, "to.x"},
    {"type_not_ascii", R"({"jsonrpc":"2.0","id":13,"method":"input.type","params":{"text":"é"}})",
     13, serve::kInvalidParams, "text"},
    {"click_unknown_button",
     R"({"jsonrpc":"2.0","id":14,"method":"input.click","params":{"button":"side"}})", 14,
     serve::kInvalidParams, "button"},
    {"touch_bad_action",
     R"({"jsonrpc":"2.0","id":15,"method":"input.touch","params":{"action":"hover","x":0,"y":0}})",
     15, serve::kInvalidParams, "action"},
    {"unknown_method", R"({"jsonrpc":"2.0","id":"m","method":"input.jump"})", "m",
     serve::kMethodNotFound, nullptr},
};

// Gets the session fixture from ServeTest and the table row from the parameter interface.
class ServeBadRequestTest : public ServeTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(ServeBadRequestTest, IsAnsweredWithItsErrorAndTheSessionGoesOn) {
  StartSession(1);
  const BadRequest& row = GetParam();
  // Bad requests are answered on the reader's thread, before the next line is read.
  const std::size_t before = buffer_.Lines().size();
  Send(row.line);
  std::vector<json> lines = buffer_.Lines();
  ASSERT_GT(lines.size(), before);
  json response;
  // Takes the last array or id-carrying line written since before, so notifications are passed
  // over; if none came, response stays null and the object check below fails.
  for (std::size_t i = before; i < lines.size(); ++i) {
    if (lines[i].is_array() || lines[i].contains("id")) response = lines[i];
  }
  if (row.batch) {
    ASSERT_TRUE(response.is_array());
    ASSERT_EQ(response.size(), 1u);
    response = response[0];
  }
  ASSERT_TRUE(response.is_object()) << response;
  // For the rows whose id is null, this compares JSON null with JSON null.
  EXPECT_EQ(response["id"], row.id);
  EXPECT_EQ(response["error"]["code"], row.code) << response;
  if (row.field) {
    EXPECT_EQ(response["error"]["data"]["field"], row.field) << response;
  }
  // And the next request is served.
  const json hello = Call(Request(100, "devices.list"), 100);
  EXPECT_EQ(hello["result"]["devices"].size(), 1u);
}

// Each row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ServeBadRequestTest, ::testing::ValuesIn(kBadRequests),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek::servetest
