// The window's DPI questions. Windows 10 1607 added the per-window DPI functions of
// user32; imported by name, they would stop the loader from starting the exe on
// anything older. They are looked up at run time instead, and where one is missing
// the answer comes from the calls Windows 7 has, at the system DPI.
#pragma once

#include <windows.h>

namespace zek::win {

// user32's DPI functions, each nullptr where this Windows lacks it.
struct DpiFunctions {
  decltype(&::GetDpiForSystem) GetDpiForSystem = nullptr;
  decltype(&::GetDpiForWindow) GetDpiForWindow = nullptr;
  decltype(&::GetSystemMetricsForDpi) GetSystemMetricsForDpi = nullptr;
  decltype(&::AdjustWindowRectExForDpi) AdjustWindowRectExForDpi = nullptr;

  // Looked up in user32.dll, which the exe imports and so is always loaded.
  static DpiFunctions FromUser32();
};

class DpiQueries {
 public:
  explicit DpiQueries(const DpiFunctions& functions) : functions_(functions) {}

  // Without GetDpiForSystem: the logical pixels per inch of a screen DC.
  int SystemDpi() const;
  // Without GetDpiForWindow: the system DPI (the window then gets its DPI changes
  // from WM_DPICHANGED, where Windows sends it).
  int WindowDpi(HWND window) const;
  // Without GetSystemMetricsForDpi: GetSystemMetrics, scaled from the system DPI.
  int SystemMetric(int index, int dpi) const;
  // The outer rectangle of a window without menu around `client`. Without
  // AdjustWindowRectExForDpi: AdjustWindowRectEx, which measures the frame at the
  // system DPI.
  RECT OuterRect(RECT client, DWORD style, DWORD ex_style, int dpi) const;

 private:
  DpiFunctions functions_;
};

// The process's queries, over the functions this Windows has; looked up once.
const DpiQueries& ProcessDpi();

}  // namespace zek::win
