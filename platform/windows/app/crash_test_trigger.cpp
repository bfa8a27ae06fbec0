// The crash test's trigger: the kinds of failure the crash report must survive,
// each raised on the UI thread once the panel runs.
#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/windows/app/crash_report.h"

namespace zek::win {
namespace {

// Never set: keeps the compiler from proving the recursion endless.
volatile bool stop_recursion = false;
constexpr std::size_t kFramePadBytes = 4096;

// Each call keeps a page of its own stack, so the guard page comes soon.
[[gnu::noinline]] int OverflowStack(int depth) {
  volatile char pad[kFramePadBytes];
  pad[0] = static_cast<char>(depth);
  if (stop_recursion) return pad[0];
  return OverflowStack(depth + 1) + pad[0];
}

// A double free, then the exception a heap raises when it detects one. Windows 8
// and later end the process at the double free itself without running any
// exception filter; Wine's heap refuses it quietly, so the raise follows.
void CorruptHeap() {
  constexpr SIZE_T kBlockBytes = 64;
  HANDLE heap = GetProcessHeap();
  void* block = HeapAlloc(heap, 0, kBlockBytes);
  HeapFree(heap, 0, block);
  HeapFree(heap, 0, block);
  RaiseException(kHeapCorruptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace

void RaiseTestCrashIfAsked() {
  std::array<wchar_t, 128> value{};
  const DWORD length = GetEnvironmentVariableW(std::wstring(kTestCrashVariable).c_str(),
                                               value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return;
  const std::wstring_view asked(value.data(), length);
  if (!asked.starts_with(kTestCrashCookie)) return;
  const std::wstring_view kind = asked.substr(kTestCrashCookie.size());
  if (kind.empty()) RaiseException(kTestCrashCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  if (kind == kTestCrashStackOverflow) OverflowStack(0);
  if (kind == kTestCrashHeapCorruption) CorruptHeap();
}

}  // namespace zek::win
