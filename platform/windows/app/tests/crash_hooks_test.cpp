// The crash report's first step, PassAllHookEvents, on the desktop's real
// low-level hooks: a keyboard and a mouse hook whose callbacks claim every event
// (as direct control does) swallow injected input until it is called, and let
// every event reach the PC afterwards. Its own process: the step has no way back.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "direct/hooks.h"
#include "platform/windows/io/win_hook_system.h"

namespace zek::win {
namespace {

constexpr WORD kKey = 'A';
constexpr WORD kKeyScanCode = 0x1E;
constexpr std::intptr_t kClaimed = 1;
constexpr auto kPumpLimit = std::chrono::seconds(5);

constexpr wchar_t kClassName[] = L"ZekCrashHooksProbe";

// A window of this program holding the focus; it counts what the PC gives it.
class Probe {
 public:
  Probe() {
    static const bool kRegistered = [] {
      WNDCLASSW window_class{};
      window_class.lpfnWndProc = Proc;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = kClassName;
      return RegisterClassW(&window_class) != 0;
    }();
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, kRegistered ? kClassName : L"", L"probe",
                            WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  }
  ~Probe() { DestroyWindow(hwnd_); }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  bool TakeFocus() const {
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    return GetForegroundWindow() == hwnd_ && GetFocus() == hwnd_;
  }
  POINT CentreOnScreen() const {
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  int key_downs = 0;
  int button_downs = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Probe*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message == WM_KEYDOWN && wparam == kKey) ++self->key_downs;
    if (self != nullptr && message == WM_LBUTTONDOWN) ++self->button_downs;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  HWND hwnd_ = nullptr;
};

// Handles this thread's messages (the hooks run from them) until done() holds or
// the limit passes.
bool PumpUntil(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + kPumpLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  return true;
}

void PressKey() {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = kKey;
    input.ki.wScan = kKeyScanCode;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
}

void ClickAt(POINT point) {
  SetCursorPos(point.x, point.y);
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
}

TEST(CrashHooks, ClaimingHooksSwallowInputUntilTheCrashStepThenThePcGetsIt) {
  WinHookSystem system;
  TLowLevelKeyboardHook keyboard(system);
  TLowLevelMouseHook mouse(system);
  int callbacks = 0;
  const auto claim = [&callbacks](THook&, TMessage& msg) {
    ++callbacks;
    msg.Result = kClaimed;
  };
  keyboard.SetOnPreExecute(claim);
  mouse.SetOnPreExecute(claim);
  keyboard.SetActive(true);
  mouse.SetActive(true);
  Probe probe;
  ASSERT_TRUE(probe.TakeFocus()) << "the desktop gives the focus to no window of ours";

  PressKey();
  ClickAt(probe.CentreOnScreen());
  EXPECT_TRUE(PumpUntil([&] { return callbacks >= 3; })) << callbacks << " hook callbacks";
  EXPECT_EQ(probe.key_downs, 0) << "the claiming hook swallows the key";
  EXPECT_EQ(probe.button_downs, 0) << "and the click";

  PassAllHookEvents();
  const int callbacks_before = callbacks;
  ASSERT_TRUE(probe.TakeFocus());
  PressKey();
  ClickAt(probe.CentreOnScreen());
  // Input arrives in order: had the first key or click got through, it would be
  // counted by the time the second is.
  EXPECT_TRUE(PumpUntil([&] { return probe.key_downs >= 1 && probe.button_downs >= 1; }));
  EXPECT_EQ(probe.key_downs, 1) << "the key after the crash step, and only that one";
  EXPECT_EQ(probe.button_downs, 1) << "the click after the crash step, and only that one";
  EXPECT_EQ(callbacks, callbacks_before) << "no callback of the failed panel runs";
}

}  // namespace
}  // namespace zek::win
