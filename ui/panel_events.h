// The main window's events, as the window toolkit reports them to the window's
// behaviour. Only operator actions and system events come this way; program
// changes of controls never do.
#pragma once

#include <string>

#include "ui/panel_view.h"

namespace zek {

// Outer size below which the window never shrinks, at 96 DPI.
inline constexpr int kMinOuterWidth = 800;
inline constexpr int kMinOuterHeight = 600;

struct OuterSize {
  int width = 0;
  int height = 0;
};

// The resize check: raises a proposed outer size to the minimum.
constexpr OuterSize FormCanResize(OuterSize proposed) {
  if (proposed.width < kMinOuterWidth) proposed.width = kMinOuterWidth;
  if (proposed.height < kMinOuterHeight) proposed.height = kMinOuterHeight;
  return proposed;
}

// The group commands of the tree's menu.
enum class GroupCommand { CheckAll, UncheckAll, Invert };

class PanelEvents {
 public:
  virtual ~PanelEvents() = default;
  virtual void FormCreate() = 0;
  virtual void FormClose() = 0;
  // A button went down over the tree; `hit` is the node under it or kNoNode.
  virtual void TreeMouseDown(MouseButton button, NodeId hit, ScreenPoint at) = 0;
  // The operator flipped a switch or a check box; the control already shows the new state.
  virtual void SwitchClicked(Switch which) = 0;
  virtual void CheckBoxClicked(CheckBox which) = 0;
  virtual void MediaKeyClicked(int index) = 0;  // Button1 is 0
  virtual void OpenFileClicked() = 0;           // ActionOpenFile
  virtual void DownloadClicked() = 0;           // ActionDownloadFile
  virtual void EraseScriptClicked() = 0;        // ActionEraseScript
  virtual void TimerTick() = 0;                 // Timer1
  virtual void DeviceChange() = 0;              // WM_DEVICECHANGE
  // Every kHookWatchdogTick while the window exists: the hook watchdog's clock.
  virtual void HookWatchdogTick() {}
  // The operator flipped the check box of a tree node; the box already shows `checked`.
  virtual void TreeNodeChecked(NodeId /*node*/, bool /*checked*/) {}
  // The operator chose a group command (the tree's menu, Ctrl+A in the tree).
  virtual void GroupCommandChosen(GroupCommand /*command*/) {}
  // The operator switched the tree's compact view on or off; the view already has it.
  virtual void TreeViewChanged() {}
  // The tooltip of a tree node (UTF-8); empty: none.
  virtual std::string TreeNodeTip(NodeId /*node*/) { return {}; }
  // Windows took the keyboard from the panel's hooks: the session was locked,
  // switched or disconnected (WM_WTSSESSION_CHANGE), or another desktop took the
  // input (the secure desktop of Ctrl+Alt+Del or a UAC prompt).
  virtual void InputTakenAway() {}
  // The session ends (WM_QUERYENDSESSION, WM_ENDSESSION): the process may end
  // without FormClose once this returns.
  virtual void EndSession() {}
};

}  // namespace zek
