// The input operations that zek-tool's commands and the serve session share: one
// key, type, click, move, wheel, media, tap, swipe and touch, each built by the
// panel's EmulHid into its HID input report and handed to a ReportChannel, the
// caller's path to one device. An operation that cannot finish lets go of what
// it holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "emulhid/emul_hid.h"

namespace zek {

// A position on the touch digitizer, 0 … TouchMaxX (TouchMaxY) on each axis.
struct TouchPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const TouchPoint&, const TouchPoint&) = default;
};

// A swipe moves about once per Bluetooth connection interval.
inline constexpr std::chrono::milliseconds kSwipeStepInterval{8};
inline constexpr std::int32_t kDefaultSwipeMs = 300;
inline constexpr std::int32_t kDefaultTapHoldMs = 50;
inline constexpr std::int32_t kMaxGestureMs = 10000;
// The largest move or wheel turn one operation takes; reports carry at most
// MouseMaxXY (MouseMaxWheel) each, so a long one goes in steps.
inline constexpr std::int32_t kMaxMoveTotal = 32767;
inline constexpr std::int32_t kMaxConsumerUsage = 0xFFFF;

// Pixel p of a screen `extent` pixels wide onto the digitizer: pixel 0 and pixel
// extent − 1 are the two edges, rounded to the nearest unit. nullopt-free: the
// caller checks 0 <= p < extent, extent >= 2.
std::int32_t PixelToTouch(std::int32_t pixel, std::int32_t extent);

class ReportChannel {
 public:
  enum class Outcome { kSent, kDropped, kStop };
  virtual ~ReportChannel() = default;
  // Hands one input report (report ID first) to the device. kDropped: the device
  // did not take it (the operation then sends that kind's released report once
  // through SendFinal); kStop: the operation must end now, sending nothing more.
  virtual Outcome Send(std::span<const std::uint8_t> report) = 0;
  // A released report after a drop: whatever happens, nothing follows it.
  virtual void SendFinal(std::span<const std::uint8_t> report) = 0;
  // Waits `span` between the reports of a gesture; false: end the operation.
  virtual bool Pause(std::chrono::milliseconds span) = 0;
  // Asked between the characters of a type: true ends it there, keys released.
  virtual bool Cancelled() { return false; }
  // The contact is about to go down (or move) at point: a release from elsewhere
  // (Ctrl+C) lifts it there.
  virtual void ContactAt(TouchPoint) {}
};

class InputOps {
 public:
  explicit InputOps(ReportChannel& channel) : channel_(channel) {}

  // Presses in order, releases in reverse, then clears the key table.
  void Keys(const std::vector<std::int32_t>& usages);
  // Printable ASCII on a US layout (checked by the caller), a press and a
  // release per character.
  void Type(std::string_view text);
  void Click(std::int32_t button);
  void Move(std::int32_t dx, std::int32_t dy);
  void Wheel(std::int32_t n);
  void Media(std::int32_t usage);
  // Down at point, held, lifted there.
  void Tap(TouchPoint point, std::chrono::milliseconds hold);
  // Down at from, max(1, span / kSwipeStepInterval) even steps to `to`, lifted.
  void Swipe(TouchPoint from, TouchPoint to, std::chrono::milliseconds span);
  void TouchDown(TouchPoint point);
  void TouchMove(TouchPoint point);
  // Lifts the contact where it is; nothing when none is down.
  void TouchUp();
  // Keyboard, mouse and media reports with nothing held, and the contact lifted
  // when a touch report was ever sent; sent even after a stop.
  bool ReleaseAll();

  // A report was dropped or the channel said stop: nothing more is sent.
  bool Stopped() const { return stopped_; }
  bool Dropped() const { return dropped_; }
  bool Touching() const { return touching_; }

 private:
  void Send(int kind);
  void ReleaseKeys();
  void PutContact(TouchPoint point);

  ReportChannel& channel_;
  EmulHid hid_;
  bool stopped_ = false;
  bool dropped_ = false;
  bool touching_ = false;
  bool touchSent_ = false;
};

}  // namespace zek
