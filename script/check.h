// The check of one split script line against the keyword table.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

#include "common/message_boxes.h"
#include "script/keywords.h"

namespace zek {

// An argument that is not an integer. It ends the whole load; the window shows
// what() in its "ZEK" error box.
class ScriptConversionError : public std::runtime_error {
 public:
  explicit ScriptConversionError(const std::string& field);
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// Fields 2, 3 and 4 as integers, 0 for each the line does not give; later fields
// are never converted. Throws ScriptConversionError.
TScriptArguments ConvertScriptArguments(std::span<const std::string> fields);

// True when the line passes or has no field. A failing line shows its box first;
// line_index is the 0-based index of the line in the file, every line counted.
// Throws ScriptConversionError for an argument that is not an integer.
bool CheckScriptLine(std::span<const std::string> fields, std::size_t line_index,
                     MessageBoxes& boxes);

}  // namespace zek
