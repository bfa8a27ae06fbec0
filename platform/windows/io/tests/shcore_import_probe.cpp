// Imports GetDpiForMonitor from shcore.dll, which Windows 7 SP1 does not have: the
// imports check of the product must refuse this exe for the DLL itself.
#include <windows.h>
// After windows.h, which it needs.
#include <shellscalingapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  UINT x = 0;
  UINT y = 0;
  GetDpiForMonitor(MonitorFromWindow(GetFocus(), MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &x,
                   &y);
  return static_cast<int>(x + y);
}
