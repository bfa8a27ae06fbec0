// Input reports (CmdHidData frames) waiting for a device's writer, last state wins:
// for each slot and report kind at most two wait, the oldest not yet written and
// the newest. A newer report replaces the newest and goes to the back, so the queue
// is bounded by the number of (slot, kind) pairs, the final state always goes out,
// and a press posted right before its release is not reduced to the release. A
// replaced relative mouse report hands its movement and wheel on to the one that
// replaces it, as far as the fields' range allows.
#pragma once

#include <cstddef>
#include <vector>

#include "protocol/frame.h"

namespace zek {

// Reports of one slot and kind that may wait at once.
inline constexpr std::size_t kPendingPerInputKind = 2;

// A CmdHidData frame: one input report to a slot or to every slot.
bool IsInputReportFrame(const TFrame& frame);

class PendingInput {
 public:
  void Add(const TFrame& frame);
  bool Empty() const { return frames_.empty(); }
  std::size_t Size() const { return frames_.size(); }
  // The oldest waiting report; only when not Empty.
  TFrame TakeFront();
  void Clear() { frames_.clear(); }

 private:
  std::vector<TFrame> frames_;  // in the order they go out
};

}  // namespace zek
