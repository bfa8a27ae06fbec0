#include "platform/windows/window/layout.h"

#include <algorithm>

#include "ui/panel_events.h"

namespace zek::win {
namespace {

constexpr unsigned kLeftTopBottom = kAnchorLeft | kAnchorTop | kAnchorBottom;
constexpr unsigned kRightBottom = kAnchorRight | kAnchorBottom;
constexpr unsigned kLeftBottom = kAnchorLeft | kAnchorBottom;
constexpr unsigned kLeftRightBottom = kAnchorLeft | kAnchorRight | kAnchorBottom;

// In tab order within each container.
constexpr ControlPlace kPlaces[] = {
    {ControlId::Tree, Container::Window, {8, 8, 265, 524}, kLeftTopBottom},
    {ControlId::Pages, Container::Window, {279, 8, 499, 525}, kAnchorAll},

    {ControlId::LabelRunScript, Container::ScriptPage, {22, 17, 56, 20}, kAnchorLeftTop, true},
    {ControlId::ScriptSwitch, Container::ScriptPage, {95, 17, 73, 20}, kAnchorLeftTop},
    {ControlId::LoopLabel, Container::ScriptPage, {184, 21, 122, 15}, kAnchorLeftTop},
    {ControlId::ScriptList, Container::ScriptPage, {6, 56, 477, 389}, kAnchorAll},
    {ControlId::DownloadButton, Container::ScriptPage, {173, 459, 143, 25}, kRightBottom},
    {ControlId::OpenButton, Container::ScriptPage, {6, 459, 143, 25}, kLeftBottom},
    {ControlId::EraseButton, Container::ScriptPage, {340, 459, 143, 25}, kRightBottom},

    {ControlId::LabelDirect, Container::DirectPage, {23, 17, 56, 20}, kAnchorLeftTop, true},
    {ControlId::DirectSwitch, Container::DirectPage, {96, 17, 73, 20}, kAnchorLeftTop},
    {ControlId::KeyboardCheck, Container::DirectPage, {23, 53, 49, 17}, kAnchorLeftTop},
    {ControlId::MouseCheck, Container::DirectPage, {94, 53, 49, 17}, kAnchorLeftTop},
    {ControlId::TouchCheck, Container::DirectPage, {165, 53, 90, 17}, kAnchorLeftTop},
    {ControlId::HintPanel, Container::DirectPage, {15, 428, 459, 49}, kLeftRightBottom},
    {ControlId::MediaGroup, Container::DirectPage, {23, 96, 441, 209}, kAnchorLeftTop},
};

struct Span {
  int start;
  int length;
};

// One axis of PlaceAnchored.
Span PlaceOnAxis(int start, int length, int design_extent, int actual_extent, bool near, bool far,
                 int dpi) {
  const int far_gap = ScaleToDpi(design_extent - start - length, dpi);
  if (near && far) {
    const int begin = ScaleToDpi(start, dpi);
    return {begin, actual_extent - far_gap - begin};
  }
  const int scaled_length = ScaleToDpi(length, dpi);
  if (far) return {actual_extent - far_gap - scaled_length, scaled_length};
  return {ScaleToDpi(start, dpi), scaled_length};
}

}  // namespace

std::span<const ControlPlace> ControlPlaces() {
  return kPlaces;
}

int ScaleToDpi(int length, int dpi) {
  constexpr int kDesignDpi = 96;
  const long long scaled = static_cast<long long>(length) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kDesignDpi / 2) / kDesignDpi
                                      : -((-scaled + kDesignDpi / 2) / kDesignDpi));
}

PixelRect PlaceAnchored(const DesignRect& rect, unsigned anchors, DesignSize design,
                        PixelSize actual, int dpi) {
  const Span x = PlaceOnAxis(rect.left, rect.width, design.width, actual.width,
                             anchors & kAnchorLeft, anchors & kAnchorRight, dpi);
  const Span y = PlaceOnAxis(rect.top, rect.height, design.height, actual.height,
                             anchors & kAnchorTop, anchors & kAnchorBottom, dpi);
  return {x.start, y.start, x.length, y.length};
}

PixelSize FitWithin(PixelSize size, PixelSize area) {
  return {std::min(size.width, area.width), std::min(size.height, area.height)};
}

PixelSize MinimumOuterSize(int dpi, PixelSize work_area) {
  const OuterSize minimum = FormCanResize({});
  return FitWithin({ScaleToDpi(minimum.width, dpi), ScaleToDpi(minimum.height, dpi)}, work_area);
}

}  // namespace zek::win
