// A PanelView that keeps what the window would show — a tree model, switches,
// check boxes, labels, list rows — and records every box. Dialogs answer from
// scripted queues, and a test can run code while a dialog or box is "open", as
// device messages and hot-plug run during a real modal loop.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/texts.h"
#include "ui/panel_events.h"
#include "ui/panel_view.h"

namespace zek::uitest {

class RecordingPanelView final : public PanelView {
 public:
  struct Box {
    std::string caption;
    std::string text;
    BoxIcon icon;

    friend bool operator==(const Box&, const Box&) = default;
    // A failing comparison shows the caption and text, not the bytes.
    friend void PrintTo(const Box& box, std::ostream* os) {
      *os << '{' << box.caption << " | " << box.text << " | icon " << static_cast<int>(box.icon)
          << '}';
    }
  };
  struct Query {
    std::string title;
    std::vector<std::string> prompts;
    std::vector<std::string> initialTexts;
  };
  struct Popup {
    ScreenPoint at;
    bool autoScriptChecked;
  };
  struct TreeNode {
    NodeId parent = kNoNode;
    std::string text;
    int image = -1;
    int selectedImage = -1;
    std::vector<NodeId> children;
  };

  // PanelView.
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon icon) override;
  void SetOuterSize(int width, int height) override { outerSize = {width, height}; }
  void SetMediaKeyCaption(int index, std::string_view caption) override;
  NodeId AddTreeNode(NodeId parent, std::string_view text) override;
  void DeleteTreeNode(NodeId node) override;
  void ClearTree() override;
  void SetTreeNodeText(NodeId node, std::string_view text) override;
  void SetTreeNodeImages(NodeId node, int image, int selected_image) override;
  void SelectTreeNode(NodeId node) override;
  NodeId SelectedTreeNode() const override { return selected; }
  void RepaintTree() override { ++repaints; }
  bool SwitchOn(Switch which) const override { return switches[Index(which)]; }
  void SetSwitchOn(Switch which, bool on) override;
  bool Checked(CheckBox which) const override { return checked[Index(which)]; }
  void SetChecked(CheckBox which, bool value) override { checked[Index(which)] = value; }
  void SetCheckBoxEnabled(CheckBox which, bool enabled) override {
    checkEnabled[Index(which)] = enabled;
  }
  void SetHintVisible(bool visible) override { hintVisible = visible; }
  void SetHintText(std::string_view text) override { hintText = text; }
  void SetStatusText(std::string_view text) override { statusText = text; }
  void SetLoopCountText(std::string_view text) override { loopCountText = text; }
  void ClearScriptList() override { listRows.clear(); }
  void AddScriptListRow(const ScriptListRow& row) override { listRows.push_back(row); }
  void SetDownloadEnabled(bool enabled) override { downloadEnabled = enabled; }
  bool DownloadEnabled() const override { return downloadEnabled; }
  std::optional<std::vector<std::string>> InputQuery(
      std::string_view title, std::span<const std::string_view> prompts,
      std::span<const std::string> initial_texts) override;
  std::optional<std::string> ChooseScriptFile() override;
  PopupItem ShowDevicePopup(ScreenPoint at, bool auto_script_checked) override;
  void SetTreeNodeChecked(NodeId node, bool value) override { treeChecks[node] = value; }
  void SetGroupCountText(std::string_view text) override {
    groupCountText = text;
    ++groupCountWrites;
  }
  bool TreeCompact() const override { return compact; }
  void SetSelectedSerialText(std::string_view text) override { selectedSerialText = text; }

  // The operator flips a switch or a check box: the control changes, then the
  // event goes to the behaviour, as the window does it.
  void Flip(PanelEvents& events, Switch which);
  void Click(PanelEvents& events, CheckBox which);
  // The operator flips a tree node's check box.
  void CheckNode(PanelEvents& events, NodeId node, bool value) {
    treeChecks[node] = value;
    events.TreeNodeChecked(node, value);
  }

  // Tree queries.
  const std::vector<NodeId>& Roots() const { return roots; }
  const TreeNode& Node(NodeId node) const;
  NodeId SlotNode(std::size_t device, std::size_t slot) const;
  std::vector<std::string> Texts(NodeId device_node) const;  // device, then its slots
  // (image, selected image) of the node and its slots.
  std::vector<std::pair<int, int>> Images(NodeId device_node) const;

  static std::size_t Index(Switch which) { return static_cast<std::size_t>(which); }
  static std::size_t Index(CheckBox which) { return static_cast<std::size_t>(which); }

  // What the window shows.
  OuterSize outerSize;
  std::array<std::string, kMediaKeyCount> mediaKeyCaptions;
  std::map<NodeId, TreeNode> nodes;
  std::vector<NodeId> roots;
  NodeId selected = kNoNode;
  int repaints = 0;
  int treeWrites = 0;  // calls that change a node, the selection or the tree
  // Each switch starts on and each box checked, so that a behaviour that leaves
  // the window's initial state alone shows up.
  std::array<bool, 2> switches{true, true};
  std::array<bool, 3> checked{false, true, true};
  std::array<bool, 3> checkEnabled{false, false, true};
  bool hintVisible = true;
  std::string hintText{texts::kPanelHint};
  std::string statusText = "?";
  std::string loopCountText;
  std::vector<ScriptListRow> listRows;
  bool downloadEnabled = true;

  // Every program change of a switch, in order: "Script on", "Direct off".
  std::vector<std::string> switchChanges;
  std::vector<Box> boxes;
  std::function<void(const Box&)> whileBoxOpen;

  std::vector<Query> queries;
  std::deque<std::optional<std::vector<std::string>>> queryAnswers;
  std::function<void()> whileQueryOpen;

  int fileDialogs = 0;
  std::deque<std::optional<std::string>> fileAnswers;

  // Group control: the tree's check boxes as set (absent: never touched), the count.
  std::map<NodeId, bool> treeChecks;
  std::string groupCountText;
  int groupCountWrites = 0;

  // The compact view as the operator chose it; the selected device's serial shown.
  bool compact = false;
  std::string selectedSerialText;

  std::vector<Popup> popups;
  std::deque<PopupItem> popupAnswers;
  std::function<void()> whilePopupOpen;

 private:
  NodeId next_ = 1;
};

}  // namespace zek::uitest
