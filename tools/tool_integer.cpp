#include "tools/tool_integer.h"

#include "script/fields.h"

namespace zek {

std::optional<std::int32_t> ParseToolInteger(std::string_view text, std::int32_t low,
                                             std::int32_t high) {
  const std::optional<std::int32_t> value = ParseScriptInteger(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

}  // namespace zek
