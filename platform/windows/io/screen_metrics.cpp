#include "platform/windows/io/screen_metrics.h"

#include <windows.h>

namespace zek::win {

TScreenSize PrimaryScreenSize() {
  return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace zek::win
