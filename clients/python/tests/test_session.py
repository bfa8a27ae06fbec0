"""The session: greeting, devices, events, requests side by side, ending."""

from __future__ import annotations

from typing import List

import pytest
from conftest import ANSWER_TIMEOUT_S, SERIAL_1, SERIAL_2, host

import zek


def test_hello_names_the_wire_and_every_admitted_device(session: zek.Session) -> None:
    info = session.info
    assert info["protocol"] == 1
    assert info["simulated"] == 2
    assert [(d["serial"], d["auth"]) for d in info["devices"]] == [(SERIAL_1, "admitted"), (SERIAL_2, "admitted")]


def test_devices_are_objects_with_name_auth_and_slot_states(session: zek.Session) -> None:
    devices = session.devices()
    assert [d.serial for d in devices] == [SERIAL_1, SERIAL_2]
    first, second = devices
    assert (first.name, first.admitted, first.auth) == ("ZEK-SIM-01", True, "admitted")
    # Odd simulated devices start with slot 0 connected, even ones with slot 2.
    assert [s["state"] for s in first.slots] == ["connected", "connecting", "idle"]
    assert [s["state"] for s in second.slots] == ["idle", "idle", "connected"]
    assert session.device(SERIAL_2).name == "ZEK-SIM-02"


def test_the_start_is_seen_as_events_for_each_device(session: zek.Session) -> None:
    seen = [(e.name, e.serial) for e in session.events(timeout=0.5)]
    for serial in (SERIAL_1, SERIAL_2):
        assert ("device.added", serial) in seen
        assert ("device.admitted", serial) in seen
        assert seen.index(("device.added", serial)) < seen.index(("device.admitted", serial))


def test_a_script_write_answers_with_the_device_text_and_an_event(session: zek.Session) -> None:
    results = session.device(SERIAL_1).script_write(text="Delay 100\r\n")
    assert [(r.serial, r.ok) for r in results] == [(SERIAL_1, True)]
    assert results[0].get("text")
    event = session.wait_event("script.written", SERIAL_1, timeout=ANSWER_TIMEOUT_S)
    assert event.params["text"] == results[0].get("text")


def test_status_and_config_come_per_device(session: zek.Session) -> None:
    status = session.all().status()
    assert [r.serial for r in status] == [SERIAL_1, SERIAL_2]
    assert status[1].get("status")["running"] is True  # even devices start running their script
    config = session.device(SERIAL_1).config()
    assert config[0].get("config")["name"] == "ZEK-SIM-01"


def test_a_batch_answers_each_request_in_the_order_given(session: zek.Session) -> None:
    answers = session.call_batch(
        [
            ("input.wheel", {"n": 1, "target": SERIAL_1, "slot": 0}),
            ("input.wheel", {"n": 1.5}),
            ("input.wheel", {"n": 2, "target": SERIAL_1, "slot": 0}),
        ]
    )
    assert not isinstance(answers[0], zek.ZekError)
    assert isinstance(answers[1], zek.InvalidParams) and answers[1].field == "n"
    assert not isinstance(answers[2], zek.ZekError)
    assert host(session, SERIAL_1, 0)["wheel"] == 3


def test_requests_sent_ahead_are_each_answered(session: zek.Session) -> None:
    calls = [session.send("input.move", {"dx": 1, "dy": -1, "target": SERIAL_1, "slot": 0}) for _ in range(200)]
    for call in calls:
        call.results(ANSWER_TIMEOUT_S)
    moved = host(session, SERIAL_1, 0)
    assert (moved["x"], moved["y"]) == (200, -200)


def test_cancelling_a_queued_request_fails_it_for_that_device_alone(session: zek.Session) -> None:
    long_text = "x" * 4096  # keeps device 1 busy while the next request waits behind it
    first = session.send("input.type", {"text": long_text, "target": SERIAL_1, "slot": 0})
    queued = session.send("input.type", {"text": "q", "target": [SERIAL_1, SERIAL_2], "slot": 0})
    queued.cancel()
    first.cancel()
    with pytest.raises(zek.Cancelled) as raised:
        queued.results(ANSWER_TIMEOUT_S)
    by_serial = {r.serial: r for r in raised.value.results}
    assert list(by_serial) == [SERIAL_1, SERIAL_2]
    assert (by_serial[SERIAL_1].ok, by_serial[SERIAL_1].code) == (False, zek.Cancelled.code)
    assert raised.value.failed[0].serial == SERIAL_1
    # The cancelled type stopped at a character boundary with every key released.
    with pytest.raises(zek.Cancelled):
        first.results(ANSWER_TIMEOUT_S)
    assert host(session, SERIAL_1, 0)["keys"] == []


def test_a_full_queue_answers_busy_with_a_retry_time(session: zek.Session) -> None:
    # One batch line: the session queues all of it before the device drains much.
    calls = [("input.type", {"text": "y" * 64, "target": SERIAL_2, "slot": 2}) for _ in range(300)]
    registered = [session.send(m, p) for m, p in calls[:1]]  # keeps the device busy from the start
    answers = session.call_batch(calls, timeout=ANSWER_TIMEOUT_S * 3)
    busy = [a for a in answers if isinstance(a, zek.Busy)]
    assert busy, "300 requests at once should overflow a queue of 256"
    assert busy[0].retry_after_ms is not None and busy[0].retry_after_ms >= 1
    assert all(not isinstance(a, zek.ZekError) or isinstance(a, zek.Busy) for a in answers)
    registered[0].results(ANSWER_TIMEOUT_S)


def test_close_ends_the_process_with_exit_code_0_and_later_calls_fail(tool: List[str]) -> None:
    s = zek.connect(simulate=1, tool=tool, timeout=ANSWER_TIMEOUT_S)
    s.device(SERIAL_1).touch("down", 0.5, 0.5)
    assert s.close() == 0
    with pytest.raises(zek.SessionClosed):
        s.devices()


def test_a_tool_that_is_not_there_is_a_clear_error(tmp_path) -> None:
    with pytest.raises(zek.ZekError, match="cannot start"):
        zek.connect(simulate=1, tool=tmp_path / "no-such-tool")
