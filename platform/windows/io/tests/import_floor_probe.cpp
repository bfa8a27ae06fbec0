// Imports GetDpiForWindow, which Windows 7 SP1 lacks: the imports check of the
// product must refuse this exe.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return static_cast<int>(GetDpiForWindow(GetFocus()));
}
