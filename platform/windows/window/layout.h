// Where every control of the main window sits: positions and sizes at 96 DPI
// relative to the client area of the container, and the edges each control keeps
// its distance to when the container grows.
#pragma once

#include <array>
#include <span>

namespace zek::win {

// Control identifiers. None is IDOK or IDCANCEL: keyboard handling in dialog style
// would turn Enter and Escape into those commands.
enum class ControlId : int {
  Tree = 101,
  StatusBar,
  Pages,
  ScriptPage,
  DirectPage,
  LabelRunScript,
  ScriptSwitch,
  LoopLabel,
  ScriptList,
  DownloadButton,
  OpenButton,
  EraseButton,
  LabelDirect,
  DirectSwitch,
  KeyboardCheck,
  MouseCheck,
  TouchCheck,
  HintPanel,
  MediaGroup,
  MediaButtonFirst = 201,  // Button1; Button14 is MediaButtonFirst + 13
};

inline constexpr int kMediaButtonCount = 14;

constexpr ControlId MediaButtonId(int index) {
  return static_cast<ControlId>(static_cast<int>(ControlId::MediaButtonFirst) + index);
}

enum class Container { Window, ScriptPage, DirectPage };

enum Anchor : unsigned {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorLeftTop = kAnchorLeft | kAnchorTop,
  kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

struct DesignRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct DesignSize {
  int width = 0;
  int height = 0;
};

// Client areas the layout was drawn for.
inline constexpr DesignSize kWindowClientDesign{784, 561};
inline constexpr DesignSize kPageClientDesign{491, 495};
inline constexpr int kStatusBarHeight = 19;
// The page sits inside the tab control this far from its edges (the tabs are on top).
inline constexpr DesignRect kPageInsetInTabs{4, 26, 4, 4};  // left, top, right, bottom

struct ControlPlace {
  ControlId id;
  Container container;
  DesignRect rect;
  unsigned anchors;
  // A label that takes the width of its text, so that no font cuts it off.
  bool fits_text = false;
};

// Every placed control except the status bar (which hugs the bottom edge) and the
// two pages (which fill the tab control).
std::span<const ControlPlace> ControlPlaces();

// The media-key buttons, relative to the group box.
inline constexpr int kMediaButtonWidth = 75;
inline constexpr int kMediaButtonHeight = 25;
struct GridCell {
  int left;
  int top;
};
inline constexpr std::array<GridCell, kMediaButtonCount> kMediaButtonCells = {{
    {24, 32},
    {128, 32},
    {232, 32},
    {336, 32},  // 主页 后退 目录 锁屏
    {24, 71},
    {232, 71},
    {336, 71},  // 搜索 亮度- 亮度+
    {24, 110},
    {128, 110},
    {232, 110},  // 静音 音量- 音量+
    {24, 149},
    {128, 149},
    {232, 149},
    {336, 149}  // 播放/暂停 停止 快退 快进
}};

// A rectangle in device pixels.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

// 96-DPI length to pixels at `dpi`, rounded to nearest.
int ScaleToDpi(int length, int dpi);

// The rectangle of a control in a container that was designed as `design` and now
// measures `actual` pixels at `dpi`: anchored edges keep their scaled distance to
// the container's edges; a control anchored to both opposite edges stretches.
PixelRect PlaceAnchored(const DesignRect& rect, unsigned anchors, DesignSize design,
                        PixelSize actual, int dpi);

// The smallest outer size the resize check allows, in pixels at `dpi`, but never
// larger than `work_area` (the monitor's work area): a scaled minimum taller than a
// small screen would put the caption above it, out of the operator's reach.
PixelSize MinimumOuterSize(int dpi, PixelSize work_area);

// `size`, each side cut to the one of `area` where it is larger.
PixelSize FitWithin(PixelSize size, PixelSize area);

}  // namespace zek::win
