/*
 * Turns each input operation into a series of HID reports: an operation sets state in EmulHid, and
 * the private Send builds that kind's report and hands it to the ReportChannel. Send alone reacts
 * to the channel's answer. On a drop it sends that kind's released report through SendFinal,
 * clears every held state and sets stopped_. On a stop it only sets stopped_. Once stopped_ is
 * set, every later Send returns at once. Gestures pause through the channel between reports, and
 * when a pause says to end they let go through ReleaseAll, which also runs after a stop.
 */
#include "tools/input_ops.h"

#include <algorithm>

#include "direct/released_reports.h"
#include "direct/touch_mapping.h"
#include "tools/us_layout.h"

namespace zek {

// Pixel 0 maps to 0 and pixel extent − 1 to TouchMaxX, and adding half the divisor rounds to the
// nearest unit; 64-bit arithmetic keeps pixel × TouchMaxX from overflowing. For example, with
// extent 3, pixel 1 gives (TouchMaxX + 1) / 2.
std::int32_t PixelToTouch(std::int32_t pixel, std::int32_t extent) {
  const std::int64_t last = extent - 1;
  return static_cast<std::int32_t>((std::int64_t{pixel} * TouchMaxX + last / 2) / last);
}

void InputOps::Send(int kind) {
  if (stopped_) return;
  const ReportBytes report = hid_.BuildReport(kind);
  // Set before the channel answers, so a touch report that was dropped or stopped still makes
  // ReleaseAll lift the contact.
  if (kind == kReportTouch) touchSent_ = true;
  switch (channel_.Send(report.span())) {
    case ReportChannel::Outcome::kSent:
      return;
    case ReportChannel::Outcome::kDropped:
      // Whatever the operation held of that kind is let go in one frame, taken or not.
      stopped_ = dropped_ = true;
      channel_.SendFinal(ReleasedReport(kind, hid_).span());
      // Every kind is cleared, not only the dropped one, so no key, button, media usage or contact
      // is left for a later ReleaseAll to report as held.
      hid_.KeyClear();
      hid_.PointerClear();
      hid_.SetConsumer(0);
      touching_ = false;
      return;
    // No release is sent here, and the state stays as it is; ReleaseAll can still send released
    // reports afterwards.
    case ReportChannel::Outcome::kStop:
      stopped_ = true;
      return;
  }
}

// The key table never reuses its holes: cleared once nothing is held.
void InputOps::ReleaseKeys() {
  hid_.KeyClear();
  Send(kReportKeyboard);
}

// Keys go down one at a time. For usages A B the host sees {A}, {A,B}, {A}, {}, and then one more
// empty report from ReleaseKeys.
void InputOps::Keys(const std::vector<std::int32_t>& usages) {
  for (std::int32_t usage : usages) {
    if (stopped_) return;
    hid_.KeyAdd(usage);
    Send(kReportKeyboard);
  }
  for (auto it = usages.rbegin(); it != usages.rend() && !stopped_; ++it) {
    hid_.KeyRemove(*it);
    Send(kReportKeyboard);
  }
  ReleaseKeys();
}

void InputOps::Type(std::string_view text) {
  for (char c : text) {
    // Checked once per character, so a long text ends between strokes, each of which is already
    // released.
    if (stopped_ || channel_.Cancelled()) return;
    const std::optional<UsKeyStroke> stroke = UsKeyStrokeOf(c);
    if (!stroke) continue;  // the caller refused such text before
    // Shift goes in the same report as the key, and ReleaseKeys drops both in the next report.
    if (stroke->shift) hid_.KeyAdd(kUsageLeftShift);
    hid_.KeyAdd(stroke->usage);
    Send(kReportKeyboard);
    ReleaseKeys();
  }
}

void InputOps::Click(std::int32_t button) {
  hid_.MouseSet(button, 1);
  Send(kReportMouse);
  hid_.MouseSet(button, 0);
  Send(kReportMouse);
}

// A long move is split into reports of at most MouseMaxXY per axis, and an axis that finishes
// first sends 0. For example, dx = 2·MouseMaxXY + 5 goes out as MouseMaxXY, MouseMaxXY, 5.
void InputOps::Move(std::int32_t dx, std::int32_t dy) {
  while ((dx != 0 || dy != 0) && !stopped_) {
    const std::int32_t px = std::clamp(dx, -MouseMaxXY, MouseMaxXY);
    const std::int32_t py = std::clamp(dy, -MouseMaxXY, MouseMaxXY);
    hid_.MouseSet(kUsageX, px);
    hid_.MouseSet(kUsageY, py);
    Send(kReportMouse);
    dx -= px;
    dy -= py;
  }
}

void InputOps::Wheel(std::int32_t n) {
  while (n != 0 && !stopped_) {
    const std::int32_t part = std::clamp(n, -MouseMaxWheel, MouseMaxWheel);
    hid_.MouseSet(kUsageWheel, part);
    Send(kReportMouse);
    n -= part;
  }
}

// A press and then a release, both in the consumer report; usage 0 means nothing is pressed.
void InputOps::Media(std::int32_t usage) {
  hid_.SetConsumer(usage);
  Send(kReportConsumer);
  hid_.SetConsumer(0);
  Send(kReportConsumer);
}

// The touch mode's contact, and the tip switch that its left button holds down
// while the finger is on the screen.
void InputOps::PutContact(TouchPoint point) {
  PutTouchContact(hid_, {point.x, point.y});
  hid_.TouchSet(kUsageTipSwitch, 1);
  touching_ = true;
  // The channel learns the point before the report goes out, so a release from elsewhere during
  // the send lifts the contact at this point.
  channel_.ContactAt(point);
  Send(kReportTouch);
}

void InputOps::TouchDown(TouchPoint point) {
  PutContact(point);
}

void InputOps::TouchMove(TouchPoint point) {
  PutContact(point);
}

// The lift goes straight to the channel, not through Send, so a drop here sends no second released
// report; any outcome other than kSent only stops.
void InputOps::TouchUp() {
  if (!touching_ || stopped_) return;
  const ReportBytes lifted = ReleasedReport(kReportTouch, hid_);
  hid_.PointerClear();
  touching_ = false;
  if (channel_.Send(lifted.span()) != ReportChannel::Outcome::kSent) stopped_ = true;
}

void InputOps::Tap(TouchPoint point, std::chrono::milliseconds hold) {
  TouchDown(point);
  // A zero hold sends down and up back to back. A pause that is cut short lets go through
  // ReleaseAll instead of TouchUp.
  if (!stopped_ && hold.count() > 0 && !channel_.Pause(hold)) {
    ReleaseAll();
    return;
  }
  TouchUp();
}

void InputOps::Swipe(TouchPoint from, TouchPoint to, std::chrono::milliseconds span) {
  // For example, a 300 ms span with 8 ms steps gives 37 steps of 300/37 = 8 ms each. A span
  // shorter than one step gives 1 step that waits the whole span.
  const std::int64_t steps = std::max<std::int64_t>(1, span / kSwipeStepInterval);
  const std::chrono::milliseconds pause = span / steps;
  TouchDown(from);
  for (std::int64_t i = 1; i <= steps && !stopped_; ++i) {
    if (pause.count() > 0 && !channel_.Pause(pause)) {
      ReleaseAll();
      return;
    }
    // Step i lies at from + (to − from)·i/steps, worked out in 64 bits, so the last step lands
    // exactly on `to`.
    TouchMove({static_cast<std::int32_t>(from.x + (std::int64_t{to.x} - from.x) * i / steps),
               static_cast<std::int32_t>(from.y + (std::int64_t{to.y} - from.y) * i / steps)});
  }
  TouchUp();
}

// Sends straight through the channel, ignoring stopped_, and tries every kind even after one
// fails; the result is true only when each send was kSent.
bool InputOps::ReleaseAll() {
  bool all = true;
  std::vector<int> kinds{kReportKeyboard, kReportMouse, kReportConsumer};
  if (touchSent_) kinds.push_back(kReportTouch);
  for (int kind : kinds) {
    const ReportBytes released = ReleasedReport(kind, hid_);
    all = channel_.Send(released.span()) == ReportChannel::Outcome::kSent && all;
  }
  hid_.KeyClear();
  hid_.PointerClear();
  hid_.SetConsumer(0);
  touching_ = false;
  return all;
}

}  // namespace zek
