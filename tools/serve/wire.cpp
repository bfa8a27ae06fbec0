/*
 * Turns one input line into checked JSON-RPC calls and builds the objects written back. ParseLine
 * parses without throwing and tells a single value, an empty batch and a batch apart. CheckCall
 * checks each element and yields either a Call or an error response that answers it at once. Every
 * response and notification carries "jsonrpc": "2.0", and errors get their message from
 * ErrorMessage through ErrorObject. Dump writes any of these as one line.
 */
#include "tools/serve/wire.h"

#include <utility>

namespace zek::serve {
namespace {

constexpr std::string_view kJsonRpcVersion = "2.0";

Json Reason(std::string_view reason) {
  return Json{{"reason", reason}};
}

bool ValidId(const Json& id) {
  return id.is_null() || id.is_number() || id.is_string();
}

// One element of a line (or the line itself): a call or its error response.
Entry CheckCall(const Json& value) {
  Entry entry;
  if (!value.is_object()) {
    entry.response = ErrorResponse(nullptr, kInvalidRequest, Reason("not an object"));
    return entry;
  }
  const auto id = value.find("id");
  // An unusable id cannot be echoed back, so the error response carries null instead.
  const Json idValue = id != value.end() && ValidId(*id) ? *id : Json(nullptr);
  const auto invalid = [&](std::string_view reason) {
    entry.response = ErrorResponse(idValue, kInvalidRequest, Reason(reason));
    return entry;
  };
  // Checks run in the order id, jsonrpc, method, params; only the first failure is reported.
  if (id != value.end() && !ValidId(*id)) return invalid("id is not a number, string or null");
  const auto version = value.find("jsonrpc");
  if (version == value.end() || !version->is_string() || *version != kJsonRpcVersion) {
    return invalid("jsonrpc is not \"2.0\"");
  }
  const auto method = value.find("method");
  if (method == value.end() || !method->is_string()) return invalid("method is not a string");
  const auto params = value.find("params");
  if (params != value.end() && !params->is_object() && !params->is_array()) {
    return invalid("params is not an object or array");
  }
  // Only a missing id makes a notification; "id": null is a request answered with a null id.
  entry.call = Call{idValue, id == value.end(), method->get<std::string>(),
                    params != value.end() ? *params : Json(nullptr)};
  return entry;
}

}  // namespace

std::string_view ErrorMessage(int code) {
  switch (code) {
    case kParseError:
      return "parse error";
    case kInvalidRequest:
      return "invalid request";
    case kMethodNotFound:
      return "method not found";
    case kInvalidParams:
      return "invalid params";
    case kCancelled:
      return "cancelled";
    case kDeviceNotFound:
      return "device not found";
    case kDeviceRefused:
      return "device refused";
    case kDeviceSilent:
      return "device silent";
    case kDeviceGone:
      return "device gone";
    case kTimeout:
      return "timeout";
    case kBusy:
      return "busy";
    // kInternalError and any unknown code end up here.
    default:
      return "internal error";
  }
}

Json ErrorObject(int code, const std::optional<Json>& data) {
  Json error{{"code", code}, {"message", ErrorMessage(code)}};
  if (data) error["data"] = *data;
  return error;
}

ParsedLine ParseLine(std::string_view line) {
  ParsedLine parsed;
  // Parsing checks UTF-8 inside strings; a NUL or any control byte outside one
  // is not JSON either.
  Json value = Json::parse(line.begin(), line.end(), nullptr, false);
  if (value.is_discarded()) {
    parsed.entries.push_back(
        {std::nullopt, ErrorResponse(nullptr, kParseError, Reason("not JSON"))});
    return parsed;
  }
  // An object or any other non-array value is one entry, and batch stays false.
  if (!value.is_array()) {
    parsed.entries.push_back(CheckCall(value));
    return parsed;
  }
  // batch stays false, so the error goes out as a single response, not an array.
  if (value.empty()) {
    parsed.entries.push_back(
        {std::nullopt, ErrorResponse(nullptr, kInvalidRequest, Reason("empty batch"))});
    return parsed;
  }
  parsed.batch = true;
  for (const Json& element : value) parsed.entries.push_back(CheckCall(element));
  return parsed;
}

Json ResultResponse(const Json& id, Json result) {
  return Json{{"jsonrpc", kJsonRpcVersion}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorResponse(const Json& id, int code, const std::optional<Json>& data) {
  return Json{{"jsonrpc", kJsonRpcVersion}, {"id", id}, {"error", ErrorObject(code, data)}};
}

Json Notification(std::string_view method, Json params) {
  return Json{{"jsonrpc", kJsonRpcVersion}, {"method", method}, {"params", std::move(params)}};
}

std::string Dump(const Json& value) {
  // Indent -1 keeps everything on one line; ensure_ascii false writes UTF-8 as it is.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zek::serve
