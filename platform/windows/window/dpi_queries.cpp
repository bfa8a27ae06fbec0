#include "platform/windows/window/dpi_queries.h"

namespace zek::win {
namespace {

template <typename Function>
void Resolve(HMODULE module, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

DpiFunctions DpiFunctions::FromUser32() {
  DpiFunctions functions;
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return functions;
  Resolve(user32, "GetDpiForSystem", functions.GetDpiForSystem);
  Resolve(user32, "GetDpiForWindow", functions.GetDpiForWindow);
  Resolve(user32, "GetSystemMetricsForDpi", functions.GetSystemMetricsForDpi);
  Resolve(user32, "AdjustWindowRectExForDpi", functions.AdjustWindowRectExForDpi);
  return functions;
}

int DpiQueries::SystemDpi() const {
  if (functions_.GetDpiForSystem != nullptr) {
    return static_cast<int>(functions_.GetDpiForSystem());
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

int DpiQueries::WindowDpi(HWND window) const {
  if (functions_.GetDpiForWindow != nullptr) {
    const UINT dpi = functions_.GetDpiForWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);  // 0: not a window
  }
  return SystemDpi();
}

int DpiQueries::SystemMetric(int index, int dpi) const {
  if (functions_.GetSystemMetricsForDpi != nullptr) {
    return functions_.GetSystemMetricsForDpi(index, static_cast<UINT>(dpi));
  }
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

RECT DpiQueries::OuterRect(RECT client, DWORD style, DWORD ex_style, int dpi) const {
  RECT outer = client;
  if (functions_.AdjustWindowRectExForDpi != nullptr) {
    functions_.AdjustWindowRectExForDpi(&outer, style, FALSE, ex_style, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  }
  return outer;
}

const DpiQueries& ProcessDpi() {
  static const DpiQueries queries(DpiFunctions::FromUser32());
  return queries;
}

}  // namespace zek::win
