"""Each input method, through the wire, seen on the simulated device's virtual
hosts: one table row per method."""

from __future__ import annotations

from typing import Any, Callable, Dict, NamedTuple

import pytest
from conftest import SERIAL_1, SERIAL_2, host

import zek

Host = Dict[str, Any]


class Case(NamedTuple):
    name: str
    act: Callable[[zek.Device], Any]  # on device 1, slot 1
    holds: Callable[[Host], bool]  # the host on slot 1 afterwards


def touch_at(x: int, y: int, contact: bool) -> Callable[[Host], bool]:
    return lambda h: (h["touch"]["x"], h["touch"]["y"], h["touch"]["contact"]) == (x, y, contact)


CASES = [
    # Presses in order, releases in reverse; modifiers are bits, not usages.
    Case("key", lambda d: d.key(0xE1, 0x04, slot=1), lambda h: h["pressed"] == [4] and h["keys"] == [] and h["modifiers"] == 0),
    Case("key as a list", lambda d: d.key([0x05, 0x06], slot=1), lambda h: h["pressed"] == [5, 6] and h["keys"] == []),
    # h, i and ! (shift + 1): usages 11, 12, 30.
    Case("type", lambda d: d.type("hi!", slot=1), lambda h: h["pressed"] == [11, 12, 30] and h["keys"] == []),
    Case("click", lambda d: d.click("right", slot=1), lambda h: h["buttons"] == 0 and h["reports"]["mouse"] >= 2),
    Case("move", lambda d: d.move(300, -20, slot=1), lambda h: (h["x"], h["y"]) == (300, -20)),
    Case("wheel", lambda d: d.wheel(-3, slot=1), lambda h: h["wheel"] == -3),
    Case("media", lambda d: d.media(0xE9, slot=1), lambda h: h["media_pressed"] == [0xE9] and h["media"] == 0),
    # Fractions map to round(f * 3840).
    Case("tap", lambda d: d.tap(0.5, 0.25, hold_ms=0, slot=1), touch_at(1920, 960, False)),
    Case("tap_units", lambda d: d.tap_units(100, 3840, hold_ms=0, slot=1), touch_at(100, 3840, False)),
    Case("swipe", lambda d: d.swipe((0.5, 0.8), (0.25, 0.2), ms=40, slot=1), touch_at(960, 768, False)),
    Case("swipe_units", lambda d: d.swipe_units((10, 20), (3000, 40), ms=16, slot=1), touch_at(3000, 40, False)),
    Case("touch down", lambda d: d.touch("down", x=100, y=200, slot=1), touch_at(100, 200, True)),
    Case(
        "touch down, move, up",
        lambda d: [d.touch("down", 0.1, 0.1, slot=1), d.touch("move", x=700, y=800, slot=1), d.touch("up", slot=1)],
        touch_at(700, 800, False),
    ),
    Case(
        "release_all",
        lambda d: [d.touch("down", x=5, y=6, slot=1), d.release_all(slot=1)],
        lambda h: h["touch"]["contact"] is False and h["keys"] == [] and h["buttons"] == 0,
    ),
]


@pytest.mark.parametrize("case", CASES, ids=[c.name for c in CASES])
def test_each_method_reaches_the_chosen_slot_of_the_chosen_device_alone(session: zek.Session, case: Case) -> None:
    before = session.sim_hosts()
    case.act(session.device(SERIAL_1))
    after = session.sim_hosts()
    assert case.holds(next(h for h in after[SERIAL_1] if h["slot"] == 1)), after[SERIAL_1][1]
    # Nothing reached the other slots, nor the other device.
    for serial, slot in [(SERIAL_1, 0), (SERIAL_1, 2), (SERIAL_2, 0), (SERIAL_2, 1), (SERIAL_2, 2)]:
        assert after[serial][slot]["reports"] == before[serial][slot]["reports"], (serial, slot)


def test_a_tap_is_one_touch_report_down_and_one_up(session: zek.Session) -> None:
    session.device(SERIAL_2).tap(0.5, 0.5, hold_ms=0, slot=0)
    touched = host(session, SERIAL_2, 0)
    assert touched["reports"]["touch"] == 2
    assert touched["touch"]["contact"] is False


def test_a_swipe_moves_in_even_steps_of_about_8_ms(session: zek.Session) -> None:
    session.device(SERIAL_2).swipe_units((0, 0), (800, 800), ms=80, slot=0)
    swiped = host(session, SERIAL_2, 0)
    # Down, max(1, 80 / 8) = 10 steps to the end, up.
    assert swiped["reports"]["touch"] >= 10
    assert (swiped["touch"]["x"], swiped["touch"]["y"], swiped["touch"]["contact"]) == (800, 800, False)


@pytest.mark.parametrize(
    "target",
    [lambda s: s.all(), lambda s: s.group([SERIAL_1, SERIAL_2]), lambda s: s.group([SERIAL_2, SERIAL_1])],
    ids=["all", "group", "group in another order"],
)
def test_a_group_answers_one_result_per_device_and_reaches_each(session: zek.Session, target: Any) -> None:
    group = target(session)
    results = group.type("ab", slot=2)
    expected = [SERIAL_1, SERIAL_2] if group.serials in (None, [SERIAL_1, SERIAL_2]) else [SERIAL_2, SERIAL_1]
    assert [(r.serial, r.ok) for r in results] == [(serial, True) for serial in expected]
    for serial in (SERIAL_1, SERIAL_2):
        assert host(session, serial, 2)["pressed"] == [4, 5]
    results = group.tap(0.5, 0.8, hold_ms=0)  # every slot by default
    for serial in (SERIAL_1, SERIAL_2):
        for slot in (0, 1, 2):
            assert host(session, serial, slot)["touch"]["y"] == 3072
