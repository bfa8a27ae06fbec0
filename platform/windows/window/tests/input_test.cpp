// Operator actions through real window messages reach PanelEvents; program
// changes through PanelView do not.
#include <windows.h>

#include <commctrl.h>
#include <dbt.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/windows/window/tests/window_test_support.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win::testing {
namespace {

using Log = std::vector<std::string>;

// Combines the gtest fixture with WindowFixture, which supplies the shown window, its `events`
// record and the `Control` lookup that every test below drives through real messages.
class InputTest : public ::testing::Test, public WindowFixture {
 protected:
  // Clearing here means each test's expected log holds only the events its own clicks, keys and
  // posted messages cause, not anything recorded while the fixture set the window up.
  void SetUp() override { events.log.clear(); }

  // Switches page the way an operator does, by clicking the tab's centre, and asserts the tab
  // control took the selection, because a control on a hidden page can't receive the clicks posted
  // later.
  void ShowPage(int index) {
    HWND tabs = Control(ControlId::Pages);
    RECT tab{};
    // The item rectangle is in the tab control's client coordinates, which PostClick also uses;
    // for left 2 and right 50 the click lands at x 26.
    TabCtrl_GetItemRect(tabs, index, &tab);
    PostClick(tabs, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
    // PostClick only queues the messages, so pumping is needed before the selection can be read
    // back.
    PumpMessages(*window);
    ASSERT_EQ(TabCtrl_GetCurSel(tabs), index);
  }

  // Clicks the centre of a control and pumps, so the control's handler and any event it raises
  // have run by the time this returns.
  void Click(ControlId id) {
    PostClickCentre(Control(id));
    PumpMessages(*window);
  }

  // Returns the centre of the label of the tree item whose lParam holds `node`, in the tree's
  // client coordinates; fails the test and returns (0, 0) when no visible item carries it.
  POINT ItemCentre(NodeId node) {
    HWND tree = Control(ControlId::Tree);
    // Walk the items to find the one carrying the node.
    for (HTREEITEM item = TreeView_GetRoot(tree); item != nullptr;
         item = TreeView_GetNextVisible(tree, item)) {
      TVITEMW data{};
      data.mask = TVIF_PARAM | TVIF_HANDLE;
      data.hItem = item;
      // Only the lParam is asked for, because that is where the item keeps its NodeId.
      TreeView_GetItem(tree, &data);
      if (static_cast<NodeId>(data.lParam) != node) continue;
      RECT rect{};
      // TRUE asks for the text part only, so the centre falls on the label rather than in the
      // indent or picture area left of it.
      TreeView_GetItemRect(tree, item, &rect, TRUE);
      return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    ADD_FAILURE() << "node " << node << " is not shown";
    return {};
  }
};

TEST_F(InputTest, SwitchesToggleOnEveryClickAndReportIt) {
  struct Case {
    ControlId id;
    Switch which;
    int page;
    const char* event;
  };
  // Each case names the page that holds the switch, 0 for the script page and 1 for the direct
  // page, so ShowPage makes it clickable.
  const Case cases[] = {
      {ControlId::ScriptSwitch, Switch::Script, 0, "SwitchClicked Script"},
      {ControlId::DirectSwitch, Switch::Direct, 1, "SwitchClicked Direct"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    events.log.clear();
    ShowPage(c.page);
    Click(c.id);
    EXPECT_TRUE(window->SwitchOn(c.which));
    Click(c.id);
    EXPECT_FALSE(window->SwitchOn(c.which));
    // Both clicks give the same entry: the event tells only that the switch was clicked, while its
    // new state is read through SwitchOn.
    EXPECT_EQ(events.log, (Log{c.event, c.event}));
  }
}

TEST_F(InputTest, SpaceTogglesTheFocusedSwitch) {
  HWND script_switch = Control(ControlId::ScriptSwitch);
  // Focus is set directly so the posted key reaches the switch; the script page is the one shown
  // after creation, so no ShowPage is needed.
  SetFocus(script_switch);
  PostKeyPress(script_switch, VK_SPACE);
  PumpMessages(*window);
  EXPECT_TRUE(window->SwitchOn(Switch::Script));
  EXPECT_EQ(events.log, (Log{"SwitchClicked Script"}));
}

TEST_F(InputTest, ProgramChangesReportNothing) {
  window->SetSwitchOn(Switch::Script, true);
  window->SetSwitchOn(Switch::Direct, true);
  window->SetChecked(CheckBox::Keyboard, false);
  window->SetChecked(CheckBox::Mouse, true);
  window->SetCheckBoxEnabled(CheckBox::Touch, true);
  window->SetChecked(CheckBox::Touch, true);
  window->SetHintVisible(true);
  window->SetDownloadEnabled(true);
  window->SetLoopCountText("循环次数：12");
  // Pumping lets any notification those setters might have queued arrive before the empty log is
  // checked.
  PumpMessages(*window);

  EXPECT_TRUE(window->SwitchOn(Switch::Script));
  EXPECT_TRUE(window->SwitchOn(Switch::Direct));
  EXPECT_FALSE(window->Checked(CheckBox::Keyboard));
  EXPECT_TRUE(window->Checked(CheckBox::Mouse));
  EXPECT_TRUE(window->Checked(CheckBox::Touch));
  EXPECT_TRUE(IsWindowEnabled(Control(ControlId::TouchCheck)));
  // The style bit is read instead of IsWindowVisible because the hint panel sits on the direct
  // page, which is hidden while the script page is shown, and IsWindowVisible also looks at the
  // parents.
  EXPECT_TRUE(GetWindowLongPtrW(Control(ControlId::HintPanel), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(window->DownloadEnabled());
  EXPECT_EQ(WindowTextUtf8(Control(ControlId::LoopLabel)), "循环次数：12");
  EXPECT_EQ(events.log, Log{});
}

// Touch starts disabled, and a disabled window gets no mouse input, so it is enabled first;
// Keyboard starts checked, which is why one click leaves it clear while Mouse and Touch end up
// checked.
TEST_F(InputTest, CheckBoxClicksFlipTheBoxAndReportIt) {
  window->SetCheckBoxEnabled(CheckBox::Touch, true);
  ShowPage(1);
  struct Case {
    ControlId id;
    CheckBox which;
    bool checked_after;
    const char* event;
  };
  const Case cases[] = {
      {ControlId::KeyboardCheck, CheckBox::Keyboard, false, "CheckBoxClicked Keyboard"},
      {ControlId::MouseCheck, CheckBox::Mouse, true, "CheckBoxClicked Mouse"},
      {ControlId::TouchCheck, CheckBox::Touch, true, "CheckBoxClicked Touch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    events.log.clear();
    Click(c.id);
    EXPECT_EQ(window->Checked(c.which), c.checked_after);
    EXPECT_EQ(events.log, Log{c.event});
  }
}

TEST_F(InputTest, MediaKeyButtonsReportTheirIndex) {
  ShowPage(1);
  Log expected;
  for (int i = 0; i < kMediaButtonCount; ++i) {
    Click(MediaButtonId(i));
    expected.push_back("MediaKeyClicked " + std::to_string(i));
  }
  EXPECT_EQ(events.log, expected);
}

TEST_F(InputTest, ScriptButtonsReportTheirActions) {
  // The download button starts disabled and would swallow the click without an event, so it is
  // enabled before the three clicks.
  window->SetDownloadEnabled(true);
  Click(ControlId::OpenButton);
  Click(ControlId::DownloadButton);
  Click(ControlId::EraseButton);
  EXPECT_EQ(events.log, (Log{"OpenFileClicked", "DownloadClicked", "EraseScriptClicked"}));
}

TEST_F(InputTest, TreeButtonDownReportsTheNodeUnderThePointer) {
  // kNoNode as parent makes a root node; the three slots go under it.
  const NodeId device = window->AddTreeNode(kNoNode, "ZEK-0001");
  NodeId slots[3];
  for (int i = 0; i < 3; ++i) slots[i] = window->AddTreeNode(device, std::to_string(i));
  HWND tree = Control(ControlId::Tree);

  const POINT slot = ItemCentre(slots[1]);
  PostClick(tree, slot);
  PumpMessages(*window);
  ASSERT_EQ(events.tree_downs.size(), 1u);
  EXPECT_EQ(events.tree_downs[0].button, MouseButton::Left);
  EXPECT_EQ(events.tree_downs[0].hit, slots[1]);
  // The event reports the point in screen coordinates, so the client-space click point is
  // converted before comparing.
  POINT screen = slot;
  ClientToScreen(tree, &screen);
  EXPECT_EQ(events.tree_downs[0].at.x, screen.x);
  EXPECT_EQ(events.tree_downs[0].at.y, screen.y);
  // The tree's own click handling ran to its end: the node is selected.
  EXPECT_EQ(window->SelectedTreeNode(), slots[1]);

  PostClick(tree, ItemCentre(device), /*right=*/true);
  PumpMessages(*window);
  ASSERT_EQ(events.tree_downs.size(), 2u);
  EXPECT_EQ(events.tree_downs[1].button, MouseButton::Right);
  EXPECT_EQ(events.tree_downs[1].hit, device);

  const SIZE client = ClientSize(tree);
  // Five pixels above the tree's bottom edge lies below the four items added, so the reported hit
  // is kNoNode.
  PostClick(tree, {client.cx / 2, client.cy - 5});  // below the last node
  PumpMessages(*window);
  ASSERT_EQ(events.tree_downs.size(), 3u);
  EXPECT_EQ(events.tree_downs[2].hit, kNoNode);
}

TEST_F(InputTest, TreeNodesCarryTextImagesAndSelection) {
  HWND tree = Control(ControlId::Tree);
  const NodeId first = window->AddTreeNode(kNoNode, "ZEK-0001");
  const NodeId second = window->AddTreeNode(kNoNode, "ZEK-0002");
  NodeId slots[3];
  for (int i = 0; i < 3; ++i) slots[i] = window->AddTreeNode(first, std::to_string(i));
  // Two roots plus three children of the first root make 5 items.
  EXPECT_EQ(TreeView_GetCount(tree), 5u);
  // An unknown parent id adds nothing and yields kNoNode; the count of 1 after deleting `first`
  // confirms no orphan item was created.
  EXPECT_EQ(window->AddTreeNode(9999, "orphan"), kNoNode);

  window->SetTreeNodeText(slots[0], "已连接  RSSI: -60dB");
  window->SetTreeNodeImages(slots[0], 5, 6);
  TVITEMW item{};
  wchar_t text[64] = {};
  item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  // The first child of the first root is slots[0], the node just changed.
  item.hItem = TreeView_GetChild(tree, TreeView_GetRoot(tree));
  item.pszText = text;
  item.cchTextMax = 64;
  ASSERT_TRUE(TreeView_GetItem(tree, &item));
  EXPECT_EQ(Narrow(text), "已连接  RSSI: -60dB");
  EXPECT_EQ(item.iImage, 5);
  EXPECT_EQ(item.iSelectedImage, 6);

  window->SelectTreeNode(slots[2]);
  EXPECT_EQ(window->SelectedTreeNode(), slots[2]);
  window->SelectTreeNode(kNoNode);
  EXPECT_EQ(window->SelectedTreeNode(), kNoNode);

  window->DeleteTreeNode(first);  // with its slots
  // Deleting `first` removes it and its three slots: 5 - 1 - 3 leaves only `second`.
  EXPECT_EQ(TreeView_GetCount(tree), 1u);
  window->SetTreeNodeText(slots[0], "gone");  // a stale node changes nothing
  window->SelectTreeNode(second);
  EXPECT_EQ(window->SelectedTreeNode(), second);
  window->ClearTree();
  EXPECT_EQ(TreeView_GetCount(tree), 0u);
  // Clearing the tree also drops the selection.
  EXPECT_EQ(window->SelectedTreeNode(), kNoNode);
  EXPECT_EQ(events.log, Log{});
}

// SendMessageW runs the device-change handler at once, before the pump delivers the two posted
// timer messages, which is why DeviceChange is logged first; the timer with the other id adds no
// entry.
TEST_F(InputTest, TimerTicksAndDeviceChangesReachTheirEvents) {
  PostMessageW(hwnd(), WM_TIMER, kStatusTimerId, 0);
  PostMessageW(hwnd(), WM_TIMER, kStatusTimerId + 1, 0);  // not the status timer
  SendMessageW(hwnd(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  PumpMessages(*window);
  EXPECT_EQ(events.log, (Log{"DeviceChange", "TimerTick"}));
}

// Starts at the tree, so the walk covers every stop once and ends back at the tree; direct-page
// controls are absent because that page is hidden.
TEST_F(InputTest, TabMovesTheFocusInTabOrder) {
  SetFocus(Control(ControlId::Tree));
  ASSERT_EQ(GetFocus(), Control(ControlId::Tree));
  // The disabled write button is skipped; after the last control the tree follows.
  const ControlId order[] = {ControlId::Pages,      ControlId::ScriptSwitch, ControlId::ScriptList,
                             ControlId::OpenButton, ControlId::EraseButton,  ControlId::Tree};
  for (ControlId next : order) {
    // The key goes to whichever control holds the focus now, as a real keyboard would deliver it.
    PostKeyPress(GetFocus(), VK_TAB);
    PumpMessages(*window);
    EXPECT_EQ(GetFocus(), Control(next)) << static_cast<int>(next);
  }
  EXPECT_EQ(events.log, Log{});
}

TEST_F(InputTest, AnErrorEscapingAHandlerShowsTheZekErrorBox) {
  events.on_media_key = [](int) { throw std::runtime_error("设备错误: boom"); };
  ShowPage(1);
  // AnswerWindow watches this thread for a standard dialog box and presses OK, because the box is
  // modal and would otherwise block Click forever.
  auto answer = AnswerWindow(GetCurrentThreadId(), L"#32770",
                             [](SeenWindow& box) { PressButton(box.hwnd, IDOK); });
  Click(MediaButtonId(0));  // the box is modal inside the click's handling
  // Waits for the watcher's report of the box it answered.
  const SeenWindow box = answer.get();
  EXPECT_EQ(box.caption, "ZEK");
  EXPECT_EQ(box.message_text, "设备错误: boom");
  EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(box.owner, hwnd());

  // The first click is logged even though its handler threw, so the entry is recorded before the
  // handler runs; the second click shows the window still handles input.
  events.on_media_key = nullptr;  // the window goes on working
  Click(MediaButtonId(1));
  EXPECT_EQ(events.log, (Log{"MediaKeyClicked 0", "MediaKeyClicked 1"}));
}

// Windows of their own, for the lifecycle.
TEST(WindowLifecycleTest, FormCreateRunsWithTheControlsAndCloseEndsTheLoop) {
  RecordingEvents events;
  MainWindow window;
  bool controls_existed = false;
  // Runs inside Create; finding the tree and the last media button there shows every control
  // exists before FormCreate, and the caption set here must survive creation.
  events.on_form_create = [&] {
    controls_existed =
        window.control(ControlId::Tree) != nullptr && window.control(MediaButtonId(13)) != nullptr;
    window.SetMediaKeyCaption(0, "主页");
  };
  // Enabling the timer before Create only records the wish; Create must start it.
  window.status_timer().SetEnabled(true);  // before the window exists
  window.Create(events);
  EXPECT_TRUE(controls_existed);
  EXPECT_EQ(WindowTextUtf8(window.control(MediaButtonId(0))), "主页");
  // KillTimer succeeds only for a running timer.
  EXPECT_TRUE(KillTimer(window.handle(), kStatusTimerId));
  // Off then on restarts the timer killed just above, which the second successful KillTimer
  // proves.
  window.status_timer().SetEnabled(false);
  window.status_timer().SetEnabled(true);
  EXPECT_TRUE(window.status_timer().Enabled());
  EXPECT_TRUE(KillTimer(window.handle(), kStatusTimerId));

  // The close is posted, so RunMessageLoop handles it, logs FormClose and returns 0.
  PostMessageW(window.handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(window.RunMessageLoop(), 0);
  EXPECT_EQ(events.log, (Log{"FormCreate", "FormClose"}));
  // After closing, the window drops its handle and PostWake reports failure instead of posting to
  // a dead window.
  EXPECT_EQ(window.handle(), nullptr);
  EXPECT_FALSE(window.PostWake());
}

// Timer1 runs from the window's creation unless the behaviour switched it off first.
TEST(WindowLifecycleTest, TheStatusTimerRunsFromCreation) {
  // The timer reports enabled before creation by default; the second pass switches it off first,
  // so no timer should exist.
  for (const bool switched_off_before : {false, true}) {
    SCOPED_TRACE(switched_off_before);
    RecordingEvents events;
    MainWindow window;
    EXPECT_TRUE(window.status_timer().Enabled());
    if (switched_off_before) window.status_timer().SetEnabled(false);
    window.Create(events);
    // KillTimer succeeds only for a running timer.
    EXPECT_EQ(KillTimer(window.handle(), kStatusTimerId) != 0, !switched_off_before);
  }
}

TEST(WindowLifecycleTest, WakeFromAnotherThreadRunsTheCallbackOnTheUiThread) {
  RecordingEvents events;
  MainWindow window;
  std::vector<DWORD> wake_threads;
  // The second argument to Create is the wake callback; it records the id of the thread it runs
  // on.
  window.Create(events, [&] { wake_threads.push_back(GetCurrentThreadId()); });
  std::atomic<bool> posted = false;
  // PostWake is called from another thread; the result is stored in an atomic because that thread
  // writes it.
  std::thread other([&] { posted = window.PostWake(); });
  other.join();
  EXPECT_TRUE(posted);
  // Pumping on this thread runs the callback exactly once, here and not on the posting thread.
  PumpMessages(window);
  EXPECT_EQ(wake_threads, std::vector<DWORD>{GetCurrentThreadId()});
}

}  // namespace
}  // namespace zek::win::testing
