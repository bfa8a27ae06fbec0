// The standard handles as ConsoleSinks: WriteConsoleW for a console, WriteFile for
// a file or a pipe. Both loop until everything is written or the handle fails.
#include <windows.h>

#include <algorithm>
#include <limits>

#include "tools/console_stream.h"

namespace zek {
namespace {

constexpr std::size_t kLargestWrite = std::numeric_limits<DWORD>::max() / sizeof(wchar_t);

}  // namespace

ConsoleSink StdHandleSink(unsigned long which) {
  const HANDLE handle = ::GetStdHandle(which);
  ConsoleSink sink;
  DWORD mode = 0;
  sink.console = handle != nullptr && handle != INVALID_HANDLE_VALUE &&
                 ::GetConsoleMode(handle, &mode) != FALSE;
  sink.writeWide = [handle](std::u16string_view text) {
    while (!text.empty()) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min(text.size(), kLargestWrite));
      if (!::WriteConsoleW(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
      text.remove_prefix(written);
    }
  };
  sink.writeBytes = [handle](std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
      if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return;
      bytes.remove_prefix(written);
    }
  };
  return sink;
}

}  // namespace zek
