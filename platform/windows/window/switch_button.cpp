#include "platform/windows/window/switch_button.h"

#include <algorithm>

#include "platform/windows/window/layout.h"

namespace zek::win {
namespace {

constexpr int kTrackWidth = 44;  // at 96 DPI; the rest of the control stays empty
constexpr int kTrackInset = 2;   // room for the focus rectangle
constexpr int kThumbInset = 3;

}  // namespace

void DrawSwitch(const DRAWITEMSTRUCT& item, bool on, int dpi) {
  HDC dc = item.hDC;
  const RECT& bounds = item.rcItem;
  FillRect(dc, &bounds, GetSysColorBrush(COLOR_BTNFACE));

  const int track_inset = ScaleToDpi(kTrackInset, dpi);
  RECT track = bounds;
  InflateRect(&track, -track_inset, -track_inset);
  track.right = std::min<LONG>(track.right, track.left + ScaleToDpi(kTrackWidth, dpi));
  const int height = track.bottom - track.top;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;

  HPEN frame = CreatePen(PS_SOLID, std::max(1, ScaleToDpi(1, dpi)),
                         GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
  // Not COLOR_WINDOW: some colour schemes (Wine's among them) make the off thumb's
  // COLOR_ACTIVEBORDER white too.
  HBRUSH fill = GetSysColorBrush(COLOR_BTNFACE);
  HGDIOBJ old_pen = SelectObject(dc, frame);
  HGDIOBJ old_brush = SelectObject(dc, fill);
  RoundRect(dc, track.left, track.top, track.right, track.bottom, height, height);

  const int inset = ScaleToDpi(kThumbInset, dpi);
  const int thumb = height - 2 * inset;
  const int thumb_left = on ? track.right - inset - thumb : track.left + inset;
  SelectObject(dc, GetStockObject(NULL_PEN));
  const int thumb_colour = !enabled ? COLOR_BTNSHADOW : on ? COLOR_HIGHLIGHT : COLOR_ACTIVEBORDER;
  SelectObject(dc, GetSysColorBrush(thumb_colour));
  Ellipse(dc, thumb_left, track.top + inset, thumb_left + thumb + 1, track.top + inset + thumb + 1);

  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(frame);

  if (item.itemState & ODS_FOCUS) {
    RECT focus = track;
    InflateRect(&focus, track_inset, track_inset);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace zek::win
