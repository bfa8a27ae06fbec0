// A zek-tool serve session: lines in, responses and events out. The reader's
// thread parses each line and hands each call to its method; a method that acts
// on devices queues one job per device (DeviceLane) and the response goes out
// when the last device has answered, from whichever thread that was.
#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "tools/serve/device_lane.h"
#include "tools/serve/serve_engine.h"
#include "tools/serve/wire.h"
#include "tools/simulated_devices.h"
#include "tools/tool_backend.h"

namespace zek::serve {

inline constexpr int kProtocolVersion = 1;
// How long the end of the session lets queued requests run before it cancels them.
inline constexpr std::chrono::milliseconds kEndLimit{30000};

// One line of output at a time, flushed: responses and events never interleave.
class Output {
 public:
  explicit Output(std::ostream& out) : out_(out) {}
  void Line(const Json& value);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

struct SessionOptions {
  ToolWaits waits;
  const SimulatedDevices* simulated = nullptr;  // --simulate: sim.hosts answers
  bool endOnSignals = false;  // InstallEndSignals was called: a signal ends this session
};

// Where one call's response goes (a line, or its place in a batch).
using Respond = std::function<void(Json response)>;

class Session {
 public:
  Session(const ToolDeviceBackend& backend, SessionOptions options, std::ostream& out);
  // End(false) unless ended before.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Start();
  // One line without its LF (the reader has already refused a longer one).
  void HandleLine(std::string_view line);
  // Answers a line longer than kMaxLineBytes.
  void LineTooLong();
  // session.close was asked for.
  bool CloseAsked() const { return closeAsked_; }
  // Lets queued requests finish (cancel: cancels them at once), releases what
  // every device holds, stops the engine. true when every release was written.
  // Idempotent: later calls return the first one's result.
  bool End(bool cancel);

  // For the methods.
  ServeEngine& Engine() { return engine_; }
  const SessionOptions& Options() const { return options_; }
  Output& Out() { return output_; }
  // The lane of a serial, made on first use. Reader's thread only.
  DeviceLane& Lane(const std::string& serial);
  void AskClose() { closeAsked_ = true; }
  // The request's control, known by its id until it has been answered.
  std::shared_ptr<RequestControl> Track(const Json& id);
  void Untrack(const Json& id, const std::shared_ptr<RequestControl>& control);
  void Cancel(const Json& id);

 private:
  void Dispatch(const Call& call, Respond respond);

  SessionOptions options_;
  Output output_;
  ServeEngine engine_;
  std::mutex lanesMutex_;
  std::map<std::string, std::unique_ptr<DeviceLane>> lanes_;
  std::mutex requestsMutex_;
  std::multimap<std::string, std::shared_ptr<RequestControl>> requests_;
  std::atomic<bool> closeAsked_{false};
  std::mutex endMutex_;
  std::optional<bool> ended_;
};

// Handles one call; implemented in methods.cpp.
void CallMethod(Session& session, const Call& call, Respond respond);

// The whole session on in/out: exit 0, or 1 when a release could not be written.
int RunServe(const ToolDeviceBackend& backend, const SessionOptions& options, std::istream& in,
             std::ostream& out, std::ostream& err);

}  // namespace zek::serve
