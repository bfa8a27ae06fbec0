"""The script and settings methods, seen in the device's own status and
configuration answers."""

from __future__ import annotations

from typing import Any, Callable, Dict, NamedTuple

import pytest
from conftest import ANSWER_TIMEOUT_S, SERIAL_2

import zek


class Case(NamedTuple):
    name: str
    act: Callable[[zek.Device], Any]
    holds: Callable[[Dict[str, Any], Dict[str, Any]], bool]  # (status, config) afterwards


CASES = [
    # Even simulated devices start with their script running.
    Case("script_stop", lambda d: d.script_stop(), lambda st, cf: st["running"] is False),
    Case("script_run", lambda d: [d.script_stop(), d.script_run()], lambda st, cf: st["running"] is True),
    Case("script_autorun on", lambda d: d.script_autorun(True), lambda st, cf: cf["auto"] is True),
    Case("script_autorun off", lambda d: [d.script_autorun(True), d.script_autorun(False)], lambda st, cf: cf["auto"] is False),
    Case("set_steps", lambda d: d.set_steps(20, 20), lambda st, cf: (cf["step_mouse"], cf["step_touch"]) == (20, 20)),
    Case("set_name", lambda d: d.set_name("rack-01"), lambda st, cf: cf["name"] == "rack-01"),
]


@pytest.mark.parametrize("case", CASES, ids=[c.name for c in CASES])
def test_each_method_shows_in_the_device_answers(session: zek.Session, case: Case) -> None:
    device = session.device(SERIAL_2)
    case.act(device)
    (status,) = device.status()
    (config,) = device.config()
    assert case.holds(status.get("status"), config.get("config")), (status.raw, config.raw)


def test_a_setting_the_device_already_has_sends_nothing(session: zek.Session) -> None:
    device = session.device(SERIAL_2)
    (first,) = device.set_steps(20, 20)
    (again,) = device.set_steps(20, 20)
    assert (first.get("unchanged"), again.get("unchanged")) == (False, True)


def test_a_reset_shows_as_host_changed_and_the_device_takes_input_after(session: zek.Session) -> None:
    device = session.device(SERIAL_2)
    assert [r.ok for r in device.reset()] == [True]
    # A restarted device has no host: slot 2, connected at the start, goes idle,
    # seen in its status messages (polled once a second).
    changed = session.wait_event("host.changed", SERIAL_2, timeout=ANSWER_TIMEOUT_S)
    assert (changed.params["slot"], changed.params["state"]) == (2, "idle")
    assert [r.ok for r in device.key(4, slot=1)] == [True]
    assert session.sim_hosts(SERIAL_2)[SERIAL_2][1]["pressed"] == [4]
