// What the window's behaviour needs from a window toolkit to draw the main window,
// and nothing more. The Win32 window implements it; tests use a recording fake.
//
// The view never reports program changes back: setting a switch or a check box
// from here runs no handler. Only operator actions reach the controller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_boxes.h"

namespace zek {

// A tree node as the view knows it; kNoNode is "none".
using NodeId = std::uint64_t;
inline constexpr NodeId kNoNode = 0;

enum class Switch { Script, Direct };            // tsScript, tsDirect
enum class CheckBox { Keyboard, Mouse, Touch };  // cbKeyboard, cbMouse, cbTouch

// The device menu's items that act; separators and nothing chosen are None.
enum class PopupItem {
  None,
  AutoScript,
  SetBleName,
  SetBleVidPid,
  SetBlePassKey,
  SetMoveStep,
  Reset
};

enum class MouseButton { Left, Right, Middle };

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// One row of the script list: 指令, 参数1, 参数2, 参数3, 注释.
using ScriptListRow = std::array<std::string, 5>;

inline constexpr int kMediaKeyCount = 14;

class PanelView : public MessageBoxes {
 public:
  // Window.
  virtual void SetOuterSize(int width, int height) = 0;
  virtual void SetMediaKeyCaption(int index, std::string_view caption) = 0;  // Button1 is 0

  // Device tree. Nodes keep their order of creation among their siblings.
  virtual NodeId AddTreeNode(NodeId parent, std::string_view text) = 0;  // kNoNode: a root
  virtual void DeleteTreeNode(NodeId node) = 0;                          // with its children
  virtual void ClearTree() = 0;
  virtual void SetTreeNodeText(NodeId node, std::string_view text) = 0;
  virtual void SetTreeNodeImages(NodeId node, int image, int selected_image) = 0;
  virtual void SelectTreeNode(NodeId node) = 0;
  virtual NodeId SelectedTreeNode() const = 0;
  virtual void RepaintTree() = 0;

  // Switches and check boxes.
  virtual bool SwitchOn(Switch which) const = 0;
  virtual void SetSwitchOn(Switch which, bool on) = 0;
  virtual bool Checked(CheckBox which) const = 0;
  virtual void SetChecked(CheckBox which, bool checked) = 0;
  virtual void SetCheckBoxEnabled(CheckBox which, bool enabled) = 0;

  // Labels, panels, the script list and the write action.
  virtual void SetHintVisible(bool visible) = 0;  // PanelHint
  // The hint's text (kPanelHint until changed). A view without a hint area ignores it.
  virtual void SetHintText(std::string_view /*text*/) {}
  virtual void SetStatusText(std::string_view text) = 0;     // status bar panel 1
  virtual void SetLoopCountText(std::string_view text) = 0;  // lbRool
  virtual void ClearScriptList() = 0;
  virtual void AddScriptListRow(const ScriptListRow& row) = 0;
  virtual void SetDownloadEnabled(bool enabled) = 0;  // ActionDownloadFile
  virtual bool DownloadEnabled() const = 0;

  // Modal dialogs. Device messages and hot-plug keep running while they are open.
  // ShowMessage (from MessageBoxes) shows a box with one OK button.
  //
  // An input query: one labelled field per prompt with its initial text; the texts
  // on OK, nullopt on Cancel.
  virtual std::optional<std::vector<std::string>> InputQuery(
      std::string_view title, std::span<const std::string_view> prompts,
      std::span<const std::string> initial_texts) = 0;
  // The open dialog ("文本文件|*.txt", the file must exist); the path, UTF-8, or nullopt.
  virtual std::optional<std::string> ChooseScriptFile() = 0;
  // The device menu at a screen position, with the auto-run item's check mark.
  virtual PopupItem ShowDevicePopup(ScreenPoint at, bool auto_script_checked) = 0;

  // Group control: a device node's check box (slot nodes have none) and the group's
  // count in the status bar. A view without them ignores both.
  virtual void SetTreeNodeChecked(NodeId /*node*/, bool /*checked*/) {}
  virtual void SetGroupCountText(std::string_view /*text*/) {}

  // The compact view of the tree: one row per device, its slots open on demand. The
  // view keeps the operator's choice; a view without it is never compact.
  virtual bool TreeCompact() const { return false; }
  // The selected device's serial where its node text hides it; empty: none shown.
  virtual void SetSelectedSerialText(std::string_view /*text*/) {}
};

}  // namespace zek
