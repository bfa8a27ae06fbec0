// The boundary of every event handler: an error that escapes a handler ends that
// handler and is shown in the standard error box, captioned with the application
// title. Nested handlers (a switch's click run by a program change) are not
// guarded on their own, so their error ends the outer handler too.
#pragma once

#include <exception>
#include <string_view>

#include "common/message_boxes.h"

namespace zek {

// The error box for an escaped error; an empty text shows the generic one.
// Never throws.
void ShowHandlerError(MessageBoxes& boxes, std::string_view what) noexcept;

template <class Handler>
void RunGuarded(MessageBoxes& boxes, Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowHandlerError(boxes, error.what());
  } catch (...) {
    ShowHandlerError(boxes, {});
  }
}

}  // namespace zek
