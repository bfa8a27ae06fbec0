#include "platform/windows/window/guard.h"

#include "common/texts.h"
#include "common/utf.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

UINT IconStyle(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return MB_ICONINFORMATION;
    case BoxIcon::Warning:
      return MB_ICONWARNING;
    case BoxIcon::Error:
      return MB_ICONERROR;
  }
  return 0;
}

}  // namespace

void ShowBox(HWND owner, std::string_view caption, std::string_view text, BoxIcon icon) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | IconStyle(icon));
}

void ShowErrorBox(HWND owner, std::string_view text) noexcept {
  try {
    // Exception texts come from anywhere; only valid UTF-8 reaches the box.
    const std::string shown = text.empty() ? std::string(texts::kUnknownError) : SanitizeUtf8(text);
    ShowBox(owner, texts::kAppTitle, shown, BoxIcon::Error);
  } catch (...) {
    // Out of memory while reporting an error: nothing more can be shown.
  }
}

}  // namespace zek::win
