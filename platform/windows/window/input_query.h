// The input-query dialog: a modal dialog with a title, one labelled text field per
// prompt with its initial text, and OK and Cancel. Built in code.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zek::win {

// Modal to `owner`; the texts on OK, nullopt on Cancel or when the dialog could
// not be shown. `font` is the font of the fields and labels.
std::optional<std::vector<std::string>> RunInputQuery(HWND owner, HFONT font,
                                                      std::string_view title,
                                                      std::span<const std::string_view> prompts,
                                                      std::span<const std::string> initial_texts);

}  // namespace zek::win
