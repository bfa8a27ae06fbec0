// The device table and everything that changes it: start-up, the status poll,
// hot-plug reconciliation, the shutdown at close, and the application of device
// messages. Every member runs on the UI thread; reader threads reach the engine
// only through the UiDispatcher.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/dev_para.h"
#include "core/device_tree_sink.h"
#include "core/hid_api.h"
#include "core/hid_device_info.h"
#include "core/hid_discovery.h"
#include "core/hid_port.h"
#include "core/hid_thread.h"
#include "core/reconcile_request.h"
#include "core/status_timer.h"
#include "core/ui_dispatcher.h"
#include "protocol/hid_report.h"
#include "zek/auth_text.h"

namespace zek {

class DeviceReportTarget;

// CurSub when the device itself (all its slots) is selected.
inline constexpr std::int32_t kAllSlots = -1;

struct DeviceEngineSeams {
  HidApi hidApi;  // discovery through EnumHidDevices, unless enumerateDevices is set
  DeviceEnumerator enumerateDevices{};     // discovery; empty: HidApiEnumerator(hidApi)
  HidPortFactory makePort;                 // a fresh port for every reader thread
  std::shared_ptr<Clock> clock;            // reader sleeps; SystemClock when null
  ThreadPriorityHook raiseThreadPriority;  // run first by every reader; may be empty
  // Carries reports to the UI thread; readers share it, so it outlives them all.
  std::shared_ptr<UiDispatcher> dispatcher;
  std::array<char, 16> authExpectedText = AuthExpectedText;
};

class DeviceEngine {
 public:
  // tree and timer must outlive the engine. Throws std::invalid_argument without a
  // port factory or a dispatcher.
  DeviceEngine(DeviceEngineSeams seams, DeviceTreeSink& tree, StatusTimer& timer);
  // Stops every reader still running (the device shutdown of the close); reports
  // still queued for this engine are dropped when they reach the UI thread.
  ~DeviceEngine();
  DeviceEngine(const DeviceEngine&) = delete;
  DeviceEngine& operator=(const DeviceEngine&) = delete;

  // The table: index i of both lists is the same device.
  const THIDDeviceList& HIDDeviceList() const { return devices_; }
  const TDevParaList& DevParaList() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry at index, or null outside the table.
  std::shared_ptr<TDevPara> EntryAt(int index) const;
  // The index of an entry, -1 when it is not (or no longer) in the table.
  int IndexOf(const TDevPara* entry) const;
  // The first index whose serial number equals serial exactly, or -1.
  int IndexOfSerial(std::string_view serial) const;

  // The selection: the device every command goes to (null: none) and its slot.
  const std::shared_ptr<TDevPara>& CurDevPara() const { return cur_dev_para_; }
  // entry must be null or in the table; anything else selects nothing.
  void SetCurDevPara(std::shared_ptr<TDevPara> entry);
  std::int32_t CurSub() const { return cur_sub_; }
  void SetCurSub(std::int32_t slot) { cur_sub_ = slot; }

  // Starts, wires and opens a reader for the entry and gives it its defaults.
  // Null: nothing.
  void InitDevPara(TDevPara* entry, THIDdeviceInfo info);

  // The device step of the window's creation: enumerate, one entry with a running
  // reader per device, the first one selected, CurSub -1.
  void FormCreateDeviceStep();
  // Right after it: device nodes, CmdQueryAuth to every device, the selected node,
  // the status timer on. Nothing at all with an empty table.
  void CompleteStartup();
  // The 5-second poll: CmdQueryStatus to admitted devices, CmdQueryAuth to those not
  // yet admitted; switches the timer off when the table is empty.
  void Timer1Timer();
  // The first step of the close: stops every reader, last entry first.
  void FormCloseDeviceStep();
  // The last step of the close.
  void StopStatusTimer();
  // A device-change notification: re-enumerate, drop vanished devices, add new ones
  // (which are asked to authenticate), and bring the tree in line. A device pulled
  // and pushed back in since the last one (its reader finds it gone, or its path
  // changed) is dropped and added anew, at the end of the table.
  void ReconcileDevices();
  // What a reader that found its device gone (a removal notice that never came)
  // asks for, once per burst, on the UI thread: the program's own handling of a
  // device-change notice. Empty (the default): ReconcileDevices.
  void SetDeviceChangeHandler(std::function<void()> handler);

  // What may take a device's MsgScriptWritten before its box is shown (a group's
  // summary gathering its targets' answers): true when taken, and no box. Empty
  // (the default): every answer shows its box.
  using ScriptAnswerHandler = std::function<bool(std::string_view serial, const THIDbuffer& data)>;
  void SetScriptAnswerHandler(ScriptAnswerHandler handler) { script_answer_ = std::move(handler); }

  // The UI-thread side of a report a reader handed over.
  void ApplyDeviceReport(std::string_view serial, const THIDbuffer& data);

 private:
  class ReportTarget;

  // Devices pulled and pushed back in since the last enumeration.
  struct Reseating {
    std::vector<bool> entryLeaves;  // by table index: the entry holds a dead handle
    std::vector<bool> comesBack;    // by index of the enumeration: its new entry
  };

  void StopAllDevices();
  void ReaderFoundDeviceGone();
  Reseating FindReseatedDevices(const THIDDeviceList& present) const;
  bool RemoveVanishedDevices(const THIDDeviceList& present, std::vector<bool> leaves);
  bool AddNewDevices(const THIDDeviceList& present, const std::vector<bool>& comes_back);
  void CompleteTree();
  std::shared_ptr<TDevPara> AppendDevice(THIDdeviceInfo info);

  const DeviceEnumerator enumerate_;
  const HidPortFactory make_port_;
  const std::shared_ptr<Clock> clock_;
  const ThreadPriorityHook raise_priority_;
  const std::shared_ptr<UiDispatcher> dispatcher_;
  const std::array<char, 16> auth_text_;
  DeviceTreeSink& tree_;
  StatusTimer& timer_;
  // Held only here: posted reports reach the engine through weak references to it.
  std::shared_ptr<DeviceReportTarget> report_target_;
  // Held only here and dropped first: a reader's request that reaches the UI thread
  // after the engine is gone finds it expired.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Readers hold it weakly; a burst of requests is one reconciliation.
  std::shared_ptr<ReconcileRequest> device_gone_;
  std::function<void()> device_change_;
  ScriptAnswerHandler script_answer_;

  THIDDeviceList devices_;
  TDevParaList entries_;
  std::shared_ptr<TDevPara> cur_dev_para_;
  std::int32_t cur_sub_ = kAllSlots;
};

}  // namespace zek
