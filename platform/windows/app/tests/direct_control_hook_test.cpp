// Direct control through the desktop's real low-level keyboard hook: a key
// injected with SendInput either goes to the selected device's hosts and never
// reaches the PC, or stays with the PC, as the switch and the keyboard option say.
#include <windows.h>

#include <iterator>
#include <map>
#include <string>

#include "common/texts.h"
#include "platform/windows/app/tests/program_fixture.h"
#include "platform/windows/window/wide_text.h"

namespace zek::win::apptest {
namespace {

using sim::SimSlot;
using sim::SlotLink;

constexpr Key kTestKey = {'A', 0x1E};  // HID usage 4
constexpr Key kSentinel = {'Z', 0x2C};
constexpr std::uint8_t kUsageA = 4;

// Direct control off from the keyboard, without a click that would move the focus.
void SendStopChord() {
  for (Key key : {kLeftCtrl, kLeftShift, kF12}) SendKey(key, false);
  for (Key key : {kF12, kLeftShift, kLeftCtrl}) SendKey(key, true);
}

// Another program's window holding the keyboard focus: it counts the key
// messages the PC gives it.
class FocusProbe {
 public:
  FocusProbe() {
    static const ATOM kClass = [] {
      WNDCLASSW window_class{};
      window_class.lpfnWndProc = Proc;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = L"ZekFocusProbe";
      return RegisterClassW(&window_class);
    }();
    hwnd_ = CreateWindowExW(0, MAKEINTATOM(kClass), L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 240, 120, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  ~FocusProbe() { DestroyWindow(hwnd_); }
  FocusProbe(const FocusProbe&) = delete;
  FocusProbe& operator=(const FocusProbe&) = delete;

  // True when it is the foreground window and holds the focus.
  bool TakeFocus() const {
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    return GetForegroundWindow() == hwnd_ && GetFocus() == hwnd_;
  }
  int Downs(Key key) const { return Count(downs_, key); }
  int Ups(Key key) const { return Count(ups_, key); }

 private:
  static int Count(const std::map<WPARAM, int>& counts, Key key) {
    const auto found = counts.find(key.virtual_key);
    return found == counts.end() ? 0 : found->second;
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<FocusProbe*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message == WM_KEYDOWN) ++self->downs_[wparam];
    if (self != nullptr && message == WM_KEYUP) ++self->ups_[wparam];
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  HWND hwnd_ = nullptr;
  std::map<WPARAM, int> downs_;
  std::map<WPARAM, int> ups_;
};

struct Case {
  const char* name;
  bool keyboard_checked;
  bool direct_on;
  bool to_hosts;  // the device's hosts get the key and the PC does not
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class DirectControlHookTest : public ProgramTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DirectControlHookTest, AnInjectedKeyGoesToTheHostsOrStaysWithThePc) {
  const Case& c = GetParam();
  auto device = Plug(1, {SimSlot{SlotLink::Connected, -58}});
  OpenServed();  // the device node is selected: every slot is addressed
  ShowPage(kDirectPage);
  if (!c.keyboard_checked) ClickControl(ControlId::KeyboardCheck);
  ASSERT_EQ(window_->Checked(CheckBox::Keyboard), c.keyboard_checked);
  if (c.direct_on) ClickControl(ControlId::DirectSwitch);
  ASSERT_EQ(window_->SwitchOn(Switch::Direct), c.direct_on);

  FocusProbe probe;
  ASSERT_TRUE(probe.TakeFocus()) << "the desktop gives the focus to no window of ours";
  std::vector<sim::VirtualHostState> before;
  for (int slot = 0; slot < sim::kSimSlotCount; ++slot) before.push_back(device->Host(slot));

  SendKey(kTestKey, false);
  // The hook has run inside SendInput: a swallowed key never went down on the PC.
  // Wine updates the desktop's key state for a key the PC does get only now and
  // then, so that case is proven by the probe's key messages below.
  if (c.to_hosts) {
    EXPECT_EQ(GetAsyncKeyState(kTestKey.virtual_key) & 0x8000, 0);
  }
  SendKey(kTestKey, true);

  // CmdHidData to every slot: report ID 0, command 0x1F, length 9, keyboard report
  // (ID 1, modifiers, reserved, six key usages), check byte.
  const std::vector<Bytes> to_hosts = {
      {0x00, 0x1F, 0x09, 0x01, 0x00, 0x00, kUsageA, 0, 0, 0, 0, 0, 0x13},
      {0x00, 0x1F, 0x09, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0x17},
  };
  EXPECT_EQ(Frames(*device), c.to_hosts ? to_hosts : std::vector<Bytes>{});
  for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    const sim::VirtualHostState host = device->Host(slot);
    const sim::VirtualHostState& old = before[static_cast<std::size_t>(slot)];
    EXPECT_EQ(host.keyboardReports, old.keyboardReports + (c.to_hosts ? 2 : 0));
    EXPECT_TRUE(host.keys.empty());
    if (c.to_hosts) {
      ASSERT_FALSE(host.pressed.empty());
      EXPECT_EQ(host.pressed.back(), kUsageA);
    }
  }

  // Whether the PC had the key shows once a later key that certainly reaches it
  // has arrived: hardware input keeps its order, and the focus stays with the
  // probe, since the key messages go to the focus of the moment they are read.
  if (c.direct_on) SendStopChord();
  ASSERT_FALSE(window_->SwitchOn(Switch::Direct));
  const std::size_t frames_before_sentinel = Frames(*device).size();
  SendKey(kSentinel, false);
  SendKey(kSentinel, true);
  ASSERT_TRUE(PumpUntil([&] { return probe.Ups(kSentinel) == 1; }));
  EXPECT_EQ(probe.Downs(kTestKey), c.to_hosts ? 0 : 1);
  EXPECT_EQ(probe.Ups(kTestKey), c.to_hosts ? 0 : 1);
  EXPECT_EQ(Frames(*device).size(), frames_before_sentinel);  // the PC's alone
}

INSTANTIATE_TEST_SUITE_P(Switches, DirectControlHookTest,
                         ::testing::Values(Case{"DirectOnKeyboardForwarded", true, true, true},
                                           Case{"DirectOnKeyboardNotForwarded", false, true, false},
                                           Case{"DirectOff", true, false, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

// The foreground notice of the elevated-window hint: set when direct control
// starts, removed when it ends; a window of ours in front leaves the normal hint.
class ForegroundNoticeTest : public ProgramTest {};

TEST_F(ForegroundNoticeTest, TheEventHookLivesExactlyAsLongAsDirectControl) {
  Plug(1, {SimSlot{SlotLink::Connected, -58}});
  OpenServed();
  ShowPage(kDirectPage);
  EXPECT_EQ(foreground_.EventHook(), nullptr);
  ClickControl(ControlId::DirectSwitch);
  ASSERT_TRUE(window_->SwitchOn(Switch::Direct));
  const HWINEVENTHOOK hook = foreground_.EventHook();
  EXPECT_NE(hook, nullptr);

  FocusProbe probe;
  ASSERT_TRUE(probe.TakeFocus());
  Pump();
  wchar_t hint[128] = {};
  GetWindowTextW(window_->control(ControlId::HintPanel), hint, static_cast<int>(std::size(hint)));
  EXPECT_EQ(std::wstring(hint), Wide(texts::kPanelHint)) << "our own window is not elevated";

  SendStopChord();
  ASSERT_FALSE(window_->SwitchOn(Switch::Direct));
  EXPECT_EQ(foreground_.EventHook(), nullptr);
  EXPECT_FALSE(UnhookWinEvent(hook)) << "already removed";
}

}  // namespace
}  // namespace zek::win::apptest
