#include "script/check.h"

#include <string_view>

#include "common/texts.h"
#include "script/fields.h"

namespace zek {
namespace {

std::string NotIntegerText(const std::string& field) {
  std::string text(texts::kNotIntegerPrefix);
  text += field;
  text += texts::kNotIntegerSuffix;
  return text;
}

void ShowLineError(MessageBoxes& boxes, std::string_view caption, std::string_view prefix,
                   std::size_t line_index) {
  std::string text(prefix);
  text += std::to_string(line_index + 1);
  text += texts::kLineNumberSuffix;
  boxes.ShowMessage(caption, text, BoxIcon::Warning);
}

}  // namespace

ScriptConversionError::ScriptConversionError(const std::string& field)
    : std::runtime_error(NotIntegerText(field)), field_(field) {}

TScriptArguments ConvertScriptArguments(std::span<const std::string> fields) {
  TScriptArguments arguments{};
  for (std::size_t a = 0; a < kScriptArgumentCount && a + 1 < fields.size(); ++a) {
    const std::optional<std::int32_t> value = ParseScriptInteger(fields[a + 1]);
    if (!value) throw ScriptConversionError(fields[a + 1]);
    arguments[a] = *value;
  }
  return arguments;
}

bool CheckScriptLine(std::span<const std::string> fields, std::size_t line_index,
                     MessageBoxes& boxes) {
  if (fields.empty()) return true;
  const std::optional<int> least_arguments = ScriptArgCounts.Find(fields[0]);
  if (!least_arguments) {
    ShowLineError(boxes, texts::kCaptionScriptError, texts::kUnknownCommandPrefix, line_index);
    return false;
  }
  if (fields.size() - 1 < static_cast<std::size_t>(*least_arguments)) {
    ShowLineError(boxes, texts::kCaptionScriptError, texts::kTooFewArgumentsPrefix, line_index);
    return false;
  }
  const TScriptArguments arguments = ConvertScriptArguments(fields);
  if (!ScriptArgumentsInRange(*ScriptOpcodes.Find(fields[0]), arguments)) {
    ShowLineError(boxes, texts::kCaptionArgumentError, texts::kArgumentOutOfRangePrefix,
                  line_index);
    return false;
  }
  return true;
}

}  // namespace zek
