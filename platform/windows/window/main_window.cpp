/*
 * Creates, runs and tears down the panel's main window. Create registers the main and page window
 * classes, then passes the MainWindow pointer as the creation parameter. WindowProc stores that
 * pointer at WM_NCCREATE and sends every later message to HandleMessage inside GuardedCall.
 * PageProc does the same for the pages. TreeProc gets the object as its subclass reference data
 * and routes tree clicks and keys to the event handlers before the tree's own handling. WM_CREATE
 * builds resources, controls, timers and the session notice, in that order, and ends with
 * FormCreate. WM_DESTROY stops the timers and ends the loop, and WM_NCDESTROY releases the
 * handles, fonts, image lists and icons.
 */
#include "platform/windows/window/main_window.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "common/texts.h"
#include "platform/windows/window/dpi_queries.h"
#include "platform/windows/window/guard.h"
#include "platform/windows/window/layout.h"
#include "platform/windows/window/view_menu.h"
#include "platform/windows/window/wide_text.h"
#include "ui/hook_watchdog.h"

namespace zek::win {
namespace {

// The hook watchdog's clock; it runs as long as the window exists.
constexpr UINT_PTR kHookWatchdogTimerId = 2;
// Both timers belong to the same window and WM_TIMER tells them apart only by id, so equal ids
// would run both handlers on every tick of either.
static_assert(kHookWatchdogTimerId != kStatusTimerId);

// A second call, such as one from a second MainWindow, finds the main class already registered and
// returns without registering either class again.
void RegisterClasses(HINSTANCE instance, WNDPROC window_proc, const wchar_t* page_class,
                     WNDPROC page_proc) {
  const std::wstring main_class = Wide(texts::kMainWindowClass);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, main_class.c_str(), &existing)) return;

  WNDCLASSEXW window{};
  window.cbSize = sizeof(window);
  window.style = CS_DBLCLKS;
  window.hInstance = instance;
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one is how a class names a system colour as its background brush.
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.lpszClassName = main_class.c_str();
  window.lpfnWndProc = window_proc;
  if (!RegisterClassExW(&window)) throw std::runtime_error("RegisterClassExW failed");

  WNDCLASSEXW page{};
  page.cbSize = sizeof(page);
  page.hInstance = instance;
  page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  page.lpszClassName = page_class;
  page.lpfnWndProc = page_proc;
  if (!RegisterClassExW(&page)) throw std::runtime_error("RegisterClassExW failed");
}

}  // namespace

// The common control classes are registered here, before WM_CREATE creates any tree, list, tab or
// bar control; the result is not checked.
MainWindow::MainWindow() {
  INITCOMMONCONTROLSEX init{};
  init.dwSize = sizeof(init);
  init.dwICC = ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
               ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&init);
}

// hwnd_ is cleared at WM_NCDESTROY, so a window that is already closed is not destroyed again.
// Otherwise its WM_DESTROY and WM_NCDESTROY teardown runs here while the object still exists.
MainWindow::~MainWindow() {
  if (HWND hwnd = hwnd_.load()) DestroyWindow(hwnd);
}

// events_ and on_wake_ are set before CreateWindowExW, because WM_CREATE, which is sent inside
// that call, already calls events_->FormCreate.
void MainWindow::Create(PanelEvents& events, std::function<void()> on_wake, int show_command) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterClasses(instance, WindowProc, kPageClass, PageProc);
  events_ = &events;
  on_wake_ = std::move(on_wake);

  const std::wstring class_name = Wide(texts::kMainWindowClass);
  const std::wstring caption = Wide(texts::kMainWindowCaption);
  // The window opens on the primary monitor, where CentreOnDesktop puts it.
  const PixelSize initial = MinimumOuterSize(ProcessDpi().SystemDpi(), WorkAreaSize());
  // `this` travels as lpCreateParams, which WindowProc picks up at WM_NCCREATE.
  HWND hwnd = CreateWindowExW(0, class_name.c_str(), caption.c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              initial.width, initial.height, nullptr, nullptr, instance, this);
  if (hwnd == nullptr) throw std::runtime_error("CreateWindowExW failed");
  CentreOnDesktop();
  ShowWindow(hwnd, show_command);
  UpdateWindow(hwnd);
}

// Without a window, this returns 0 and never loops. running_loop_ tells WM_DESTROY whether a loop
// is waiting for WM_QUIT.
int MainWindow::RunMessageLoop() {
  if (hwnd_.load() == nullptr) return 0;
  running_loop_ = true;
  MSG message{};
  // The test ends the loop both on WM_QUIT (0) and on an error (-1). On WM_QUIT, wParam holds the
  // PostQuitMessage code.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Navigation keys are consumed before TranslateMessage could turn them into characters for the
    // focused control.
    if (PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  running_loop_ = false;
  return static_cast<int>(message.wParam);
}

// hwnd_ is atomic, so any thread may call this. It returns false once WM_NCDESTROY has cleared the
// handle.
bool MainWindow::PostWake() const {
  HWND hwnd = hwnd_.load();
  return hwnd != nullptr && PostMessageW(hwnd, kWakeMessage, 0, 0) != 0;
}

// An id that was never added gives nullptr, and so does every id after WM_NCDESTROY has cleared
// controls_.
HWND MainWindow::control(ControlId id) const {
  const auto found = controls_.find(static_cast<int>(id));
  return found == controls_.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------------
// Window procedures.

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that come before WM_NCCREATE find no pointer yet and fall through to DefWindowProcW.
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // hwnd_ and dpi_ are set here, so WM_CREATE and every later message see the handle and the
    // window's DPI.
    self->hwnd_ = hwnd;
    self->dpi_ = ProcessDpi().WindowDpi(hwnd);
  }
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return GuardedCall(hwnd, [&] { return self->HandleMessage(message, wparam, lparam); });
}

// Each page's creation parameter is the MainWindow. Any message HandleControlMessage does not
// claim goes to DefWindowProcW, and GuardedCall gets the main window's handle rather than the
// page's.
LRESULT CALLBACK MainWindow::PageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        hwnd, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    LRESULT result = 0;
    const bool handled = GuardedCall(self->handle(), [&] {
      return self->HandleControlMessage(message, wparam, lparam, result);
    });
    if (handled) return result;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK MainWindow::TreeProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR subclass_id, DWORD_PTR self_data) {
  auto* self = reinterpret_cast<MainWindow*>(self_data);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click on a check box changes the group, not the selection.
      if (self->OnTreeCheckClick(lparam)) break;
      [[fallthrough]];
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      // The event first: the tree's own handling of a button-down runs a tracking
      // loop until the button is released.
      GuardedCall(self->handle(), [&] { self->OnTreeButtonDown(message, lparam); });
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // The device menu opens from the event itself; the tree's own right-button
      // tracking and context-menu notification would only follow an empty drag.
      SetFocus(hwnd);
      GuardedCall(self->handle(), [&] {
        self->OnTreeButtonDown(message, lparam);
        self->OnTreeMenuMessage(message, wparam, lparam);
      });
      return 0;
    case WM_CONTEXTMENU:
    case WM_KEYDOWN:
    case WM_CHAR:
      // Unhandled menu keys and context-menu requests fall through to the tree's own handling.
      if (GuardedCall(self->handle(),
                      [&] { return self->OnTreeMenuMessage(message, wparam, lparam); })) {
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the tree's last message; after removing the subclass it still goes on to
      // DefSubclassProc.
      RemoveWindowSubclass(hwnd, TreeProc, subclass_id);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_.load();
  LRESULT result = 0;
  // Control messages are checked first. Cases that return 0 are fully handled, and those that
  // break also reach DefWindowProcW.
  if (HandleControlMessage(message, wparam, lparam, result)) return result;
  switch (message) {
    case WM_CREATE:
      // The order matters: DPI resources exist before the controls, are applied once they exist,
      // and FormCreate runs last, when every control and timer is in place.
      CreateDpiResources();
      CreateControls();
      ApplyDpiResources();
      Layout();
      timer_.Attach(hwnd);
      SetTimer(hwnd, kHookWatchdogTimerId, static_cast<UINT>(kHookWatchdogTick.count()), nullptr);
      session_ = std::make_unique<SessionNotice>(hwnd, [this] { events_->InputTakenAway(); });
      AddCompactViewToSystemMenu(hwnd, compact_);
      AppendHelpItems(hwnd);
      events_->FormCreate();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_SYSCOMMAND:
      if (OnSystemCommand(wparam)) return 0;
      break;
    case WM_GETMINMAXINFO: {
      // The system clamps every resize of a sizable window to this, programmatic
      // ones included.
      const PixelSize minimum = MinimumOuterSize(dpi_, WorkAreaSize());
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {minimum.width, minimum.height};
      return 0;
    }
    case WM_DPICHANGED:
      // LOWORD of wparam is the new DPI, and lparam points to the window rectangle the system
      // suggests for it.
      OnDpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->hwndFrom == control(ControlId::Pages) && header->code == TCN_SELCHANGE) {
        ShowPage(TabCtrl_GetCurSel(header->hwndFrom));
      }
      if (header->hwndFrom == control(ControlId::Tree) && header->code == TVN_KEYDOWN &&
          reinterpret_cast<const NMTVKEYDOWN*>(lparam)->wVKey == VK_SPACE) {
        // Space flips the selected node's box.
        PostMessageW(hwnd, kTreeCheckMessage, static_cast<WPARAM>(SelectedTreeNode()), 0);
      }
      if (header->hwndFrom == control(ControlId::Tree) && header->code == TVN_GETINFOTIPW) {
        OnTreeInfoTip(*reinterpret_cast<NMTVGETINFOTIPW*>(lparam));
      }
      return 0;
    }
    case WM_TIMER:
      if (wparam == kStatusTimerId) events_->TimerTick();
      // The watchdog tick runs on_tick_, which may be unset, before the event.
      if (wparam == kHookWatchdogTimerId) {
        if (on_tick_) on_tick_();
        events_->HookWatchdogTick();
      }
      return 0;
    case WM_WTSSESSION_CHANGE:
      // Locked, switched or disconnected: the keys held go up where the hooks never see it.
      events_->InputTakenAway();
      return 0;
    case WM_QUERYENDSESSION:
      // The process may end without WM_CLOSE: every host hears the release first.
      events_->EndSession();
      return TRUE;  // the panel never holds the session up
    case WM_ENDSESSION:
      // wparam is FALSE when the logoff was cancelled. When the session really ends, EndSession
      // runs a second time after WM_QUERYENDSESSION.
      if (wparam) events_->EndSession();
      return 0;
    case WM_DEVICECHANGE:
      events_->DeviceChange();
      break;  // the system's default answer stands
    case kWakeMessage:
      // on_wake_ is empty when Create was given no callback.
      if (on_wake_) on_wake_();
      return 0;
    case kTreeCheckMessage:
      // wparam carries the NodeId posted from the Space key in WM_NOTIFY.
      OnTreeCheckFlipped(static_cast<NodeId>(wparam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // The focused child is remembered on deactivation so that WM_SETFOCUS can give it back
        // later.
        if (focus != nullptr && IsChild(hwnd, focus)) last_focus_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      // A remembered control that has since been destroyed or hidden, for example on a page that
      // is not shown, gives way to the tree.
      HWND target = last_focus_ != nullptr && IsWindow(last_focus_) && IsWindowVisible(last_focus_)
                        ? last_focus_
                        : control(ControlId::Tree);
      if (target != nullptr) SetFocus(target);
      return 0;
    }
    case WM_CLOSE:
      events_->FormClose();
      // FormClose runs before destruction. Returning 0 keeps DefWindowProcW from destroying the
      // window a second time.
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      timer_.Detach();
      KillTimer(hwnd, kHookWatchdogTimerId);
      session_.reset();
      // PostQuitMessage is called only when RunMessageLoop is running; without a loop, no WM_QUIT
      // is left in the queue.
      if (running_loop_) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // From here on, PostWake returns false and the destructor does nothing.
      hwnd_ = nullptr;
      controls_.clear();
      font_roles_.clear();
      tab_stops_.clear();
      nodes_.clear();
      main_font_.reset();  // deleted once no open dialog holds it either
      label_font_.reset();
      hint_font_.reset();
      for (HIMAGELIST images : {tree_images_, compact_images_}) {
        if (images != nullptr) ImageList_Destroy(images);
      }
      tree_images_ = compact_images_ = nullptr;
      // The icons are destroyed without a null check, unlike the image lists.
      for (HICON icon : {big_icon_, small_icon_}) DestroyIcon(icon);
      big_icon_ = small_icon_ = nullptr;
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace zek::win
