// Message boxes, and the boundary every window and dialog procedure keeps: no
// exception leaves it; an escaping error is shown in the "ZEK" error box instead.
#pragma once

#include <windows.h>

#include <exception>
#include <string_view>
#include <type_traits>

#include "common/message_boxes.h"

namespace zek::win {

// A modal box with one OK button, owned by `owner` (may be null).
void ShowBox(HWND owner, std::string_view caption, std::string_view text, BoxIcon icon);

// The error box: the application title as caption, the error icon. Never throws.
void ShowErrorBox(HWND owner, std::string_view text) noexcept;

// Runs `handler`; an exception ends it and is shown in the error box, and the
// procedure then returns the value-initialised result.
template <class Handler>
auto GuardedCall(HWND owner, Handler&& handler) noexcept -> decltype(handler()) {
  try {
    return handler();
  } catch (const std::exception& error) {
    ShowErrorBox(owner, error.what());
  } catch (...) {
    ShowErrorBox(owner, {});
  }
  if constexpr (!std::is_void_v<decltype(handler())>) return {};
}

}  // namespace zek::win
