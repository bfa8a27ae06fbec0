"""The methods a device and a group of devices share, written once for both
clients: ``R`` is what a call returns (the results, or an awaitable of them)."""

from __future__ import annotations

import os
from typing import Any, Dict, Generic, List, Optional, Sequence, TypeVar, Union

from . import _wire as wire
from ._wire import Slot, Target

R = TypeVar("R")

BUTTONS = ("left", "right", "middle")
TOUCH_ACTIONS = ("down", "move", "up")


class Inputs(Generic[R]):
    """Every input method takes ``slot``: 0, 1, 2 or ``"all"`` (the default:
    all). Numbers go to the session as given: it, not the client, refuses a
    value out of range or not an integer (``InvalidParams`` naming the field)."""

    def __init__(self, target: Target) -> None:
        self._target: Target = target if isinstance(target, str) else list(target)

    def _call(self, method: str, params: Dict[str, Any]) -> R:
        raise NotImplementedError

    def _input(self, method: str, params: Dict[str, Any], slot: Slot) -> R:
        return self._call(method, wire.with_target(params, self._target, slot))

    # --- Touch: positions as fractions of the screen (0 … 1) or touch units (0 … 3840)

    def tap(self, fx: float, fy: float, hold_ms: Optional[int] = None, slot: Slot = None) -> R:
        return self._input("input.tap", wire.tap(wire.fractions(fx, fy), hold_ms), slot)

    def tap_units(self, x: int, y: int, hold_ms: Optional[int] = None, slot: Slot = None) -> R:
        return self._input("input.tap", wire.tap(wire.units(x, y), hold_ms), slot)

    def swipe(
        self, start: Sequence[float], end: Sequence[float], ms: Optional[int] = None, slot: Slot = None
    ) -> R:
        params = wire.swipe(wire.as_position(start), wire.as_position(end), ms)
        return self._input("input.swipe", params, slot)

    def swipe_units(
        self, start: Sequence[int], end: Sequence[int], ms: Optional[int] = None, slot: Slot = None
    ) -> R:
        return self._input("input.swipe", wire.swipe(wire.as_units(start), wire.as_units(end), ms), slot)

    def touch(
        self,
        action: str,
        fx: Optional[float] = None,
        fy: Optional[float] = None,
        *,
        x: Optional[int] = None,
        y: Optional[int] = None,
        slot: Slot = None,
    ) -> R:
        """``touch("down", 0.5, 0.5)``, ``touch("move", x=100, y=200)``, ``touch("up")``."""
        if action not in TOUCH_ACTIONS:
            raise ValueError(f"touch: action is one of {', '.join(TOUCH_ACTIONS)}")
        return self._input("input.touch", wire.touch(action, fx, fy, x, y), slot)

    # --- Keyboard, mouse, media

    def type(self, text: str, slot: Slot = None) -> R:
        return self._input("input.type", {"text": text}, slot)

    def key(self, *usages: Union[int, Sequence[int]], slot: Slot = None) -> R:
        """Presses the usages in order and releases them in reverse."""
        return self._input("input.key", {"usages": wire.usages(usages)}, slot)

    def click(self, button: str = "left", slot: Slot = None) -> R:
        if button not in BUTTONS:
            raise ValueError(f"click: button is one of {', '.join(BUTTONS)}")
        return self._input("input.click", {"button": button}, slot)

    def move(self, dx: int, dy: int, slot: Slot = None) -> R:
        return self._input("input.move", {"dx": dx, "dy": dy}, slot)

    def wheel(self, n: int, slot: Slot = None) -> R:
        return self._input("input.wheel", {"n": n}, slot)

    def media(self, usage: int, slot: Slot = None) -> R:
        return self._input("input.media", {"usage": usage}, slot)

    def release_all(self, slot: Slot = None) -> R:
        return self._input("input.release_all", {}, slot)

    # --- The device's script and settings

    def script_write(
        self, path: Optional[Union[str, "os.PathLike[str]"]] = None, *, text: Optional[str] = None
    ) -> R:
        """Writes a script file (``path``) or the script itself (``text``)."""
        return self._call("script.write", wire.with_target(wire.script_write(path, text), self._target, None))

    def script_run(self) -> R:
        return self._call("script.run", wire.with_target({}, self._target, None))

    def script_stop(self) -> R:
        return self._call("script.stop", wire.with_target({}, self._target, None))

    def script_restore(self) -> R:
        return self._call("script.restore", wire.with_target({}, self._target, None))

    def script_autorun(self, on: bool) -> R:
        return self._call("script.autorun", wire.with_target({"on": bool(on)}, self._target, None))

    def settings_set(self, setting: str, **values: Any) -> R:
        """One setting, with the settings dialogs' checks: ``("name", value=...)``,
        ``("passkey", value=...)``, ``("vidpid", vid=..., pid=...)``,
        ``("steps", mouse=..., touch=...)``."""
        params = dict(values, setting=setting)
        return self._call("settings.set", wire.with_target(params, self._target, None))

    def set_name(self, name: str) -> R:
        return self.settings_set("name", value=name)

    def set_passkey(self, passkey: int) -> R:
        return self.settings_set("passkey", value=passkey)

    def set_vidpid(self, vid: int, pid: int) -> R:
        return self.settings_set("vidpid", vid=vid, pid=pid)

    def set_steps(self, mouse: int, touch: int) -> R:
        return self.settings_set("steps", mouse=mouse, touch=touch)

    def status(self) -> R:
        return self._call("device.status", wire.with_target({}, self._target, None))

    def config(self) -> R:
        return self._call("device.config", wire.with_target({}, self._target, None))

    def reset(self) -> R:
        return self._call("device.reset", wire.with_target({}, self._target, None))


def group_target(serials: Sequence[str]) -> List[str]:
    if isinstance(serials, str):
        raise TypeError("group: a list of serials (use device() for one)")
    members = [str(s) for s in serials]
    if not members:
        raise ValueError("group: at least one serial")
    return members
