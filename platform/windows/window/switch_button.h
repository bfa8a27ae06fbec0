// The look of an on/off switch. The switch is an owner-drawn push button: the
// button class gives it focus, click and Space handling, and the window flips its
// state on every click.
#pragma once

#include <windows.h>

namespace zek::win {

// Button style of a switch; BS_NOTIFY so that the second click of a double click
// arrives as BN_DOUBLECLICKED instead of being lost.
inline constexpr DWORD kSwitchStyle = BS_OWNERDRAW | BS_NOTIFY;

// Draws the switch for WM_DRAWITEM: a rounded track framed in COLOR_WINDOWFRAME and
// filled with COLOR_BTNFACE, and a thumb at the left in COLOR_ACTIVEBORDER (off) or
// at the right in COLOR_HIGHLIGHT (on); COLOR_BTNSHADOW while disabled.
void DrawSwitch(const DRAWITEMSTRUCT& item, bool on, int dpi);

}  // namespace zek::win
