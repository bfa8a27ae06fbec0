// What the window tests share: a recording PanelEvents, a message pump, control
// lookup and geometry, real mouse and key messages, and a helper thread that
// answers the modal dialogs the UI thread opens.
#pragma once

#include <windows.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/window/main_window.h"
#include "ui/panel_events.h"

namespace zek::win::testing {

struct TreeDown {
  MouseButton button = MouseButton::Left;
  NodeId hit = kNoNode;
  ScreenPoint at;
};

class RecordingEvents : public PanelEvents {
 public:
  void FormCreate() override;
  void FormClose() override { log.push_back("FormClose"); }
  void TreeMouseDown(MouseButton button, NodeId hit, ScreenPoint at) override;
  void SwitchClicked(Switch which) override;
  void CheckBoxClicked(CheckBox which) override;
  void MediaKeyClicked(int index) override;
  void OpenFileClicked() override { log.push_back("OpenFileClicked"); }
  void DownloadClicked() override { log.push_back("DownloadClicked"); }
  void EraseScriptClicked() override { log.push_back("EraseScriptClicked"); }
  void TimerTick() override { log.push_back("TimerTick"); }
  void DeviceChange() override { log.push_back("DeviceChange"); }

  std::vector<std::string> log;
  std::vector<TreeDown> tree_downs;
  // Optional reactions, run after the event is logged.
  std::function<void()> on_form_create;
  std::function<void(const TreeDown&)> on_tree_mouse_down;
  std::function<void(int)> on_media_key;
};

// Dispatches every message waiting for this thread, through the window's keyboard
// navigation as the real loop does.
void PumpMessages(MainWindow& window);

// Client-area rectangle of `control` in the client coordinates of `container`.
RECT RectIn(HWND control, HWND container);
SIZE ClientSize(HWND hwnd);
SIZE OuterSize(HWND hwnd);

// A real button press: button-down and button-up posted at a client point.
void PostClick(HWND target, POINT client_point, bool right = false);
void PostClickCentre(HWND target);
void PostKeyPress(HWND target, WPARAM virtual_key);

// A top-level window the UI thread opened, as the helper thread saw it.
struct SeenWindow {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  std::wstring window_class;
  std::string caption;
  RECT rect{};
  DWORD style = 0;
  std::string message_text;             // message boxes
  HICON icon = nullptr;                 // message boxes
  std::vector<std::string> statics;     // texts of the static controls, in order
  std::vector<std::string> edits;       // texts of the edit fields, in order
  std::vector<std::string> buttons;     // texts of the push buttons, in order
  std::vector<std::string> menu_items;  // popup menus: item texts, "-" for separators
  std::vector<bool> menu_checked;
};

// On a helper thread: waits (up to a limit) for a visible top-level window of
// `window_class` that belongs to `ui_thread` and, when `owner` is given, is owned
// by it. Null when none came.
HWND WaitForWindow(DWORD ui_thread, const wchar_t* window_class, HWND owner = nullptr);

// Starts a helper thread that waits for a visible top-level window of
// `window_class` ("#32770" dialogs, "#32768" menus) owned by thread `ui_thread`,
// records it, then runs `act` on it (on the helper thread). The UI thread then
// opens the modal dialog and, once it returns, takes the future's value.
std::future<SeenWindow> AnswerWindow(DWORD ui_thread, const wchar_t* window_class,
                                     std::function<void(SeenWindow&)> act);

// Presses a dialog button the way a click does.
void PressButton(HWND dialog, int id);
// Types into the dialog's edit fields, in order.
void SetEditTexts(HWND dialog, const std::vector<std::string>& texts);
// Presses keys in the popup menu's loop.
void PressMenuKeys(HWND menu, const std::vector<WPARAM>& keys);

// The main window with a recording PanelEvents, created fresh for each test.
class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();
  HWND hwnd() const { return window->handle(); }
  HWND Control(ControlId id) const { return window->control(id); }

  RecordingEvents events;
  std::unique_ptr<MainWindow> window;
};

}  // namespace zek::win::testing
