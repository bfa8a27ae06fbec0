#include "platform/windows/window/tests/window_test_support.h"

#include <commctrl.h>

#include <chrono>
#include <thread>

#include "platform/windows/window/wide_text.h"

namespace zek::win::testing {
namespace {

constexpr auto kDialogWaitLimit = std::chrono::seconds(20);
constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr int kMessageBoxTextId = 0xFFFF;

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

void ReadChildren(SeenWindow& seen) {
  EnumChildWindows(
      seen.hwnd,
      [](HWND child, LPARAM data) -> BOOL {
        auto& seen = *reinterpret_cast<SeenWindow*>(data);
        const std::wstring cls = ClassOf(child);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (_wcsicmp(cls.c_str(), L"Static") == 0) {
          if ((style & SS_TYPEMASK) == SS_ICON) {
            seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
          } else if (GetDlgCtrlID(child) == kMessageBoxTextId) {
            seen.message_text = WindowTextUtf8(child);
          } else {
            seen.statics.push_back(WindowTextUtf8(child));
          }
        } else if (_wcsicmp(cls.c_str(), L"Edit") == 0) {
          seen.edits.push_back(WindowTextUtf8(child));
        } else if (_wcsicmp(cls.c_str(), L"Button") == 0 &&
                   (style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) {
          seen.buttons.push_back(WindowTextUtf8(child));
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
}

void ReadMenu(SeenWindow& seen) {
  constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(seen.hwnd, kGetMenuHandle, 0, 0));
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    wchar_t text[256] = {};
    info.dwTypeData = text;
    info.cch = 256;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    seen.menu_items.push_back((info.fType & MFT_SEPARATOR) ? "-" : Narrow(text));
    seen.menu_checked.push_back((info.fState & MFS_CHECKED) != 0);
  }
}

HWND FindThreadWindow(DWORD thread, const wchar_t* window_class, HWND owner) {
  struct Search {
    const wchar_t* window_class;
    HWND owner;
    HWND found;
  } search{window_class, owner, nullptr};
  EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(data);
        if (IsWindowVisible(hwnd) && ClassOf(hwnd) == search.window_class &&
            (search.owner == nullptr || GetWindow(hwnd, GW_OWNER) == search.owner)) {
          search.found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

void RecordingEvents::FormCreate() {
  log.push_back("FormCreate");
  if (on_form_create) on_form_create();
}

void RecordingEvents::TreeMouseDown(MouseButton button, NodeId hit, ScreenPoint at) {
  log.push_back("TreeMouseDown");
  tree_downs.push_back({button, hit, at});
  if (on_tree_mouse_down) on_tree_mouse_down(tree_downs.back());
}

void RecordingEvents::SwitchClicked(Switch which) {
  log.push_back(which == Switch::Script ? "SwitchClicked Script" : "SwitchClicked Direct");
}

void RecordingEvents::CheckBoxClicked(CheckBox which) {
  const char* names[] = {"Keyboard", "Mouse", "Touch"};
  log.push_back(std::string("CheckBoxClicked ") + names[static_cast<int>(which)]);
}

void RecordingEvents::MediaKeyClicked(int index) {
  log.push_back("MediaKeyClicked " + std::to_string(index));
  if (on_media_key) on_media_key(index);
}

void PumpMessages(MainWindow& window) {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    if (window.handle() != nullptr && window.PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

RECT RectIn(HWND control, HWND container) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, container, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

SIZE ClientSize(HWND hwnd) {
  RECT rect{};
  GetClientRect(hwnd, &rect);
  return {rect.right, rect.bottom};
}

SIZE OuterSize(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void PostClick(HWND target, POINT client_point, bool right) {
  const LPARAM where = MAKELPARAM(client_point.x, client_point.y);
  PostMessageW(target, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
               where);
  PostMessageW(target, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, where);
}

void PostClickCentre(HWND target) {
  const SIZE size = ClientSize(target);
  PostClick(target, {size.cx / 2, size.cy / 2});
}

void PostKeyPress(HWND target, WPARAM virtual_key) {
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(virtual_key), MAPVK_VK_TO_VSC);
  PostMessageW(target, WM_KEYDOWN, virtual_key, 1 | (static_cast<LPARAM>(scan) << 16));
  PostMessageW(target, WM_KEYUP, virtual_key,
               1 | (static_cast<LPARAM>(scan) << 16) | (1LL << 30) | (1LL << 31));
}

HWND WaitForWindow(DWORD ui_thread, const wchar_t* window_class, HWND owner) {
  const auto give_up = std::chrono::steady_clock::now() + kDialogWaitLimit;
  while (std::chrono::steady_clock::now() < give_up) {
    if (HWND found = FindThreadWindow(ui_thread, window_class, owner)) return found;
    std::this_thread::sleep_for(kPollStep);
  }
  return nullptr;
}

std::future<SeenWindow> AnswerWindow(DWORD ui_thread, const wchar_t* window_class,
                                     std::function<void(SeenWindow&)> act) {
  return std::async(std::launch::async,
                    [ui_thread, cls = std::wstring(window_class), act = std::move(act)] {
                      SeenWindow seen;
                      seen.hwnd = WaitForWindow(ui_thread, cls.c_str());
                      if (seen.hwnd == nullptr) return seen;
                      seen.window_class = cls;
                      seen.owner = GetWindow(seen.hwnd, GW_OWNER);
                      seen.caption = WindowTextUtf8(seen.hwnd);
                      seen.style = static_cast<DWORD>(GetWindowLongPtrW(seen.hwnd, GWL_STYLE));
                      GetWindowRect(seen.hwnd, &seen.rect);
                      if (cls == L"#32768") {
                        ReadMenu(seen);
                      } else {
                        ReadChildren(seen);
                      }
                      if (act) act(seen);
                      return seen;
                    });
}

void PressButton(HWND dialog, int id) {
  // A direct child: the open dialog's shell view holds other windows with low ids.
  PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void SetEditTexts(HWND dialog, const std::vector<std::string>& texts) {
  struct Typing {
    const std::vector<std::string>* texts;
    std::size_t next;
  } typing{&texts, 0};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto& typing = *reinterpret_cast<Typing*>(data);
        if (ClassOf(child) != L"Edit" || typing.next >= typing.texts->size()) return TRUE;
        const std::wstring text = Wide((*typing.texts)[typing.next++]);
        SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&typing));
}

void PressMenuKeys(HWND menu, const std::vector<WPARAM>& keys) {
  // The menu's modal loop reads the keyboard messages of its thread.
  for (WPARAM key : keys) PostKeyPress(menu, key);
}

WindowFixture::WindowFixture() : window(std::make_unique<MainWindow>()) {
  window->Create(events);
  PumpMessages(*window);
}

WindowFixture::~WindowFixture() {
  window.reset();
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace zek::win::testing
