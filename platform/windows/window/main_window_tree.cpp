// The device tree side of the main window: nodes by id, texts, pictures, selection.
#include "platform/windows/window/main_window.h"

#include "platform/windows/window/pictures.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win {
namespace {

// State images of the tree's check boxes.
constexpr UINT kStateNone = 0;
constexpr UINT kStateUnchecked = 1;
constexpr UINT kStateChecked = 2;

}  // namespace

HTREEITEM MainWindow::TreeItem(NodeId node) const {
  const auto found = nodes_.find(node);
  return found == nodes_.end() ? nullptr : found->second;
}

NodeId MainWindow::NodeOfItem(HTREEITEM item) const {
  if (item == nullptr) return kNoNode;
  TVITEMW data{};
  data.mask = TVIF_PARAM | TVIF_HANDLE;
  data.hItem = item;
  if (!TreeView_GetItem(control(ControlId::Tree), &data)) return kNoNode;
  return static_cast<NodeId>(data.lParam);
}

NodeId MainWindow::AddTreeNode(NodeId parent, std::string_view text) {
  HTREEITEM parent_item = TVI_ROOT;
  if (parent != kNoNode) {
    parent_item = TreeItem(parent);
    if (parent_item == nullptr) return kNoNode;
  }
  const NodeId node = next_node_++;
  std::wstring wide = Wide(text);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent_item;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = wide.data();
  insert.item.lParam = static_cast<LPARAM>(node);
  insert.item.iImage = kTreeBlankPicture;  // until the picture pass sets one
  insert.item.iSelectedImage = kTreeBlankPicture;
  HWND tree = control(ControlId::Tree);
  HTREEITEM item = TreeView_InsertItem(tree, &insert);
  if (item == nullptr) return kNoNode;
  nodes_[node] = item;
  // The tree gives every new item an unchecked box; a slot node has none. Set after
  // the insertion, which would put the box back.
  if (parent_item != TVI_ROOT) {
    TreeView_SetItemState(tree, item, INDEXTOSTATEIMAGEMASK(kStateNone), TVIS_STATEIMAGEMASK);
  }
  // A device shows its slots without the operator having to open it; in the
  // compact view they open on demand. Opening scrolls its slots into view: the tree
  // stays where it was, so a device added at the end never scrolls the lead away.
  if (parent_item != TVI_ROOT && !compact_) {
    HTREEITEM first_visible = TreeView_GetFirstVisible(tree);
    TreeView_Expand(tree, parent_item, TVE_EXPAND);
    if (first_visible != nullptr) TreeView_Select(tree, first_visible, TVGN_FIRSTVISIBLE);
    if (HTREEITEM lead = TreeView_GetSelection(tree)) TreeView_EnsureVisible(tree, lead);
  }
  return node;
}

void MainWindow::ForgetSubtree(HTREEITEM item) {
  HWND tree = control(ControlId::Tree);
  for (HTREEITEM child = TreeView_GetChild(tree, item); child != nullptr;
       child = TreeView_GetNextSibling(tree, child)) {
    ForgetSubtree(child);
  }
  nodes_.erase(NodeOfItem(item));
}

void MainWindow::DeleteTreeNode(NodeId node) {
  HTREEITEM item = TreeItem(node);
  if (item == nullptr) return;
  ForgetSubtree(item);
  TreeView_DeleteItem(control(ControlId::Tree), item);
}

void MainWindow::ClearTree() {
  TreeView_DeleteAllItems(control(ControlId::Tree));
  nodes_.clear();
}

void MainWindow::SetTreeNodeText(NodeId node, std::string_view text) {
  HTREEITEM item = TreeItem(node);
  if (item == nullptr) return;
  std::wstring wide = Wide(text);
  TVITEMW data{};
  data.mask = TVIF_TEXT | TVIF_HANDLE;
  data.hItem = item;
  data.pszText = wide.data();
  TreeView_SetItem(control(ControlId::Tree), &data);
}

void MainWindow::SetTreeNodeImages(NodeId node, int image, int selected_image) {
  HTREEITEM item = TreeItem(node);
  if (item == nullptr) return;
  TVITEMW data{};
  data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  data.hItem = item;
  data.iImage = image;
  data.iSelectedImage = selected_image;
  TreeView_SetItem(control(ControlId::Tree), &data);
}

void MainWindow::SelectTreeNode(NodeId node) {
  TreeView_SelectItem(control(ControlId::Tree), TreeItem(node));
}

NodeId MainWindow::SelectedTreeNode() const {
  return NodeOfItem(TreeView_GetSelection(control(ControlId::Tree)));
}

void MainWindow::SetTreeNodeChecked(NodeId node, bool checked) {
  HTREEITEM item = TreeItem(node);
  if (item == nullptr) return;
  TreeView_SetItemState(control(ControlId::Tree), item,
                        INDEXTOSTATEIMAGEMASK(checked ? kStateChecked : kStateUnchecked),
                        TVIS_STATEIMAGEMASK);
}

void MainWindow::RepaintTree() {
  HWND tree = control(ControlId::Tree);
  InvalidateRect(tree, nullptr, TRUE);
  UpdateWindow(tree);
}

}  // namespace zek::win
