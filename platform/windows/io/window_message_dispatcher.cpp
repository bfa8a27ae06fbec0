#include "platform/windows/io/window_message_dispatcher.h"

namespace zek::win {

WindowMessageDispatcher::WindowMessageDispatcher(HWND window, UINT message)
    : message_(message), queue_(std::make_shared<QueuedUiDispatcher>([window, message] {
        ::PostMessageW(window, message, 0, 0);
      })) {}

}  // namespace zek::win
