#include "direct/forwarding.h"

namespace zek {

void DirectControl::RenewHooks(bool lossSuspected) {
  // Before the fresh hooks go in: the release of a key held now may already have
  // gone to the PC, and the next event would carry the key along as held.
  if (lossSuspected) ForgetLostInput();
  bool found_gone = false;
  for (THook* hook : {static_cast<THook*>(FKeyboardHook), static_cast<THook*>(FMouseHook)}) {
    // A refused install keeps the old hook; the next turn of the watchdog tries again.
    if (hook != nullptr && hook->Reinstall() == THookReinstall::FoundGone) found_gone = true;
  }
  // No callback ran since the fresh hooks went in (this is the UI thread), so
  // letting go now is as early as before them.
  if (found_gone && !lossSuspected) ForgetLostInput();
}

void DirectControl::InputTakenAway() {
  ForgetLostInput();
  FPhysical.Clear();
}

void DirectControl::ForgetLostInput() {
  ClearInputState();
  // The Ctrl and Shift that detached the mouse are forgotten with the rest.
  FState.MouseDetached = false;
}

}  // namespace zek
