/*
 * Serves the session's device, script and settings methods by fanning each call out to its target
 * devices with ForDevices, waiting for each device's admission and building one JSON result entry
 * per device. Queries send a command through Ask, which watches the report log after a mark for
 * the answer's code and tells gone from timeout. The other methods wrap the admitted device in a
 * LaneLink and run the script or setting operations on it, turning a false result into the link's
 * error code. Scripts and setting values are checked before the fan-out, so a bad call throws
 * ParamError without touching any device.
 */
#include "tools/serve/device_methods.h"

#include <climits>
#include <stdexcept>

#include "core/senders.h"
#include "protocol/messages.h"
#include "script/script_table.h"
#include "tools/script_ops.h"
#include "tools/serve/fan_out.h"
#include "tools/serve/lane_link.h"
#include "tools/setting_ops.h"
#include "ui/script_file_reader.h"

namespace zek::serve {
namespace {

// The device's next message of code after send, or the entry that says why none
// came: unplugged or frames dropped (gone), or nothing within the answer time.
struct Answer {
  std::optional<THIDbuffer> message;
  Json error;
};

Answer Ask(ServeEngine& engine, const DeviceView& view, const std::function<void(TDevPara*)>& send,
           std::uint8_t code) {
  ReportLog& log = engine.Log();
  // The drop count is taken before the send, so any frame dropped during the wait counts as gone.
  const int dropped = log.DroppedFrames(view.path);
  // The mark is also taken before the send, so FindPosted only sees messages posted after it, and
  // an older message with the same code is never taken as the answer.
  const std::uint64_t mark = log.Mark();
  send(view.handle.get());
  std::optional<THIDbuffer> found;
  const auto gone = [&] {
    // Gone is judged only after no answer came: the device is missing, it has a new generation
    // (plugged in again), or frames were dropped.
    const std::optional<DeviceView> now = engine.Find(view.serial);
    return !now || now->generation != view.generation || log.DroppedFrames(view.path) > dropped;
  };
  engine.WaitFor(
      [&] {
        found = log.FindPosted(view.path, code, mark);
        return found.has_value();
      },
      ServeEngine::Clock::now() + engine.Waits().answer);
  // An answer that was found is a success, even if the device went away afterwards.
  if (found) return {found, nullptr};
  return {std::nullopt, ErrorEntry(gone() ? kDeviceGone : kTimeout)};
}

Json StatusJson(const THIDbuffer& message) {
  const TStatusMessage status = DecodeStatus(message);
  std::vector<SlotView> slots;
  // subs is clamped to 0..kSlotCount so that connected, secured and rssi are indexed within range;
  // a negative subs gives an empty slot list.
  for (std::int32_t slot = 0; slot < std::clamp(status.subs, 0, kSlotCount); ++slot) {
    const auto k = static_cast<std::size_t>(slot);
    slots.push_back({slot, status.connected[k], status.secured[k], status.rssi[k]});
  }
  return Json{{"running", status.isRunScript},
              {"loops", status.repeatCount},
              {"slots", SlotListJson(slots)}};
}

Json ConfigJson(const THIDbuffer& message) {
  const TConfigMessage config = DecodeConfig(message);
  return Json{{"auto", config.autoScript},
              {"step_mouse", config.stepMouse},
              {"step_touch", config.stepTouch},
              {"vid", config.vid},
              {"pid", config.pid},
              {"name", config.bleName}};
}

// A question to each device; its answer as the entry's `field`.
void Query(Session& session, const Call& call, const Respond& respond, std::uint8_t code,
           void (*send)(TDevPara*), const char* field, Json (*decode)(const THIDbuffer&)) {
  const Params params(call.params);
  ServeEngine& engine = session.Engine();
  ForDevices(
      session, call, params.Target(), respond,
      [&engine, code, send, field, decode](DeviceLane& lane, const std::shared_ptr<RequestControl>&,
                                           const std::optional<MoveDelta>&) {
        // Each device waits for its own admission; a device that is not admitted gives its error
        // entry instead.
        const Admitted admitted = AwaitAdmitted(engine, lane.Serial());
        if (!admitted.view) return admitted.error;
        const Answer answer = Ask(engine, *admitted.view, send, code);
        if (!answer.message) return answer.error;
        Json entry = OkEntry();
        // For device.status, for example, this gives
        // {"ok":true,"status":{"running":…,"loops":…,"slots":[…]}}.
        entry[field] = decode(*answer.message);
        return entry;
      });
}

// An operation on the device's DeviceLink; fills the entry or says it failed.
using LinkOp = std::function<bool(LaneLink& link, Json& entry)>;

void ForLinks(Session& session, const Call& call, const Params& params, const Respond& respond,
              LinkOp op) {
  ServeEngine& engine = session.Engine();
  ForDevices(session, call, params.Target(), respond,
             [&engine, op = std::move(op)](DeviceLane& lane, const std::shared_ptr<RequestControl>&,
                                           const std::optional<MoveDelta>&) {
               const Admitted admitted = AwaitAdmitted(engine, lane.Serial());
               if (!admitted.view) return admitted.error;
               // A fresh LaneLink is made for each device on each request.
               LaneLink link(engine, *admitted.view);
               Json entry = OkEntry();
               // On failure the entry is replaced as a whole, so any fields op had already set are
               // dropped.
               if (!op(link, entry)) return ErrorEntry(link.ErrorCode());
               return entry;
             });
}

// script.write's script, loaded and checked before any device is touched.
std::shared_ptr<const TScriptTable> CheckedScript(const Params& params) {
  const bool fromPath = params.Has("path");
  // Exactly one of path and text must be given; both or neither is refused on "text".
  if (fromPath == params.Has("text")) throw ParamError{"text", "give either path or text"};
  const char* field = fromPath ? "path" : "text";
  std::vector<std::uint8_t> bytes;
  if (fromPath) {
    try {
      bytes = StdScriptFileReader().ReadShared(params.String("path"));
    } catch (const std::runtime_error&) {
      // When the file came from path, the error names "path".
      throw ParamError{field, "cannot read the file"};
    }
  } else {
    const std::string text = params.String("text");
    // The text's bytes go to the loader unchanged, just as a file's bytes would.
    bytes.assign(text.begin(), text.end());
  }
  std::string messages;
  std::shared_ptr<const TScriptTable> table = LoadCheckedScriptBytes(bytes, messages);
  // The loader's messages, one "CAPTION: TEXT" a line, become the parameter error's text.
  if (!table) throw ParamError{field, messages};
  // The table is held const and shared, so every device's operation uses the one checked copy.
  return table;
}

void ScriptWritten(Json& entry, const THIDbuffer& answer) {
  entry["text"] = ScriptWrittenText(answer);
}

// settings.set's values as the dialog's text fields take them.
std::vector<std::string> SettingValues(const Params& params, const std::string& setting) {
  constexpr std::int32_t kLow = INT32_MIN;
  constexpr std::int32_t kHigh = INT32_MAX;
  // Every number is accepted over the full int32 range and turned into decimal text, as a text
  // field would hold it; for example, vid 1234 becomes "1234". The range rules are left to
  // RefuseSetting.
  const auto text = [&](const char* name) { return std::to_string(params.Int(name, kLow, kHigh)); };
  // The name is passed as given, with no conversion.
  if (setting == "name") return {params.String("value")};
  if (setting == "passkey") return {text("value")};
  if (setting == "vidpid") return {text("vid"), text("pid")};
  if (setting == "steps") return {text("mouse"), text("touch")};
  throw ParamError{"setting", "not \"name\", \"passkey\", \"vidpid\" or \"steps\""};
}

void SetSetting(Session& session, const Call& call, const Respond& respond) {
  const Params params(call.params);
  const std::string setting = params.String("setting");
  const std::vector<std::string> values = SettingValues(params, setting);
  // A refusal stops the whole call before any device is reached, with the box's caption and text
  // as the error.
  if (const std::optional<ShownBox> refused = RefuseSetting(setting, values)) {
    throw ParamError{"setting", refused->caption + ": " + refused->text};
  }
  ServeEngine& engine = session.Engine();
  ForLinks(session, call, params, respond, [&engine, setting, values](LaneLink& link, Json& entry) {
    // The dialog works on the engine's selected device, on the engine's thread.
    const auto boxes = std::make_shared<std::vector<ShownBox>>();
    const std::string serial = link.Serial();
    if (!engine.RunOnEngine(
            [boxes, serial, setting, values](DeviceEngine& e) {
              const std::shared_ptr<TDevPara> device = e.EntryAt(e.IndexOfSerial(serial));
              // When the serial is not found, boxes stays empty and the entry reports unchanged.
              if (!device) return;
              e.SetCurDevPara(device);
              *boxes = ApplySetting(e, setting, values);
            },
            engine.Waits().answer)) {
      // When the engine did not run the setting within the answer time, the link's error code
      // becomes the entry.
      return false;
    }
    // No box means the dialog sent nothing.
    entry["unchanged"] = boxes->empty();
    if (boxes->empty()) return true;
    const ShownBox& box = boxes->front();
    // Only the first box counts; any icon other than Information is thrown with its caption and
    // text instead of being returned as a link error.
    if (box.icon != BoxIcon::Information) throw std::runtime_error(box.caption + ": " + box.text);
    // Sent: a status round trip shows the device took it.
    if (!link.Ask([&link] { CmdQueryStatus(link.Device()); }, kMsgStatus)) return false;
    entry["text"] = box.caption + ": " + box.text;
    return true;
  });
}

}  // namespace

bool CallDeviceMethod(Session& session, const Call& call, const Respond& respond) {
  const std::string& m = call.method;
  if (m == "device.status") {
    Query(session, call, respond, kMsgStatus, CmdQueryStatus, "status", StatusJson);
  } else if (m == "device.config") {
    Query(session, call, respond, kMsgConfig, CmdQueryConfig, "config", ConfigJson);
  } else if (m == "script.write") {
    const Params params(call.params);
    ForLinks(session, call, params, respond,
             [table = CheckedScript(params)](LaneLink& link, Json& entry) {
               // The entry's copy knows the script state of its admission: asked afresh.
               const auto status = link.Ask([&link] { CmdQueryStatus(link.Device()); }, kMsgStatus);
               if (!status) return false;
               // The device's copy gets the state just reported, so WriteScriptTo stops a script
               // only when the device says one is running.
               link.Device()->isRunScript = DecodeStatus(*status).isRunScript;
               const auto answer = WriteScriptTo(link, *table);
               // The text is added only when the device's script-written answer came back.
               if (answer) ScriptWritten(entry, *answer);
               return answer.has_value();
             });
  } else if (m == "script.restore") {
    ForLinks(session, call, Params(call.params), respond, [](LaneLink& link, Json& entry) {
      const auto answer = RestoreScriptOf(link);
      if (answer) ScriptWritten(entry, *answer);
      return answer.has_value();
    });
  } else if (m == "script.run" || m == "script.stop") {
    const bool run = m == "script.run";
    ForLinks(session, call, Params(call.params), respond,
             [run](LaneLink& link, Json&) { return RunScriptOn(link, run); });
  } else if (m == "script.autorun") {
    const Params params(call.params);
    // on is read once, before the fan-out, and every target device uses it.
    const bool on = params.Bool("on");
    ForLinks(session, call, params, respond,
             [on](LaneLink& link, Json&) { return SetAutoRun(link, on); });
  } else if (m == "settings.set") {
    SetSetting(session, call, respond);
  } else if (m == "device.reset") {
    ForLinks(session, call, Params(call.params), respond, [](LaneLink& link, Json&) {
      // The device restarts: only the write is waited for.
      CmdReset(link.Device());
      // Success here only means the reset frame was not dropped.
      return !link.FramesDropped();
    });
  } else {
    // false tells the caller that this file does not serve the method.
    return false;
  }
  return true;
}

}  // namespace zek::serve
