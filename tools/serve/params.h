// Reading a request's params: every value checked at the boundary, once. A bad one
// throws ParamError, answered as invalid params with its field and reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/input_ops.h"
#include "tools/serve/wire.h"

namespace zek::serve {

struct ParamError {
  std::string field;
  std::string reason;
};

// The devices a request names: every admitted one, or these serials in order.
struct TargetSpec {
  bool all = true;
  std::vector<std::string> serials;
};

class Params {
 public:
  // params: null (none given) or an object; an array is refused.
  explicit Params(const Json& params);

  bool Has(std::string_view name) const;
  std::int32_t Int(std::string_view name, std::int32_t low, std::int32_t high) const;
  std::int32_t IntOr(std::string_view name, std::int32_t low, std::int32_t high,
                     std::int32_t fallback) const;
  std::string String(std::string_view name) const;
  bool Bool(std::string_view name) const;
  std::vector<std::int32_t> IntArray(std::string_view name, std::int32_t low, std::int32_t high,
                                     std::size_t most) const;
  // target: a serial, an array of serials, or "all" (the default).
  TargetSpec Target() const;
  // slot: 0 … 2 or "all" (the default, -1).
  std::int32_t Slot() const;
  // x, y in touch units or fx, fy as fractions, at this level (prefix "") or
  // inside the object member `name`.
  TouchPoint Position() const;
  TouchPoint Position(std::string_view name) const;

 private:
  Params(const Json& object, std::string prefix);
  const Json& Get(std::string_view name) const;
  std::string Field(std::string_view name) const;

  Json object_;
  std::string prefix_;
};

}  // namespace zek::serve
