/*
 * Builds the panel program over the simulated HID bus and drives it from the test thread. Open
 * wires the dispatcher, the main window and the controller together, and OpenServed pumps messages
 * until every plugged device is admitted. The click helpers post real mouse messages to the
 * controls and then pump, and PumpUntil is the one wait loop the tests rely on, bounded by a fixed
 * patience. AnswerInTurn answers modal windows from a helper thread while the UI thread is blocked
 * inside them. CloseProgram frees the controller, the window and the dispatcher in that order, and
 * SetUp and TearDown reset the shared simulated bus around each test.
 */
#include "platform/windows/app/tests/program_fixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/hid_thread.h"
#include "platform/windows/io/screen_metrics.h"
#include "platform/windows/io/thread_priority.h"
#include "platform/windows/window/wide_text.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace zek::win::apptest {

void SendKey(Key key, bool release) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key.virtual_key;
  input.ki.wScan = key.scan_code;
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  // SendInput returns how many events it inserted, so 1 means the key entered the input stream; a
  // failing ASSERT here returns only from SendKey, not from the calling test.
  ASSERT_EQ(SendInput(1, &input, sizeof(input)), 1u);
}
namespace {

constexpr auto kPatience = std::chrono::seconds(30);
constexpr DWORD kPumpWaitMs = 10;
constexpr auto kGoneLimit = std::chrono::seconds(20);
constexpr auto kGonePoll = std::chrono::milliseconds(10);
constexpr int kItemTextCapacity = 128;

ItemView ReadItem(HWND tree, HTREEITEM item) {
  wchar_t text[kItemTextCapacity] = {};
  TVITEMW data{};
  data.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = kItemTextCapacity;
  // If the item cannot be read, a default ItemView comes back: empty text and both images -1.
  if (!TreeView_GetItem(tree, &data)) return {};
  return {Narrow(text), data.iImage, data.iSelectedImage};
}

// A window the operator no longer sees: closed, or hidden once its loop ended.
void WaitGone(HWND hwnd) {
  const auto give_up = std::chrono::steady_clock::now() + kGoneLimit;
  // Returns once the window is destroyed or hidden, or after 20 seconds, whichever comes first; a
  // timeout is not reported.
  while ((IsWindow(hwnd) && IsWindowVisible(hwnd)) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(kGonePoll);
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ItemView& item) {
  return out << '"' << item.text << "\" " << item.image << '/' << item.selected_image;
}

std::ostream& operator<<(std::ostream& out, const DeviceView& device) {
  out << '{' << device.node << ':';
  for (const ItemView& slot : device.slots) out << ' ' << slot << ';';
  return out << '}';
}

std::vector<DeviceView> ReadTree(HWND tree) {
  std::vector<DeviceView> devices;
  for (HTREEITEM root = TreeView_GetRoot(tree); root != nullptr;
       root = TreeView_GetNextSibling(tree, root)) {
    DeviceView device{ReadItem(tree, root), {}};
    for (HTREEITEM slot = TreeView_GetChild(tree, root); slot != nullptr;
         slot = TreeView_GetNextSibling(tree, slot)) {
      device.slots.push_back(ReadItem(tree, slot));
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

HTREEITEM TreeItemAt(HWND tree, int device, int slot) {
  HTREEITEM item = TreeView_GetRoot(tree);
  // Example: TreeItemAt(tree, 2, 1) steps from the root to its second sibling (the third device),
  // then to that node's first child and one sibling on (the second slot). A device or slot past
  // the end gives null.
  for (int i = 0; i < device && item != nullptr; ++i) item = TreeView_GetNextSibling(tree, item);
  if (item == nullptr || slot < 0) return item;
  item = TreeView_GetChild(tree, item);
  for (int k = 0; k < slot && item != nullptr; ++k) item = TreeView_GetNextSibling(tree, item);
  return item;
}

HTREEITEM SelectedItem(HWND tree) {
  return TreeView_GetSelection(tree);
}

std::future<std::vector<SeenWindow>> AnswerInTurn(DWORD ui_thread, std::vector<DialogStep> steps) {
  return std::async(std::launch::async, [ui_thread, steps = std::move(steps)] {
    std::vector<SeenWindow> seen;
    for (const DialogStep& step : steps) {
      SeenWindow window = testing::AnswerWindow(ui_thread, step.window_class, step.act).get();
      // A step whose window never came ends the sequence; later steps are not tried.
      if (window.hwnd == nullptr) break;
      // The next step may wait for the same class: not this window again.
      WaitGone(window.hwnd);
      seen.push_back(std::move(window));
    }
    return seen;
  });
}

void ProgramTest::SetUp() {
  sim::TheSimBus().Reset();
  // A reader left running by the previous test would also see this freshly reset bus, so the test
  // refuses to start.
  ASSERT_EQ(THIDthread::LiveCount(), 0) << "a reader of an earlier test is still running";
}

void ProgramTest::TearDown() {
  CloseProgram();
  sim::TheSimBus().Reset();
}

void ProgramTest::CloseProgram() {
  // WM_CLOSE is sent while the objects still exist, so the program's own close handling runs
  // before anything is freed.
  if (window_ && window_->handle() != nullptr) SendMessageW(window_->handle(), WM_CLOSE, 0, 0);
  // The controller goes first because it was built on *window_ and on the dispatcher's dispatcher.
  controller_.reset();
  window_.reset();
  dispatcher_.reset();
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
}

std::shared_ptr<sim::SimDevice> ProgramTest::Plug(int number,
                                                  const std::vector<sim::SimSlot>& slots) {
  auto device = sim::SimDevice::Create(number);
  // Entry k of `slots` sets slot k; slots beyond the list keep the device's own settings.
  for (std::size_t k = 0; k < slots.size(); ++k) device->SetSlot(static_cast<int>(k), slots[k]);
  // EXPECT rather than ASSERT: a refused device is still recorded in devices_, and the test goes
  // on.
  EXPECT_TRUE(sim::TheSimBus().Plug(device));
  devices_.push_back(device);
  return device;
}

void ProgramTest::Open() {
  dispatcher_ = std::make_unique<WindowMessageDispatcher>(MainWindow::kWakeMessage);
  window_ = std::make_unique<MainWindow>();
  // hooks_, files_ and foreground_ are fixture members declared before controller_, so they are
  // destroyed after the controller that refers to them.
  controller_ = std::make_unique<PanelController>(
      *window_, window_->status_timer(),
      PanelSeams{.engine = DeviceEngineSeams{.hidApi = sim::SimHidApi(),
                                             .enumerateDevices = {},
                                             .makePort = sim::MakeSimHidPortFactory(),
                                             .clock = nullptr,
                                             .raiseThreadPriority = RaiseToTimeCritical,
                                             .dispatcher = dispatcher_->Dispatcher()},
                 .hooks = hooks_,
                 .files = files_,
                 .screenSize = PrimaryScreenSize,
                 .foreground = &foreground_,
                 .groupStore = group_store_});
  window_->Create(*controller_, [this] { dispatcher_->RunPending(); });
  // AttachWindow needs the handle, which exists only after Create.
  dispatcher_->AttachWindow(window_->handle());
  window_->SetOnTick([this] { dispatcher_->RetryOwedWake(); });
}

bool ProgramTest::Served(const sim::SimDevice& device) const {
  const DeviceEngine& engine = controller_->Engine();
  const std::shared_ptr<TDevPara> entry =
      engine.EntryAt(engine.IndexOfSerial(device.Identity().serialNumber));
  // The configuration is asked for after the status, so its name comes last.
  return entry && entry->admitted && entry->bleName == device.Settings().bleName;
}

void ProgramTest::OpenServed() {
  Open();
  ASSERT_TRUE(PumpUntil([this] {
    return std::all_of(devices_.begin(), devices_.end(),
                       [this](const auto& device) { return Served(*device); });
  }));
  // The timer is turned off only after the wait, since the start-up needed it.
  window_->status_timer().SetEnabled(false);
  ForgetFrames();
}

bool ProgramTest::PumpUntil(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (true) {
    Pump();
    if (done()) return true;
    // done() is tested before the deadline, so a condition that became true on the last pump still
    // succeeds.
    if (std::chrono::steady_clock::now() > give_up) return false;
    // Woken by the dispatcher's message; the short limit covers conditions that
    // turn true on another thread without a message (a simulated device's state).
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPumpWaitMs, QS_ALLINPUT);
  }
}

void ProgramTest::ClickItem(HTREEITEM item, bool right) {
  ASSERT_NE(item, nullptr);
  RECT rect{};
  // TRUE asks for the rectangle of the text alone, so the centre falls on the label and not on the
  // box or the indent.
  ASSERT_TRUE(TreeView_GetItemRect(Tree(), item, &rect, TRUE));
  testing::PostClick(Tree(), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, right);
  Pump();
}

// The first point left of the node's text that the tree places on the state image.
void ProgramTest::ClickBox(int device) {
  HTREEITEM item = TreeItemAt(Tree(), device);
  ASSERT_NE(item, nullptr);
  RECT text{};
  ASSERT_TRUE(TreeView_GetItemRect(Tree(), item, &text, TRUE));
  TVHITTESTINFO hit{};
  hit.pt.y = (text.top + text.bottom) / 2;
  // Moves left one pixel at a time from the text's left edge until the hit test reports this
  // item's state icon. For example, with the text starting at x = 40, points 39, 38 and so on are
  // tried.
  for (hit.pt.x = text.left; hit.pt.x >= 0; --hit.pt.x) {
    TreeView_HitTest(Tree(), &hit);
    if (hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON) != 0) break;
  }
  // If no pixel matched, the loop ended with x at -1.
  ASSERT_GE(hit.pt.x, 0) << "no check box on device node " << device;
  testing::PostClick(Tree(), hit.pt);
  Pump();
}

void ProgramTest::ClickControl(ControlId id) {
  testing::PostClickCentre(Control(id));
  Pump();
}

void ProgramTest::ShowPage(int index) {
  HWND tabs = Control(ControlId::Pages);
  RECT tab{};
  TabCtrl_GetItemRect(tabs, index, &tab);
  testing::PostClick(tabs, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  Pump();
  // TabCtrl_GetItemRect's result is not checked; this assertion shows whether the click landed on
  // the intended tab.
  ASSERT_EQ(TabCtrl_GetCurSel(tabs), index);
}

void ProgramTest::OpenGroupWithDirectControl(int count) {
  for (int number = 1; number <= count; ++number) Plug(number);
  OpenServed();
  for (int device = 0; device < count; ++device) ClickBox(device);
  // Every click must have added a member, so that the group holds exactly `count` devices before
  // direct control starts.
  ASSERT_EQ(controller_->Group().Members().size(), static_cast<std::size_t>(count));
  ShowPage(kDirectPage);
  ClickControl(ControlId::DirectSwitch);
  ASSERT_TRUE(window_->SwitchOn(Switch::Direct));
}

std::vector<Bytes> ProgramTest::Frames(const sim::SimDevice& device) {
  constexpr std::size_t kMaxPayload = 57;
  constexpr std::size_t kLengthOffset = 2;
  constexpr std::size_t kHeaderAndCheck = 4;  // report ID, code, length … check byte
  std::vector<Bytes> frames;
  for (const THIDreport& report : device.ReceivedFrames()) {
    // Example: a length byte of 9 keeps 4 + 9 = 13 bytes, the size of the CmdHidData frames in the
    // direct-control test. The length is capped at 57, so no cut goes beyond 61 bytes.
    const std::size_t n = std::min<std::size_t>(report[kLengthOffset], kMaxPayload);
    frames.emplace_back(report.begin(),
                        report.begin() + static_cast<std::ptrdiff_t>(kHeaderAndCheck + n));
  }
  return frames;
}

void ProgramTest::ForgetFrames() {
  for (const auto& device : devices_) device->ClearReceivedFrames();
}

}  // namespace zek::win::apptest
