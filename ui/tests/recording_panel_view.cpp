#include "ui/tests/recording_panel_view.h"

#include <algorithm>

namespace zek::uitest {

void RecordingPanelView::ShowMessage(std::string_view caption, std::string_view text,
                                     BoxIcon icon) {
  boxes.push_back({std::string(caption), std::string(text), icon});
  if (whileBoxOpen) whileBoxOpen(boxes.back());
}

void RecordingPanelView::SetMediaKeyCaption(int index, std::string_view caption) {
  mediaKeyCaptions.at(static_cast<std::size_t>(index)) = caption;
}

NodeId RecordingPanelView::AddTreeNode(NodeId parent, std::string_view text) {
  ++treeWrites;
  const NodeId node = next_++;
  nodes[node] = TreeNode{parent, std::string(text), -1, -1, {}};
  if (parent == kNoNode) {
    roots.push_back(node);
  } else {
    nodes.at(parent).children.push_back(node);
  }
  return node;
}

void RecordingPanelView::DeleteTreeNode(NodeId node) {
  ++treeWrites;
  const auto found = nodes.find(node);
  ASSERT_NE(found, nodes.end()) << "deleting an unknown node";
  for (const NodeId child : std::vector<NodeId>(found->second.children)) DeleteTreeNode(child);
  const NodeId parent = found->second.parent;
  if (parent == kNoNode) {
    std::erase(roots, node);
  } else if (nodes.contains(parent)) {
    std::erase(nodes.at(parent).children, node);
  }
  if (selected == node) selected = kNoNode;
  nodes.erase(node);
}

void RecordingPanelView::ClearTree() {
  ++treeWrites;
  nodes.clear();
  roots.clear();
  selected = kNoNode;
}

void RecordingPanelView::SetTreeNodeText(NodeId node, std::string_view text) {
  ++treeWrites;
  ASSERT_TRUE(nodes.contains(node)) << "text of an unknown node";
  nodes.at(node).text = text;
}

void RecordingPanelView::SetTreeNodeImages(NodeId node, int image, int selected_image) {
  ++treeWrites;
  ASSERT_TRUE(nodes.contains(node)) << "images of an unknown node";
  nodes.at(node).image = image;
  nodes.at(node).selectedImage = selected_image;
}

void RecordingPanelView::SelectTreeNode(NodeId node) {
  ++treeWrites;
  ASSERT_TRUE(node == kNoNode || nodes.contains(node)) << "selecting an unknown node";
  selected = node;
}

void RecordingPanelView::SetSwitchOn(Switch which, bool on) {
  switches[Index(which)] = on;
  switchChanges.push_back(std::string(which == Switch::Script ? "Script" : "Direct") +
                          (on ? " on" : " off"));
}

std::optional<std::vector<std::string>> RecordingPanelView::InputQuery(
    std::string_view title, std::span<const std::string_view> prompts,
    std::span<const std::string> initial_texts) {
  Query query{std::string(title), {}, {initial_texts.begin(), initial_texts.end()}};
  for (const std::string_view prompt : prompts) query.prompts.emplace_back(prompt);
  queries.push_back(std::move(query));
  if (whileQueryOpen) whileQueryOpen();
  if (queryAnswers.empty()) {
    ADD_FAILURE() << "input query without a scripted answer: " << title;
    return std::nullopt;
  }
  const bool cancelled = !queryAnswers.front().has_value();
  std::vector<std::string> texts = cancelled ? std::vector<std::string>{} : *queryAnswers.front();
  queryAnswers.pop_front();
  if (cancelled) return std::nullopt;
  return texts;
}

std::optional<std::string> RecordingPanelView::ChooseScriptFile() {
  ++fileDialogs;
  if (fileAnswers.empty()) {
    ADD_FAILURE() << "open dialog without a scripted answer";
    return std::nullopt;
  }
  auto answer = std::move(fileAnswers.front());
  fileAnswers.pop_front();
  return answer;
}

PopupItem RecordingPanelView::ShowDevicePopup(ScreenPoint at, bool auto_script_checked) {
  popups.push_back({at, auto_script_checked});
  if (whilePopupOpen) whilePopupOpen();
  if (popupAnswers.empty()) return PopupItem::None;
  const PopupItem answer = popupAnswers.front();
  popupAnswers.pop_front();
  return answer;
}

void RecordingPanelView::Flip(PanelEvents& events, Switch which) {
  switches[Index(which)] = !switches[Index(which)];
  events.SwitchClicked(which);
}

void RecordingPanelView::Click(PanelEvents& events, CheckBox which) {
  checked[Index(which)] = !checked[Index(which)];
  events.CheckBoxClicked(which);
}

const RecordingPanelView::TreeNode& RecordingPanelView::Node(NodeId node) const {
  return nodes.at(node);
}

NodeId RecordingPanelView::SlotNode(std::size_t device, std::size_t slot) const {
  return nodes.at(roots.at(device)).children.at(slot);
}

std::vector<std::string> RecordingPanelView::Texts(NodeId device_node) const {
  std::vector<std::string> texts{Node(device_node).text};
  for (const NodeId slot : Node(device_node).children) texts.push_back(Node(slot).text);
  return texts;
}

std::vector<std::pair<int, int>> RecordingPanelView::Images(NodeId device_node) const {
  std::vector<std::pair<int, int>> images{
      {Node(device_node).image, Node(device_node).selectedImage}};
  for (const NodeId slot : Node(device_node).children) {
    images.emplace_back(Node(slot).image, Node(slot).selectedImage);
  }
  return images;
}

}  // namespace zek::uitest
