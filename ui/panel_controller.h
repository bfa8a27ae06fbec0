// The main window's behaviour: every event handler of TFormMain, toolkit-free. It
// owns the device engine, the input tables, direct control and the script table,
// draws through a PanelView, and keeps the device tree for the engine.
//
// UI thread only. Device messages reach it through the engine's UI dispatcher,
// which the UI thread drains (also while a modal box or dialog is open).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/device_engine.h"
#include "core/status_timer.h"
#include "direct/forwarding.h"
#include "direct/forwarding_env.h"
#include "direct/hook_container.h"
#include "direct/hook_system.h"
#include "emulhid/emul_hid.h"
#include "ui/device_group.h"
#include "ui/device_tree.h"
#include "ui/elevated_foreground.h"
#include "ui/group_memory.h"
#include "ui/group_mirror.h"
#include "ui/group_script_summary.h"
#include "ui/hook_watchdog.h"
#include "ui/panel_events.h"
#include "ui/panel_view.h"
#include "ui/script_actions.h"
#include "ui/script_file_reader.h"
#include "ui/settings_dialogs.h"
#include "ui/switch_control.h"

namespace zek {

// What the behaviour needs from the platform besides the view and the timer.
struct PanelSeams {
  DeviceEngineSeams engine;  // discovery, ports, reader clock, UI dispatcher
  HookSystem& hooks;         // the low-level hooks of direct control
  ScriptFileReader& files;   // reading the chosen script file
  // The primary screen in pixels (SM_CXSCREEN, SM_CYSCREEN), asked per touch report.
  std::function<TScreenSize()> screenSize;
  // The hook watchdog's monotonic clock; empty: the system's steady clock.
  SteadyNow steadyNow = {};
  // The foreground window's process while direct control is on; null: not watched.
  ForegroundSystem* foreground = nullptr;
  // Where the group is kept between runs; null: it is not kept.
  GroupStore* groupStore = nullptr;
};

class PanelController final : public PanelEvents, private ForwardingEnv {
 public:
  // view and timer must outlive the controller. Throws std::invalid_argument
  // when the engine's seams are incomplete.
  PanelController(PanelView& view, StatusTimer& timer, PanelSeams seams);
  // Frees the hooks (removing them when installed), then stops the readers.
  ~PanelController() override;
  PanelController(const PanelController&) = delete;
  PanelController& operator=(const PanelController&) = delete;

  // PanelEvents. Each is guarded: an escaping error ends the handler and is
  // shown in the "ZEK" error box.
  void FormCreate() override;
  void FormClose() override;
  void TreeMouseDown(MouseButton button, NodeId hit, ScreenPoint at) override;
  void SwitchClicked(Switch which) override;
  void CheckBoxClicked(CheckBox which) override;
  void MediaKeyClicked(int index) override;
  void OpenFileClicked() override;
  void DownloadClicked() override;
  void EraseScriptClicked() override;
  void TimerTick() override;
  void DeviceChange() override;
  void HookWatchdogTick() override;
  void TreeNodeChecked(NodeId node, bool checked) override;
  void GroupCommandChosen(GroupCommand command) override;
  void TreeViewChanged() override;
  std::string TreeNodeTip(NodeId node) override;
  // Every host hears everything released, as when direct control ends.
  void InputTakenAway() override;
  // As InputTakenAway, and waits (bounded) until the writers have written it.
  void EndSession() override;

  // For the platform layer and tests.
  DeviceEngine& Engine() { return engine_; }
  const DeviceEngine& Engine() const { return engine_; }
  DirectControl& Direct() { return direct_; }
  const HookWatchdog& Watchdog() const { return watchdog_; }
  // Runs a UI-thread step that is not an event handler (the device messages the
  // dispatcher queued), timed for the hook watchdog like the handlers.
  void RunTimed(const std::function<void()>& step);
  const EmulHid& Hid() const { return hid_; }
  const TScriptTable& ScriptTable() const { return scripts_.Table(); }
  const DeviceGroup& Group() const { return group_; }
  const GroupScriptSummary& GroupSummary() const { return group_summary_; }
  bool Closed() const { return closed_; }

 private:
  // ForwardingEnv.
  bool KeyboardChecked() const override;
  bool MouseChecked() const override;
  bool TouchChecked() const override;
  bool DirectOn() const override;
  void SwitchDirectOff() override;
  void SetStatusText(std::string_view text) override;
  TScreenSize ScreenSize() const override;
  std::optional<ForwardTarget> SelectedTarget() const override;
  void SendReport(const ForwardTarget& target, std::span<const std::uint8_t> report) override;

  // One UI-thread step: a guarded handler, timed for the hook watchdog.
  template <class Handler>
  void Step(Handler&& handler);
  // The hook callbacks of direct control, timed for the hook watchdog.
  void TimeHookCallbacks();

  // The handlers, unguarded: program changes run them from inside others.
  void ShowInitialControls();
  void tsDirectClick();
  void cbMouseClick();
  void OnSwitchClick(Switch which);
  void tvDeviceMouseDown(MouseButton button, NodeId hit, ScreenPoint at);
  // The operator picked another device in the tree.
  void SelectDevice(const std::shared_ptr<TDevPara>& entry);
  void SelectFirstDevice();
  void RunPopupItem(PopupItem item, bool auto_script_shown_checked);
  void RunGroupCommand(GroupCommand command);

  PanelView& view_;
  SwitchControl switches_;
  DeviceTree tree_;
  DeviceEngine engine_;
  EmulHid hid_;
  // Group control: the checked devices, their script answers, direct control mirrored.
  SteadyNow group_now_;
  DeviceGroup group_;
  GroupMemory group_memory_;
  GroupScriptSummary group_summary_;
  GroupMirror mirror_;
  ScriptActions scripts_;
  SettingsDialogs settings_;
  std::function<TScreenSize()> screen_size_;
  DirectControl direct_;
  HookWatchdog watchdog_;
  ElevatedForegroundHint elevated_;
  // Declared last, so freed first: the hooks' callbacks refer to direct_.
  TComponentOwner owner_;
  bool closed_ = false;
};

}  // namespace zek
