// The wire of zek-tool serve: JSON-RPC 2.0, one JSON text per line. This file
// turns a line into the calls it holds (or the error that answers it) and builds
// the response and notification objects; docs/automation.md is its reference.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zek::serve {

// Members keep the order they were put in, so that responses read as documented.
using Json = nlohmann::ordered_json;

// The longest line taken, LF excluded; a longer one is answered and skipped.
inline constexpr std::size_t kMaxLineBytes = 1024 * 1024;

// JSON-RPC's own codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kCancelled = -32800;
// The application's codes.
inline constexpr int kDeviceNotFound = -32001;
inline constexpr int kDeviceRefused = -32002;
inline constexpr int kDeviceSilent = -32003;
inline constexpr int kDeviceGone = -32004;
inline constexpr int kTimeout = -32005;
inline constexpr int kBusy = -32006;

// The message that goes with each code.
std::string_view ErrorMessage(int code);

// {"code": code, "message": ErrorMessage(code)} plus data when given.
Json ErrorObject(int code, const std::optional<Json>& data = std::nullopt);

// One request or notification of a line, checked as JSON-RPC (not yet its params).
struct Call {
  Json id;            // null for a notification
  bool notification;  // no "id" member: answered with nothing
  std::string method;
  Json params;  // an object or array; null when absent
};

// One element of a line: a call, or the response that answers it at once.
struct Entry {
  std::optional<Call> call;
  Json response;  // when call is empty
};

struct ParsedLine {
  bool batch = false;
  std::vector<Entry> entries;  // a non-batch line has exactly one
};

// The line without its LF. Never throws.
ParsedLine ParseLine(std::string_view line);

Json ResultResponse(const Json& id, Json result);
Json ErrorResponse(const Json& id, int code, const std::optional<Json>& data = std::nullopt);
Json Notification(std::string_view method, Json params);

// One line of output, LF excluded: invalid UTF-8 in a string (which parsing never
// lets in) is replaced rather than thrown about.
std::string Dump(const Json& value);

}  // namespace zek::serve
