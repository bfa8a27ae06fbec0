/*
 * Shows sim::DescribeHosts text for the simulated devices in a read-only multiline edit that fills
 * a tool window owned by the panel's window. A 100 ms timer calls Refresh, which rewrites the edit
 * only when the text has changed. WindowProc finds the view through the `this` pointer passed at
 * creation and stored in the window's user data. Closing the window only hides it. WM_DESTROY
 * stops the timer and clears hwnd_, which the destructor checks.
 */
#include "platform/windows/app/demo_host_view.h"

#include "common/texts.h"
#include "platform/windows/window/wide_text.h"
#include "sim/demo_devices.h"

namespace zek::win {
namespace {

constexpr wchar_t kClassName[] = L"ZekDemoHostView";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr int kWidth = 860;
constexpr int kHeight = 320;
constexpr int kFontHeight = 14;

}  // namespace

DemoHostView::DemoHostView(std::vector<std::shared_ptr<sim::SimDevice>> devices)
    : devices_(std::move(devices)) {}

// When the owner has closed first, WM_DESTROY has already cleared hwnd_, so only a window that
// still exists is destroyed here.
DemoHostView::~DemoHostView() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  if (font_ != nullptr) DeleteObject(font_);
}

void DemoHostView::Create(HWND owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  // A second Create fails to register the already registered class; creating the window still
  // works with it.
  RegisterClassExW(&window_class);

  RECT owner_rect{};
  GetWindowRect(owner, &owner_rect);
  // Placed at the owner's left edge just below its bottom, kWidth by kHeight; `this` goes as the
  // creation parameter that WindowProc stores.
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, Wide(texts::kDemoHostViewCaption).c_str(),
                          WS_OVERLAPPEDWINDOW, owner_rect.left, owner_rect.bottom, kWidth, kHeight,
                          owner, nullptr, instance, this);
  if (hwnd_ == nullptr) return;  // the demo runs on without it
  font_ = CreateFontW(-kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Unwrapped lines, so that each host keeps one line however narrow the window.
  text_ = CreateWindowExW(0, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL |
                              ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL,
                          0, 0, client.right, client.bottom, hwnd_, nullptr, instance, nullptr);
  // If CreateFontW failed, font_ is null and the edit keeps the system font; TRUE redraws at once.
  SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  SetTimer(hwnd_, kRefreshTimer, kRefreshMs, nullptr);
  Refresh();
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

void DemoHostView::Refresh() {
  std::string text = sim::DescribeHosts(devices_);
  if (text == shown_) return;  // keeps the caret and scroll position still
  shown_ = std::move(text);
  // New text scrolls to the top; the operator stays at the hosts being watched.
  const auto first_line = SendMessageW(text_, EM_GETFIRSTVISIBLELINE, 0, 0);
  SetWindowTextW(text_, Wide(shown_).c_str());
  SendMessageW(text_, EM_LINESCROLL, 0, first_line);
}

LRESULT CALLBACK DemoHostView::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that come before WM_NCCREATE find no user data and go straight to DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<DemoHostView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      case WM_TIMER:
        if (wparam == kRefreshTimer) self->Refresh();
        return 0;
      case WM_SIZE:
        if (self->text_ != nullptr) {
          // WM_SIZE carries the new client width and height in lparam's low and high words.
          MoveWindow(self->text_, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        }
        return 0;
      case WM_CLOSE:
        ShowWindow(hwnd, SW_HIDE);  // the panel stays; the view comes back with the next demo
        return 0;
      case WM_DESTROY:
        // The timer stops with the window, and hwnd_ is cleared so the destructor does not destroy
        // a handle that is gone.
        KillTimer(hwnd, kRefreshTimer);
        self->hwnd_ = nullptr;
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace zek::win
