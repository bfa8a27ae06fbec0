#include "ui/panel_controller.h"

#include <array>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/texts.h"
#include "core/group_send.h"
#include "ui/handler_guard.h"
#include "ui/media_keys.h"

namespace zek {
namespace {

constexpr std::array<CheckBox, 3> kDirectOptions = {CheckBox::Keyboard, CheckBox::Mouse,
                                                    CheckBox::Touch};

}  // namespace

PanelController::PanelController(PanelView& view, StatusTimer& timer, PanelSeams seams)
    : view_(view),
      switches_(view),
      tree_(view, switches_),
      engine_(std::move(seams.engine), tree_, timer),
      group_now_(seams.steadyNow ? seams.steadyNow
                                 : [] { return std::chrono::steady_clock::now(); }),
      group_(engine_),
      group_memory_(seams.groupStore, view_),
      group_summary_(view_),
      mirror_(engine_, group_, hid_),
      scripts_(view, engine_, switches_, seams.files),
      settings_(view, engine_),
      screen_size_(std::move(seams.screenSize)),
      direct_(hid_, *this),
      watchdog_(std::move(seams.steadyNow),
                [this](HookReinstallCause cause) {
                  direct_.RenewHooks(cause == HookReinstallCause::EventPassedOn);
                }),
      // The foreground notice is a system event of its own: guarded like a handler.
      elevated_(view, seams.foreground,
                [this] { RunGuarded(view_, [this] { direct_.InputTakenAway(); }); }),
      owner_(seams.hooks) {
  if (!screen_size_) throw std::invalid_argument("PanelController needs the screen size");
  tree_.Attach(engine_);
  // A reader that finds its device gone stands in for a removal notice that never came.
  engine_.SetDeviceChangeHandler([this] { DeviceChange(); });
  tree_.AttachGroup(group_);
  group_.SetChangeHandler([this] { group_memory_.Save(group_.Serials()); });
  engine_.SetScriptAnswerHandler([this](std::string_view serial, const THIDbuffer& data) {
    return group_summary_.Take(serial, data);
  });
  scripts_.AttachGroup(group_, group_summary_, group_now_);
  switches_.SetClickHandler([this](Switch which) { OnSwitchClick(which); });
}

PanelController::~PanelController() = default;

template <class Handler>
void PanelController::Step(Handler&& handler) {
  const HookWatchdog::TimePoint began = watchdog_.StepBegan();
  RunGuarded(view_, std::forward<Handler>(handler));
  watchdog_.StepEnded(began);
}

void PanelController::FormCreate() {
  Step([this] {
    view_.SetOuterSize(kMinOuterWidth, kMinOuterHeight);
    ShowInitialControls();
    // The script keyword tables are constants: there is nothing to build.
    for (int i = 0; i < kMediaKeyCount; ++i) {
      view_.SetMediaKeyCaption(i, kMediaKeys[static_cast<std::size_t>(i)].caption);
    }
    view_.SetDownloadEnabled(false);
    // Before the devices are found, so that each rejoins as it is admitted.
    group_.Restore(group_memory_.Load());
    engine_.FormCreateDeviceStep();
    engine_.CompleteStartup();
    direct_.CreateHooks(owner_);
    TimeHookCallbacks();
  });
}

void PanelController::ShowInitialControls() {
  view_.SetSwitchOn(Switch::Script, false);
  view_.SetSwitchOn(Switch::Direct, false);
  view_.SetChecked(CheckBox::Keyboard, true);
  view_.SetChecked(CheckBox::Mouse, false);
  view_.SetChecked(CheckBox::Touch, false);
  view_.SetCheckBoxEnabled(CheckBox::Keyboard, true);
  view_.SetCheckBoxEnabled(CheckBox::Mouse, true);
  view_.SetCheckBoxEnabled(CheckBox::Touch, false);
  view_.SetHintVisible(false);
  std::string loop(texts::kLoopCountPrefix);
  loop += '0';
  view_.SetLoopCountText(loop);
}

void PanelController::FormClose() {
  Step([this] {
    if (closed_) return;
    closed_ = true;
    // The host hears every key and button released while the device still listens.
    direct_.EndForwarding();
    DrainWriters(engine_.DevParaList());
    engine_.FormCloseDeviceStep();
    watchdog_.Stop();
    elevated_.Stop();
    direct_.ShutdownHooks();
    engine_.StopStatusTimer();
  });
}

void PanelController::TreeMouseDown(MouseButton button, NodeId hit, ScreenPoint at) {
  Step([&] { tvDeviceMouseDown(button, hit, at); });
}

void PanelController::SwitchClicked(Switch which) {
  Step([&] { OnSwitchClick(which); });
}

void PanelController::OnSwitchClick(Switch which) {
  if (which == Switch::Script) {
    scripts_.tsScriptClick();
  } else {
    tsDirectClick();
  }
}

void PanelController::CheckBoxClicked(CheckBox which) {
  Step([&] {
    if (which == CheckBox::Mouse) cbMouseClick();
  });
}

void PanelController::MediaKeyClicked(int index) {
  Step([&] {
    const auto members = group_.MembersBesides(engine_.CurDevPara().get());
    ActionConsumerExecute(engine_, hid_, MediaKeyCode(index), members);
  });
}

void PanelController::OpenFileClicked() {
  Step([this] { scripts_.ActionOpenFileExecute(); });
}

void PanelController::DownloadClicked() {
  Step([this] {
    if (view_.DownloadEnabled()) scripts_.ActionDownloadFileExecute();
  });
}

void PanelController::EraseScriptClicked() {
  Step([this] { scripts_.ActionEraseScriptExecute(); });
}

void PanelController::TimerTick() {
  Step([this] {
    if (!closed_) engine_.Timer1Timer();
    // The clock is read only while answers are awaited: the watchdog times this step.
    if (group_summary_.Waiting()) group_summary_.Tick(group_now_());
  });
}

void PanelController::DeviceChange() {
  Step([this] {
    // After the close the readers are gone for good; none may start again.
    if (closed_) return;
    engine_.ReconcileDevices();
    direct_.SelectionChanged();
    watchdog_.DeviceChangeReconciled();
  });
}

void PanelController::HookWatchdogTick() {
  Step([this] { watchdog_.Tick(); });
}

void PanelController::GroupCommandChosen(GroupCommand command) {
  Step([&] { RunGroupCommand(command); });
}

void PanelController::TreeNodeChecked(NodeId node, bool checked) {
  Step([&] {
    const std::optional<DeviceTree::Hit> hit = tree_.Find(node);
    tree_.GroupCheckClicked(node, checked);
    // Unchecked while it may hold input: it hears everything released.
    if (hit && hit->slot == kAllSlots && !group_.IsMember(hit->entry.get())) {
      mirror_.MemberLeft(hit->entry);
    }
  });
}

void PanelController::InputTakenAway() {
  Step([this] { direct_.InputTakenAway(); });
}

void PanelController::EndSession() {
  Step([this] {
    if (closed_) return;
    direct_.InputTakenAway();
    // The process may be ended as soon as this returns: the release goes out first.
    DrainWriters(engine_.DevParaList());
  });
}

void PanelController::RunTimed(const std::function<void()>& step) {
  const HookWatchdog::TimePoint began = watchdog_.StepBegan();
  step();
  watchdog_.StepEnded(began);
}

void PanelController::TimeHookCallbacks() {
  for (THook* hook :
       {static_cast<THook*>(direct_.KeyboardHook()), static_cast<THook*>(direct_.MouseHook())}) {
    hook->SetOnPreExecute([this, inner = hook->OnPreExecute()](THook& caught, TMessage& msg) {
      // The measurement ends however the callback does, a throw included.
      struct Timed {
        HookWatchdog& watchdog;
        const HookWatchdog::TimePoint began = watchdog.StepBegan();
        ~Timed() { watchdog.HookCallbackEnded(began); }
      } timed{watchdog_};
      if (inner) inner(caught, msg);
    });
  }
}

void PanelController::tsDirectClick() {
  const bool on = view_.SwitchOn(Switch::Direct);
  if (on) {
    switches_.Set(Switch::Script, false);
    direct_.SwitchOn();  // a hook the system refuses ends the handler here
    watchdog_.Start();
    elevated_.Start();
  } else {
    watchdog_.Stop();
    elevated_.Stop();
    direct_.SwitchOff();
  }
  view_.SetStatusText({});
  view_.SetHintVisible(on);
  // The options can change only while direct control is off.
  for (const CheckBox option : kDirectOptions) view_.SetCheckBoxEnabled(option, !on);
}

void PanelController::cbMouseClick() {
  view_.SetCheckBoxEnabled(CheckBox::Touch, view_.Checked(CheckBox::Mouse));
}

bool PanelController::KeyboardChecked() const {
  return view_.Checked(CheckBox::Keyboard);
}
bool PanelController::MouseChecked() const {
  return view_.Checked(CheckBox::Mouse);
}
bool PanelController::TouchChecked() const {
  return view_.Checked(CheckBox::Touch);
}
bool PanelController::DirectOn() const {
  return view_.SwitchOn(Switch::Direct);
}

void PanelController::SwitchDirectOff() {
  switches_.Set(Switch::Direct, false);
}

void PanelController::SetStatusText(std::string_view text) {
  view_.SetStatusText(text);
}

TScreenSize PanelController::ScreenSize() const {
  return screen_size_();
}

std::optional<ForwardTarget> PanelController::SelectedTarget() const {
  const std::shared_ptr<TDevPara>& device = engine_.CurDevPara();
  if (!device) return std::nullopt;
  return ForwardTarget{std::shared_ptr<void>(device), engine_.CurSub()};
}

void PanelController::SendReport(const ForwardTarget& target,
                                 std::span<const std::uint8_t> report) {
  const auto device = std::static_pointer_cast<TDevPara>(target.device.lock());
  // The lead that left the table gets nothing; the group still does, so that the
  // release that ends forwarding reaches every member.
  mirror_.Send(device, target.slot, report);
}

}  // namespace zek
