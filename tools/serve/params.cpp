/*
 * Checks a request's params once, as they are read, turning every bad value into a ParamError that
 * names the field path and the reason. A Params wraps one JSON object together with a prefix. The
 * private constructor builds one for a nested object, so its errors read like "from.x". Integers
 * go through IntegerIn, which accepts only JSON integers within range, so 3.0 and numeric strings
 * are refused. Target and Slot give defaults when their member is absent: every admitted device,
 * and slot -1.
 */
#include "tools/serve/params.h"

#include <algorithm>
#include <cmath>

#include "emulhid/hid_types.h"

namespace zek::serve {
namespace {

// The highest slot number a request may name.
constexpr std::int32_t kHidDataSlotCountLast = 2;

// For example, low -5 and high 5 give "not an integer in -5 … 5".
std::string RangeReason(std::int32_t low, std::int32_t high) {
  std::string reason = "not an integer in ";
  reason += std::to_string(low);
  reason += " … ";
  reason += std::to_string(high);
  return reason;
}

// An integer within [low, high]: 3.0 is a number but not an integer.
std::optional<std::int32_t> IntegerIn(const Json& value, std::int32_t low, std::int32_t high) {
  // Unsigned values are compared as uint64, so a huge value like 3000000000 is refused rather than
  // cast negative. The low check is needed only when low is positive, since any unsigned value
  // already meets a low of 0 or below.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(high)) return std::nullopt;
    if (low > 0 && v < static_cast<std::uint64_t>(low)) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  // Signed values compare as int64, so -3000000000 is refused rather than wrapped into range.
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < low || v > high) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

}  // namespace

// null becomes an empty object, so calls without params still read defaults; any other non-object
// is refused.
Params::Params(const Json& params) : object_(params.is_null() ? Json::object() : params) {
  if (!object_.is_object()) throw ParamError{"params", "not an object"};
}

// No object check here, because Position(name) checks the member before building this.
Params::Params(const Json& object, std::string prefix)
    : object_(object), prefix_(std::move(prefix)) {}

std::string Params::Field(std::string_view name) const {
  std::string field = prefix_;
  field += name;
  return field;
}

bool Params::Has(std::string_view name) const {
  return object_.contains(name);
}

const Json& Params::Get(std::string_view name) const {
  const auto it = object_.find(name);
  // The error names the full path, prefix included.
  if (it == object_.end()) throw ParamError{Field(name), "missing"};
  return *it;
}

std::int32_t Params::Int(std::string_view name, std::int32_t low, std::int32_t high) const {
  const auto value = IntegerIn(Get(name), low, high);
  if (!value) throw ParamError{Field(name), RangeReason(low, high)};
  return *value;
}

std::int32_t Params::IntOr(std::string_view name, std::int32_t low, std::int32_t high,
                           std::int32_t fallback) const {
  // An absent value gives fallback, unchecked. A present but bad value throws instead of falling
  // back.
  return Has(name) ? Int(name, low, high) : fallback;
}

std::string Params::String(std::string_view name) const {
  const Json& value = Get(name);
  if (!value.is_string()) throw ParamError{Field(name), "not a string"};
  return value.get<std::string>();
}

bool Params::Bool(std::string_view name) const {
  const Json& value = Get(name);
  if (!value.is_boolean()) throw ParamError{Field(name), "not a boolean"};
  return value.get<bool>();
}

std::vector<std::int32_t> Params::IntArray(std::string_view name, std::int32_t low,
                                           std::int32_t high, std::size_t most) const {
  const Json& value = Get(name);
  // An empty array, or one with more than most elements, is refused as a whole before any element
  // is checked.
  if (!value.is_array() || value.empty() || value.size() > most) {
    throw ParamError{Field(name), "not an array of 1 … " + std::to_string(most) + " integers"};
  }
  std::vector<std::int32_t> values;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto v = IntegerIn(value[i], low, high);
    // The failing element's index is part of the field, such as "usages[2]".
    if (!v) throw ParamError{Field(name) + "[" + std::to_string(i) + "]", RangeReason(low, high)};
    values.push_back(*v);
  }
  return values;
}

TargetSpec Params::Target() const {
  TargetSpec spec;
  // Without a target member, all stays true and the target is every admitted device.
  if (!Has("target")) return spec;
  const Json& value = Get("target");
  const auto bad = [this] {
    return ParamError{Field("target"), "not a serial, an array of serials or \"all\""};
  };
  if (value.is_string()) {
    // The string "all" keeps the default; any other string is a single serial.
    if (value == "all") return spec;
    spec.all = false;
    spec.serials.push_back(value.get<std::string>());
    return spec;
  }
  // An empty array is refused, so a serials target always names at least one device.
  if (!value.is_array() || value.empty()) throw bad();
  spec.all = false;
  for (const Json& serial : value) {
    if (!serial.is_string()) throw bad();
    const std::string s = serial.get<std::string>();
    // Each device answers once, in the order first named.
    if (std::find(spec.serials.begin(), spec.serials.end(), s) == spec.serials.end()) {
      spec.serials.push_back(s);
    }
  }
  return spec;
}

std::int32_t Params::Slot() const {
  // Absent or "all" gives -1; a number never compares equal to the string "all".
  if (!Has("slot") || Get("slot") == "all") return -1;
  // Slots run from 0 to kHidDataSlotCountLast (2), so 3 or -1 given as a number is refused.
  const auto slot = IntegerIn(Get("slot"), 0, kHidDataSlotCountLast);
  if (!slot) throw ParamError{Field("slot"), "not 0, 1, 2 or \"all\""};
  return *slot;
}

TouchPoint Params::Position() const {
  const bool units = Has("x") || Has("y");
  const bool fractions = Has("fx") || Has("fy");
  // Exactly one form is allowed: both forms or neither throw. x without y counts as units and then
  // fails on y missing.
  if (units == fractions) throw ParamError{Field("x"), "give either x, y or fx, fy"};
  if (units) return {Int("x", 0, TouchMaxX), Int("y", 0, TouchMaxY)};
  const auto fraction = [this](std::string_view name, std::int32_t extent) {
    const Json& value = Get(name);
    // Only numbers in 0 … 1, ends included, pass.
    if (!value.is_number() || !(value.get<double>() >= 0.0 && value.get<double>() <= 1.0)) {
      throw ParamError{Field(name), "not a number in 0 … 1"};
    }
    // Rounded to the nearest touch unit; with an extent of 1000, 0.25 gives 250.
    return static_cast<std::int32_t>(std::lround(value.get<double>() * extent));
  };
  return {fraction("fx", TouchMaxX), fraction("fy", TouchMaxY)};
}

TouchPoint Params::Position(std::string_view name) const {
  const Json& value = Get(name);
  if (!value.is_object()) throw ParamError{Field(name), "not a position object"};
  // The nested Params copies the member object and prefixes its errors with the member's name and
  // a dot.
  return Params(value, Field(name) + ".").Position();
}

}  // namespace zek::serve
