// The modal message boxes every layer may show, as a small seam: the window shows
// them for real, tests and the command-line tool record or print them.
#pragma once

#include <string_view>

namespace zek {

enum class BoxIcon { Information, Warning, Error };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Modal: returns when the operator has closed the box.
  virtual void ShowMessage(std::string_view caption, std::string_view text, BoxIcon icon) = 0;
};

}  // namespace zek
