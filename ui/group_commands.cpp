// The group commands of the tree's menu: every box checked, none, or each flipped.
#include "ui/panel_controller.h"

namespace zek {

void PanelController::RunGroupCommand(GroupCommand command) {
  const std::vector<std::shared_ptr<TDevPara>> before = group_.Members();
  switch (command) {
    case GroupCommand::CheckAll:
      group_.CheckAll();
      break;
    case GroupCommand::UncheckAll:
      group_.UncheckAll();
      break;
    case GroupCommand::Invert:
      group_.InvertChecks();
      break;
  }
  tree_.ShowGroupMarks();
  // As for one box unchecked: a device that left may hold input, and hears it released.
  for (const std::shared_ptr<TDevPara>& entry : before) {
    if (!group_.IsMember(entry.get())) mirror_.MemberLeft(entry);
  }
}

}  // namespace zek
