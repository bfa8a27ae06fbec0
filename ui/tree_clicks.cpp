// Clicks on the device tree: they choose the device and the slot every command
// goes to, and a right click on a device opens the device menu.
#include "core/senders.h"
#include "ui/panel_controller.h"

namespace zek {

void PanelController::tvDeviceMouseDown(MouseButton button, NodeId hit, ScreenPoint at) {
  PopupItem chosen = PopupItem::None;
  std::shared_ptr<TDevPara> menu_device;
  bool menu_mark = false;

  if (hit != kNoNode) {
    view_.SelectTreeNode(hit);
    if (const std::optional<DeviceTree::Hit> node = tree_.Find(hit)) {
      engine_.SetCurSub(node->slot);
      if (node->entry != engine_.CurDevPara()) SelectDevice(node->entry);
      // A new slot while input is held releases it at the old one.
      direct_.SelectionChanged();
      if (button == MouseButton::Right && node->slot == kAllSlots) {
        menu_device = node->entry;
        menu_mark = menu_device->autoScript;
        chosen = view_.ShowDevicePopup(at, menu_mark);
      }
    }
  } else {
    SelectFirstDevice();
  }
  tree_.RefreshTreeImages();

  // The chosen entry runs once the click is done, as a menu command does. The
  // menu was modal: its device must still be the selected one.
  if (chosen != PopupItem::None && menu_device == engine_.CurDevPara()) {
    RunPopupItem(chosen, menu_mark);
  }
}

void PanelController::SelectDevice(const std::shared_ptr<TDevPara>& entry) {
  // Switching off releases what the host holds (its click handler runs).
  if (engine_.CurDevPara() && view_.SwitchOn(Switch::Direct)) switches_.Set(Switch::Direct, false);
  engine_.SetCurDevPara(entry);
  // What was captured belonged to the previous target: that target hears it
  // released, and the tables forget it.
  direct_.ClearInputState();
  // Its answer brings the run switch and the loop counter up to date.
  CmdQueryStatus(entry.get());
}

void PanelController::SelectFirstDevice() {
  const std::optional<DeviceTree::Hit> first = tree_.First();
  if (first) view_.SelectTreeNode(first->deviceNode);
  engine_.SetCurDevPara(first ? first->entry : nullptr);
  direct_.SelectionChanged();
}

void PanelController::TreeViewChanged() {
  tree_.ShowRowTexts();
}

std::string PanelController::TreeNodeTip(NodeId node) {
  return tree_.TipText(node);
}

void PanelController::RunPopupItem(PopupItem item, bool auto_script_shown_checked) {
  switch (item) {
    case PopupItem::AutoScript:
      scripts_.ActionAutoScriptExecute(auto_script_shown_checked);
      break;
    case PopupItem::SetBleName:
      settings_.ActionSetBleNameExecute();
      break;
    case PopupItem::SetBleVidPid:
      settings_.ActionSetBleVidPidExecute();
      break;
    case PopupItem::SetBlePassKey:
      settings_.ActionSetBlePassKeyExecute();
      break;
    case PopupItem::SetMoveStep:
      settings_.ActionSetMoveStepExecute();
      break;
    case PopupItem::Reset:
      settings_.ActionResetExecute();
      break;
    case PopupItem::None:
      break;
  }
}

}  // namespace zek
