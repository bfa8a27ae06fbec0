// set name | passkey | vidpid | steps: the settings dialogs' own checks and texts,
// the dialog answered from the command line and its box printed.
#include <memory>
#include <optional>
#include <ostream>

#include "tools/device_commands.h"
#include "tools/setting_ops.h"
#include "tools/tool_engine.h"
#include "tools/tool_usage.h"
#include "tools/tool_view.h"
#include "tools/zek_tool.h"
#include "ui/settings_dialogs.h"

namespace zek {
namespace {

// One settings command: the word after "set", how many values follow that word, and the
// SettingsDialogs handler that reads those values from the view and shows its boxes.
struct SettingForm {
  std::string_view name;
  std::size_t values;
  void (SettingsDialogs::*action)();
};

// FormOf, FormNamed and SettingValueCount all search this table. "vidpid" and "steps" take two
// values each, so "set vidpid 16 7" has four words in all.
constexpr SettingForm kSettingForms[] = {
    {"name", 1, &SettingsDialogs::ActionSetBleNameExecute},
    {"passkey", 1, &SettingsDialogs::ActionSetBlePassKeyExecute},
    {"vidpid", 2, &SettingsDialogs::ActionSetBleVidPidExecute},
    {"steps", 2, &SettingsDialogs::ActionSetMoveStepExecute},
};

// A port that never opens: a device behind it gets no frame.
class UnopenedPort final : public HidPort {
 public:
  void Open(const std::string&) override {}
  void Close() override {}
  bool IsOpen() const override { return false; }
  bool Read(THIDreport&, std::size_t, std::chrono::milliseconds) override { return false; }
  // Write answers kWriteClosed instead of a byte count, so any write the dialog attempts fails at
  // once.
  std::int32_t Write(const THIDreport&, std::chrono::milliseconds) override { return kWriteClosed; }
  bool GetInputReport(const THIDreport&) override { return false; }
};

// The dialog answered once on a stand-in for the chosen device, which no frame
// reaches: its refusal, when it refuses the values, before the device is touched.
// Its checks look at the values alone, so the stand-in's own values do not matter.
std::optional<ShownBox> Refusal(const THIDdeviceInfo& chosen, const SettingForm& form,
                                std::vector<std::string> values) {
  // The backend lists only the chosen device and opens an UnopenedPort for it. The rehearsal
  // engine therefore finds exactly that one entry, and nothing it sends can leave the process.
  ToolDeviceBackend unopened;
  unopened.makePort = [] { return std::make_shared<UnopenedPort>(); };
  unopened.enumerate = [chosen] { return THIDDeviceList{chosen}; };
  ToolEngine rehearsal(unopened, unopened.enumerate);
  // Start must run before EntryAt(0) so that enumeration has filled the engine's list. If no entry
  // results, there is nothing to answer, and no refusal is reported.
  rehearsal.Start();
  const std::shared_ptr<TDevPara> stand_in = rehearsal.Engine().EntryAt(0);
  if (!stand_in) return std::nullopt;
  // The dialog acts on the engine's current device. The entry is marked admitted without any
  // authentication exchange, since no frame could carry one.
  stand_in->admitted = true;
  rehearsal.Engine().SetCurDevPara(stand_in);
  // The view answers the dialog's prompts from values in order and records each box the dialog
  // asks it to show.
  ToolView view(std::move(values));
  SettingsDialogs dialogs(view, rehearsal.Engine());
  (dialogs.*form.action)();
  // An Information box is the dialog's confirmation, and no box means the dialog took the values
  // silently. Neither is a refusal; any other icon on the first box is returned as the refusal.
  if (view.Boxes().empty() || view.Boxes().front().icon == BoxIcon::Information) {
    return std::nullopt;
  }
  return view.Boxes().front();
}

// Both the setting word and the exact word count must match. For example, "set passkey 42" has
// size 3 = 2 + 1. A known word with the wrong count yields nullptr, and UsageProblem then explains
// the mismatch.
const SettingForm* FormOf(const std::vector<std::string>& c) {
  for (const SettingForm& f : kSettingForms) {
    if (c.size() >= 2 && c[1] == f.name && c.size() == 2 + f.values) return &f;
  }
  return nullptr;
}

// Why c names no setting form.
std::string UsageProblem(const std::vector<std::string>& c) {
  // Each known word goes to ArityProblem with its value names, so "set vidpid 1" produces "set
  // vidpid: missing PID".
  if (c.size() < 2) return "set: missing name, passkey, vidpid or steps";
  if (c[1] == "name") return ArityProblem(c, 2, {"TEXT"});
  if (c[1] == "passkey") return ArityProblem(c, 2, {"N"});
  if (c[1] == "vidpid") return ArityProblem(c, 2, {"VID", "PID"});
  if (c[1] == "steps") return ArityProblem(c, 2, {"MOUSE", "TOUCH"});
  return "set " + c[1] + ": unknown setting (name, passkey, vidpid or steps)";
}

const SettingForm* FormNamed(std::string_view name) {
  for (const SettingForm& f : kSettingForms) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace

// Every form takes at least one value, so 0 cannot be mistaken for a real count.
std::size_t SettingValueCount(std::string_view name) {
  const SettingForm* form = FormNamed(name);
  return form ? form->values : 0;
}

std::optional<ShownBox> RefuseSetting(std::string_view name, std::vector<std::string> values) {
  // The dialog is answered against an empty THIDdeviceInfo. name must be one of the four form
  // names, because FormNamed's result is dereferenced without a check.
  return Refusal(THIDdeviceInfo{}, *FormNamed(name), std::move(values));
}

// Unlike Refusal, this runs on the caller's engine, so accepted values reach its selected device.
// All the boxes are returned for the caller to inspect.
std::vector<ShownBox> ApplySetting(DeviceEngine& engine, std::string_view name,
                                   std::vector<std::string> values) {
  ToolView view(std::move(values));
  SettingsDialogs dialogs(view, engine);
  (dialogs.*FormNamed(name)->action)();
  return view.Boxes();
}

// No device is involved here: the shape of the words is checked first, through RefuseUsage, then
// the dialog's own checks. A refusal is printed as "zek-tool: CAPTION: TEXT" and gives
// kToolBadInput.
int CheckSettingCommand(const DeviceOptions& options, std::ostream& err) {
  const std::vector<std::string>& c = options.command;
  const SettingForm* form = FormOf(c);
  if (form == nullptr) return RefuseUsage(err, UsageProblem(c));
  // The values are the words after "set" and the setting word.
  const std::vector<std::string> values(c.begin() + 2, c.end());
  if (const std::optional<ShownBox> refused = Refusal(THIDdeviceInfo{}, *form, values)) {
    err << "zek-tool: " << refused->caption << ": " << refused->text << '\n';
    return kToolBadInput;
  }
  return kToolOk;
}

int RunSettingCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                      std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& c = options.command;
  const SettingForm* form = FormOf(c);
  if (form == nullptr) return RefuseUsage(err, UsageProblem(c));

  const std::vector<std::string> values(c.begin() + 2, c.end());
  // The dialog's checks run after a device is chosen but before Admit, so a refused value sends no
  // frame, not even the authentication question.
  DeviceSession session(backend, options, err);
  if (const int chosen = session.Choose(); chosen != kToolOk) return chosen;
  if (const std::optional<ShownBox> refused = Refusal(session.Chosen(), *form, values)) {
    return session.Fail(refused->caption + ": " + refused->text, kToolBadInput);
  }
  if (const int admitted = session.Admit(); admitted != kToolOk) return admitted;
  // The dialog starts from the device's own values, which the session awaited.
  const std::vector<ShownBox> boxes = ApplySetting(session.Engine(), form->name, values);
  // With no box, the dialog found nothing to change on the device, and the run still succeeds.
  if (boxes.empty()) {
    out << "ok set " << form->name << " unchanged\n";
    return kToolOk;
  }
  const ShownBox& box = boxes.front();
  // A box that is not Information is reported through the session as bad input, labelled with the
  // device.
  if (box.icon != BoxIcon::Information) {
    return session.Fail(box.caption + ": " + box.text, kToolBadInput);
  }
  // The confirmation is printed only after Confirm returns kToolOk; any other code is returned
  // unchanged and nothing goes to out.
  if (const int confirmed = session.Confirm(); confirmed != kToolOk) return confirmed;
  out << box.caption << ": " << box.text << '\n';
  return kToolOk;
}

}  // namespace zek
