#include "ui/handler_guard.h"

#include "common/texts.h"

namespace zek {

void ShowHandlerError(MessageBoxes& boxes, std::string_view what) noexcept {
  try {
    boxes.ShowMessage(texts::kAppTitle, what.empty() ? texts::kUnknownError : what, BoxIcon::Error);
  } catch (...) {
    // The box itself failed; there is nobody left to tell.
  }
}

}  // namespace zek
