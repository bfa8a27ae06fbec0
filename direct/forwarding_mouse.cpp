// Mouse forwarding: relative mouse reports, or touch reports in touch mode.
#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/texts.h"
#include "direct/forwarding.h"
#include "direct/input_messages.h"

namespace zek {
namespace {

constexpr std::uint32_t kMessageLowByte = 0xFF;
constexpr std::uint32_t kLowMove = kWmMouseMove & kMessageLowByte;
constexpr std::uint32_t kLowLButtonDown = kWmLButtonDown & kMessageLowByte;
constexpr std::uint32_t kLowLButtonUp = kWmLButtonUp & kMessageLowByte;
constexpr std::uint32_t kLowRButtonDown = kWmRButtonDown & kMessageLowByte;
constexpr std::uint32_t kLowRButtonUp = kWmRButtonUp & kMessageLowByte;
constexpr std::uint32_t kLowMButtonDown = kWmMButtonDown & kMessageLowByte;
constexpr std::uint32_t kLowMButtonUp = kWmMButtonUp & kMessageLowByte;
constexpr std::uint32_t kLowWheel = kWmMouseWheel & kMessageLowByte;

// Event times are milliseconds that wrap around 2^32; the unsigned difference
// stays right across the wrap.
bool ReportDue(std::uint32_t now, std::uint32_t last) {
  return static_cast<std::uint32_t>(now - last) >= kPointerReportInterval;
}

// The wheel delta: the signed high word of mouseData.
std::int16_t WheelDelta(std::uint32_t mouse_data) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(mouse_data >> 16));
}

}  // namespace

void DirectControl::OnMouseEvent(THook& hook, TMessage& msg) {
  const auto* mouse = dynamic_cast<const TLowLevelMouseHook*>(&hook);
  if (mouse == nullptr) return;
  OnMouse(mouse->HookStruct(), mouse->MouseState(), msg);
}

void DirectControl::OnMouse(const TMsLlHookStruct& event, std::uint32_t message, TMessage& msg) {
  if (!FEnv.MouseChecked() || FState.MouseDetached || (message & kWmMouseFirst) == 0) {
    msg.Result = 0;
    if (FState.MouseDetached) {
      // The PC's pointer moves meanwhile: a new reference is needed on return.
      FState.LastSendTime = 0;
      FState.RefX = 0;
      FState.RefY = 0;
    }
    return;
  }
  msg.Result = 1;

  const std::uint32_t t = event.time;
  if (message != kWmMouseMove) {
    FState.RefX = event.pt.x;
    FState.RefY = event.pt.y;
    FState.SumX = 0;
    FState.SumY = 0;
    if (message != kWmMouseWheel) FState.LastSendTime = t;
  }

  const bool touch = FEnv.TouchChecked();
  switch (message & kMessageLowByte) {
    case kLowMove:
      if (FState.LastSendTime == 0) FState.LastSendTime = t;
      if (touch) {
        // The PC's pointer keeps moving: it is what the touch follows.
        msg.Result = 0;
        if (!OnTouchMove(event)) return;
      } else if (!OnRelativeMove(event)) {
        return;
      }
      break;
    case kLowLButtonDown:
      FHid.MouseSet(kUsageButtonLeft, 1);
      FHid.TouchSet(kUsageTipSwitch, 1);
      break;
    case kLowLButtonUp:
      FHid.MouseSet(kUsageButtonLeft, 0);
      FHid.TouchSet(kUsageTipSwitch, 0);
      break;
    case kLowRButtonDown:
      FHid.MouseSet(kUsageButtonRight, 1);
      FHid.TouchSet(kUsageBarrelSwitch, 1);
      break;
    case kLowRButtonUp:
      FHid.MouseSet(kUsageButtonRight, 0);
      FHid.TouchSet(kUsageBarrelSwitch, 0);
      break;
    case kLowMButtonDown:
      FHid.MouseSet(kUsageButtonMiddle, 1);
      FHid.TouchSet(kUsageInvert, 1);
      break;
    case kLowMButtonUp:
      FHid.MouseSet(kUsageButtonMiddle, 0);
      FHid.TouchSet(kUsageInvert, 0);
      break;
    case kLowWheel:
      if (!OnWheel(event)) return;
      break;
    default:
      // X buttons and the horizontal wheel change nothing but still report.
      break;
  }
  // Both tables follow the buttons; only the current mode's report goes out.
  Send(touch ? kReportTouch : kReportMouse);
}

bool DirectControl::OnTouchMove(const TMsLlHookStruct& event) {
  if (!ReportDue(event.time, FState.LastSendTime)) return false;
  FState.LastSendTime = event.time;
  const TTouchPoint point = ScreenToTouch(event.pt.x, event.pt.y);
  PutTouchContact(FHid, point);
  ShowTouchPosition(point);
  return true;
}

bool DirectControl::OnRelativeMove(const TMsLlHookStruct& event) {
  // Until a button or the wheel gives a reference, moves are swallowed unsent.
  if (FState.RefX == 0 && FState.RefY == 0) return false;
  // The PC's pointer stays at the reference while its moves are swallowed, so
  // the distance from it is this one event's movement.
  FState.SumX += event.pt.x - FState.RefX;
  FState.SumY += event.pt.y - FState.RefY;
  if (!ReportDue(event.time, FState.LastSendTime)) return false;
  FState.LastSendTime = event.time;
  FHid.MouseSet(kUsageX, FState.SumX);
  FHid.MouseSet(kUsageY, FState.SumY);
  FState.SumX = 0;
  FState.SumY = 0;
  return true;
}

bool DirectControl::OnWheel(const TMsLlHookStruct& event) {
  // One step per event whatever the delta.
  FState.WheelSum += WheelDelta(event.mouseData) >= 0 ? 1 : -1;
  if (!ReportDue(event.time, FState.LastSendTime)) return false;
  FState.LastSendTime = event.time;
  FHid.MouseSet(kUsageWheel, FState.WheelSum);
  FState.WheelSum = 0;
  return true;
}

void DirectControl::ShowTouchPosition(TTouchPoint point) {
  // "(x:" tx ", y:" ty ")", built without the heap: this runs per report.
  char text[64];
  char* const end = text + sizeof text;
  char* out = text;
  const auto append = [&](std::string_view part) {
    const auto room = static_cast<std::size_t>(end - out);
    out = std::copy_n(part.data(), std::min(part.size(), room), out);
  };
  const auto append_number = [&](std::int32_t value) { out = std::to_chars(out, end, value).ptr; };
  append(texts::kTouchPosPrefix);
  append_number(point.tx);
  append(texts::kTouchPosMiddle);
  append_number(point.ty);
  append(texts::kTouchPosSuffix);
  FEnv.SetStatusText(std::string_view(text, static_cast<std::size_t>(out - text)));
}

}  // namespace zek
