/*
 * Turns one request into one job per target device and a single combined response. ResolveTarget
 * fills the serial list either from every admitted device, after the admission wait, or from the
 * named serials, and it gives an error response for an unknown serial. ForDevices then checks
 * every lane's queue for room before posting anything, so one busy lane refuses the whole request.
 * Each posted job shares a Gather, and the job that finishes last untracks the request and sends
 * all entries in target order.
 */
#include "tools/serve/fan_out.h"

#include <algorithm>
#include <mutex>

namespace zek::serve {
namespace {

// Shared by the jobs of one request. results is indexed by target position and left counts the
// jobs not yet done. The mutex guards both because jobs finish on their own lanes' threads.
struct Gather {
  std::mutex mutex;
  std::vector<Json> results;
  std::size_t left = 0;
};

}  // namespace

std::optional<Json> ResolveTarget(Session& session, const Call& call, const TargetSpec& target,
                                  std::vector<std::string>& serials) {
  ServeEngine& engine = session.Engine();
  if (target.all) {
    // The wait's outcome is ignored: whatever devices are admitted by the deadline are taken.
    static_cast<void>(engine.AwaitDecided(ServeEngine::Clock::now() + engine.Waits().admission));
    for (const DeviceView& view : engine.Devices()) {
      if (view.auth != AuthState::kAdmitted) continue;
      // A serial already in the list is skipped, so no device gets two jobs.
      if (std::find(serials.begin(), serials.end(), view.serial) == serials.end()) {
        serials.push_back(view.serial);
      }
    }
    return std::nullopt;
  }
  // Every named serial is checked before serials is assigned, so on an error the list is left as
  // it was.
  for (const std::string& serial : target.serials) {
    if (!engine.Find(serial)) {
      return ErrorResponse(call.id, kDeviceNotFound, Json{{"serial", serial}});
    }
  }
  serials = target.serials;
  return std::nullopt;
}

void ForDevices(Session& session, const Call& call, const TargetSpec& target,
                const Respond& respond, DeviceRun run, std::optional<MoveDelta> move) {
  std::vector<std::string> serials;
  if (const std::optional<Json> error = ResolveTarget(session, call, target, serials)) {
    respond(*error);
    return;
  }
  std::vector<DeviceLane*> lanes;
  for (const std::string& serial : serials) {
    DeviceLane& lane = session.Lane(serial);
    // Admitted whole or refused: only this thread queues, so room seen here stays.
    if (!lane.Queue().HasRoom()) {
      respond(
          ErrorResponse(call.id, kBusy,
                        Json{{"serial", serial}, {"retry_after_ms", lane.Queue().RetryAfterMs()}}));
      return;
    }
    lanes.push_back(&lane);
  }
  // With no device to run on, an empty results array is answered at once and the request is never
  // tracked.
  if (lanes.empty()) {
    respond(ResultResponse(call.id, Json{{"results", Json::array()}}));
    return;
  }
  const auto gather = std::make_shared<Gather>();
  gather->results.resize(lanes.size());
  gather->left = lanes.size();
  const std::shared_ptr<RequestControl> control = session.Track(call.id);
  // One copy of run is shared by every job rather than copied per lane.
  const auto shared_run = std::make_shared<DeviceRun>(std::move(run));
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    DeviceLane* lane = lanes[i];
    DeviceJob job;
    job.control = control;
    job.move = move;
    // The lane hands in the move it will apply, so run sees merged rather than this job's own
    // move.
    job.run = [lane, control, shared_run](const std::optional<MoveDelta>& merged) {
      return (*shared_run)(*lane, control, merged);
    };
    // session is captured by reference, so it must outlive every job posted here.
    job.done = [&session, gather, i, id = call.id, control, respond,
                serial = lane->Serial()](Json entry) {
      Json result{{"serial", serial}};
      // The entry's keys are copied over the serial, so an entry carrying its own "serial" key
      // would replace it.
      for (auto& [key, value] : entry.items()) result[key] = value;
      {
        std::lock_guard lock(gather->mutex);
        gather->results[i] = std::move(result);
        // Only the job that brings left to zero goes on. After that no job writes results, so
        // reading them outside the lock is consistent.
        if (--gather->left != 0) return;
      }
      session.Untrack(id, control);
      respond(ResultResponse(id, Json{{"results", gather->results}}));
    };
    lane->Queue().Post(std::move(job));
  }
}

}  // namespace zek::serve
