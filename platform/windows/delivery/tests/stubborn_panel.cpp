// A stand-in for a panel that does not close when asked (a box open, a hung
// window): it holds the panel's single-instance mutex and a window of the
// panel's class that ignores WM_CLOSE, until the test ends it.
#include <windows.h>

#include <string>
#include <string_view>

#include "common/texts.h"

namespace {

constexpr wchar_t kPanelClass[] = L"TFormMain";

LRESULT CALLBACK IgnoreClose(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const std::string_view name = zek::texts::kSingleInstanceMutex;
  const std::wstring mutex_name(name.begin(), name.end());
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = IgnoreClose;
  window_class.hInstance = instance;
  window_class.lpszClassName = kPanelClass;
  RegisterClassW(&window_class);
  CreateWindowW(kPanelClass, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  CloseHandle(mutex);
  return 0;
}
