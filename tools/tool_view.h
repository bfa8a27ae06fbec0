// The panel's view without a window, for running the settings dialogs' own code:
// each input query is answered with the values given on the command line, and
// each box is kept to be printed. Everything else draws nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/panel_view.h"

namespace zek {

struct ShownBox {
  std::string caption;
  std::string text;
  BoxIcon icon;
};

class ToolView final : public PanelView {
 public:
  explicit ToolView(std::vector<std::string> answers) : answers_(std::move(answers)) {}

  const std::vector<ShownBox>& Boxes() const { return boxes_; }

  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon icon) override {
    boxes_.push_back({std::string(caption), std::string(text), icon});
  }
  std::optional<std::vector<std::string>> InputQuery(std::string_view,
                                                     std::span<const std::string_view>,
                                                     std::span<const std::string>) override {
    return answers_;
  }

  void SetOuterSize(int, int) override {}
  void SetMediaKeyCaption(int, std::string_view) override {}
  NodeId AddTreeNode(NodeId, std::string_view) override { return kNoNode; }
  void DeleteTreeNode(NodeId) override {}
  void ClearTree() override {}
  void SetTreeNodeText(NodeId, std::string_view) override {}
  void SetTreeNodeImages(NodeId, int, int) override {}
  void SelectTreeNode(NodeId) override {}
  NodeId SelectedTreeNode() const override { return kNoNode; }
  void RepaintTree() override {}
  bool SwitchOn(Switch) const override { return false; }
  void SetSwitchOn(Switch, bool) override {}
  bool Checked(CheckBox) const override { return false; }
  void SetChecked(CheckBox, bool) override {}
  void SetCheckBoxEnabled(CheckBox, bool) override {}
  void SetHintVisible(bool) override {}
  void SetStatusText(std::string_view) override {}
  void SetLoopCountText(std::string_view) override {}
  void ClearScriptList() override {}
  void AddScriptListRow(const ScriptListRow&) override {}
  void SetDownloadEnabled(bool) override {}
  bool DownloadEnabled() const override { return false; }
  std::optional<std::string> ChooseScriptFile() override { return std::nullopt; }
  PopupItem ShowDevicePopup(ScreenPoint, bool) override { return PopupItem::None; }

 private:
  std::vector<std::string> answers_;
  std::vector<ShownBox> boxes_;
};

}  // namespace zek
