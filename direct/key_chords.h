// The key combinations direct control watches for in the held keys.
#pragma once

#include "emulhid/hid_types.h"

namespace zek {

// A Ctrl (left or right) and a Shift (left or right) are held: the keypad
// drives the host's mouse and the PC keeps its own.
bool HasCtrlShift(const TIntArray& usages);

// Ctrl+Shift with F12 or with the key left of 1: ends direct control.
bool HasStopChord(const TIntArray& usages);

}  // namespace zek
