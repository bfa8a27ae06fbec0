// set name | passkey | vidpid | steps: the settings dialogs' own checks and texts,
// the dialog answered from the command line and its box printed.
#include <ostream>

#include "tools/device_commands.h"
#include "tools/tool_view.h"
#include "tools/zek_tool.h"
#include "ui/settings_dialogs.h"

namespace zek {
namespace {

struct SettingForm {
  std::string_view name;
  std::size_t values;
  void (SettingsDialogs::*action)();
};

constexpr SettingForm kSettingForms[] = {
    {"name", 1, &SettingsDialogs::ActionSetBleNameExecute},
    {"passkey", 1, &SettingsDialogs::ActionSetBlePassKeyExecute},
    {"vidpid", 2, &SettingsDialogs::ActionSetBleVidPidExecute},
    {"steps", 2, &SettingsDialogs::ActionSetMoveStepExecute},
};

}  // namespace

int RunSettingCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                      std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& c = options.command;
  const SettingForm* form = nullptr;
  for (const SettingForm& f : kSettingForms) {
    if (c.size() >= 2 && c[1] == f.name && c.size() == 2 + f.values) form = &f;
  }
  if (form == nullptr) return DeviceUsage(err);

  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  // The dialog starts from the device's own values, which the session awaited.
  ToolView view(std::vector<std::string>(c.begin() + 2, c.end()));
  SettingsDialogs dialogs(view, session.Engine());
  (dialogs.*form->action)();
  if (view.Boxes().empty()) {
    out << "ok set " << form->name << " unchanged\n";
    return kToolOk;
  }
  const ShownBox& box = view.Boxes().front();
  if (box.icon != BoxIcon::Information) {
    return session.Fail(box.caption + ": " + box.text, kToolBadInput);
  }
  if (const int confirmed = session.Confirm(); confirmed != kToolOk) return confirmed;
  out << box.caption << ": " << box.text << '\n';
  return kToolOk;
}

}  // namespace zek
