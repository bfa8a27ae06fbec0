/*
 * Carries each input line to its method and the response back out. HandleLine parses the line with
 * ParseLine, Dispatch runs each call through CallMethod and turns a thrown error into an error
 * response, and the Respond callback writes through Output, whose lock keeps every line whole.
 * Requests with an id are tracked by their dumped JSON text so that Cancel can flag them. End runs
 * a release job last on each DeviceLane, stops and drops the lanes, then stops the engine.
 */
#include "tools/serve/session.h"

#include <exception>
#include <ostream>

#include "tools/held_input.h"
#include "tools/serve/params.h"

namespace zek::serve {
namespace {

// A batch's responses, in the order of its calls, written as one line once the
// last has come.
struct BatchReplies {
  // Guards responses and left, since answers arrive from whichever threads finish the calls.
  std::mutex mutex;
  std::vector<Json> responses;
  // Responses still to come; the answer that brings it to zero writes the whole array.
  std::size_t left = 0;
};

// Keyed by JSON text, so the number 1 dumps as 1 and the string "1" as "\"1\"": they are different
// ids.
std::string IdKey(const Json& id) {
  return Dump(id);
}

}  // namespace

void Output::Line(const Json& value) {
  const std::string line = Dump(value);
  std::lock_guard lock(mutex_);
  out_ << line << '\n';
  out_.flush();
}

Session::Session(const ToolDeviceBackend& backend, SessionOptions options, std::ostream& out)
    : options_(options),
      output_(out),
      engine_(backend, options.waits, [this](std::string_view method, Json params) {
        // Events share the responses' Output, so a notification never splits a response line.
        output_.Line(Notification(method, std::move(params)));
      }) {}

Session::~Session() {
  End(false);
}

void Session::Start() {
  engine_.Start();
}

DeviceLane& Session::Lane(const std::string& serial) {
  std::lock_guard lock(lanesMutex_);
  // operator[] makes an empty pointer for a new serial, which is filled once; the lane then lives
  // until End clears the map.
  std::unique_ptr<DeviceLane>& lane = lanes_[serial];
  if (!lane) lane = std::make_unique<DeviceLane>(engine_, serial);
  return *lane;
}

std::shared_ptr<RequestControl> Session::Track(const Json& id) {
  auto control = std::make_shared<RequestControl>();
  // A null id gets a control that Cancel can never reach.
  if (id.is_null()) return control;
  std::lock_guard lock(requestsMutex_);
  // Duplicate ids are all kept under one key; Untrack removes only the matching control, and
  // Cancel flags every one.
  requests_.emplace(IdKey(id), control);
  return control;
}

void Session::Untrack(const Json& id, const std::shared_ptr<RequestControl>& control) {
  if (id.is_null()) return;
  std::lock_guard lock(requestsMutex_);
  auto [first, last] = requests_.equal_range(IdKey(id));
  for (auto it = first; it != last; ++it) {
    if (it->second == control) {
      requests_.erase(it);
      return;
    }
  }
}

void Session::Cancel(const Json& id) {
  std::lock_guard lock(requestsMutex_);
  auto [first, last] = requests_.equal_range(IdKey(id));
  for (auto it = first; it != last; ++it) it->second->cancelled = true;
}

void Session::Dispatch(const Call& call, Respond respond) {
  try {
    CallMethod(*this, call, respond);
  } catch (const ParamError& error) {
    respond(ErrorResponse(call.id, kInvalidParams,
                          Json{{"field", error.field}, {"reason", error.reason}}));
  } catch (const std::exception& e) {
    respond(ErrorResponse(call.id, kInternalError, Json{{"reason", e.what()}}));
  }
}

void Session::HandleLine(std::string_view line) {
  ParsedLine parsed = ParseLine(line);
  if (!parsed.batch) {
    Entry& entry = parsed.entries.front();
    // No call: a parse or request error, answered even though it has no id.
    if (!entry.call) {
      output_.Line(entry.response);
      return;
    }
    const bool silent = entry.call->notification;
    Dispatch(*entry.call, [this, silent](Json response) {
      if (!silent) output_.Line(response);
    });
    return;
  }
  auto replies = std::make_shared<BatchReplies>();
  std::vector<std::size_t> places;
  for (const Entry& entry : parsed.entries) {
    // Notifications get SIZE_MAX; everything else, invalid entries included, takes the next place.
    // For [call, notification, invalid]: places 0, SIZE_MAX, 1, left 2.
    places.push_back(entry.call && entry.call->notification ? SIZE_MAX : replies->left++);
  }
  replies->responses.resize(replies->left);
  // Only notifications: the batch gets no response line at all.
  if (replies->left == 0) {
    for (const Entry& entry : parsed.entries) Dispatch(*entry.call, [](Json) {});
    return;
  }
  const auto answer = [this, replies](std::size_t place, Json response) {
    std::lock_guard lock(replies->mutex);
    replies->responses[place] = std::move(response);
    if (--replies->left == 0) output_.Line(Json(replies->responses));
  };
  for (std::size_t i = 0; i < parsed.entries.size(); ++i) {
    const Entry& entry = parsed.entries[i];
    const std::size_t place = places[i];
    if (!entry.call) {
      // An invalid entry fills its place at once; the array still waits for the calls.
      answer(place, entry.response);
    } else if (place == SIZE_MAX) {
      Dispatch(*entry.call, [](Json) {});
    } else {
      Dispatch(*entry.call, [answer, place](Json response) { answer(place, std::move(response)); });
    }
  }
}

void Session::LineTooLong() {
  // The id is null because the line was never parsed.
  output_.Line(ErrorResponse(
      nullptr, kInvalidRequest,
      Json{{"reason", "line longer than " + std::to_string(kMaxLineBytes) + " bytes"}}));
}

bool Session::End(bool cancel) {
  std::lock_guard end_lock(endMutex_);
  // Later or concurrent calls, serialized by endMutex_, get the first result without releasing
  // again.
  if (ended_) return *ended_;
  if (cancel) {
    std::lock_guard lock(requestsMutex_);
    // Flagged before the release jobs are queued, so the queued requests stop early.
    for (auto& [id, control] : requests_) control->cancelled = true;
  }
  bool released = true;
  {
    std::lock_guard lock(lanesMutex_);
    for (auto& [serial, lane] : lanes_) {
      DeviceLane* l = lane.get();
      // Shared: a release still running past the limit writes into it later.
      const auto ok = std::make_shared<std::atomic<bool>>(false);
      // After what is queued: a swipe that was running ends with its contact lifted.
      const bool ran = l->Queue().RunLast([l, ok] { *ok = l->ReleaseAll(); },
                                          cancel ? kReleaseLimit : kEndLimit);
      // False if any lane's release missed its limit or reported failure.
      released = released && ran && *ok;
      l->Queue().Stop(std::chrono::milliseconds(0));
    }
    // Their copies of the entries hold the readers' ports, which the engine's
    // close waits to see freed.
    lanes_.clear();
  }
  // Stopped only after the lanes are gone.
  engine_.Stop();
  ended_ = released;
  return released;
}

}  // namespace zek::serve
