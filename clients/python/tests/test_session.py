"""The session: greeting, devices, events, requests side by side, ending."""

from __future__ import annotations

import threading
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
    results = session.device(SERIAL_1).script_write(text="keydown 0x04\r\nkeyup 0x04\r\ndelay 100\r\n")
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


def test_threads_share_one_session_and_each_gets_its_own_answers(session: zek.Session) -> None:
    rounds = 40
    failures: List[BaseException] = []

    def drive(serial: str, usage: int) -> None:
        try:
            for _ in range(rounds):
                results = session.device(serial).key(usage, slot=0)
                assert [(r.serial, r.ok) for r in results] == [(serial, True)]
        except BaseException as error:  # reported by the test's own thread below
            failures.append(error)

    threads = [threading.Thread(target=drive, args=args) for args in [(SERIAL_1, 4), (SERIAL_2, 5)]]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(ANSWER_TIMEOUT_S)
    assert not any(thread.is_alive() for thread in threads)
    assert failures == []
    assert host(session, SERIAL_1, 0)["pressed"] == [4] * rounds
    assert host(session, SERIAL_2, 0)["pressed"] == [5] * rounds


# Holds a device for this long, whatever the CPU: a swipe's steps are paced by
# the clock, so a request queued behind it waits at least this long.
BLOCKER_MS = 2000
QUEUE_BOUND = 256


def block(session: zek.Session, serial: str) -> zek.Call:
    swipe = {"from": {"x": 0, "y": 0}, "to": {"x": 100, "y": 100}, "ms": BLOCKER_MS}
    return session.send("input.swipe", dict(swipe, target=serial, slot=0))


def test_cancelling_a_queued_request_fails_it_for_that_device_alone(session: zek.Session) -> None:
    blocker = block(session, SERIAL_1)
    queued = session.send("input.key", {"usages": [4], "target": [SERIAL_1, SERIAL_2], "slot": 1})
    queued.cancel()
    with pytest.raises(zek.Cancelled) as raised:
        queued.results(ANSWER_TIMEOUT_S)
    by_serial = {r.serial: r for r in raised.value.results}
    assert list(by_serial) == [SERIAL_1, SERIAL_2]
    assert (by_serial[SERIAL_1].ok, by_serial[SERIAL_1].code) == (False, zek.Cancelled.code)
    assert raised.value.failed[0].serial == SERIAL_1
    blocker.results(ANSWER_TIMEOUT_S)
    # Device 1 never got the cancelled key.
    assert host(session, SERIAL_1, 1)["reports"]["keyboard"] == 0


def test_a_full_queue_answers_busy_with_a_retry_time_and_queues_nothing_of_it(session: zek.Session) -> None:
    blocker = block(session, SERIAL_2)
    extra = 50
    keys = [("input.key", {"usages": [4], "target": SERIAL_2, "slot": 1}) for _ in range(QUEUE_BOUND + extra)]
    answers = session.call_batch(keys, timeout=ANSWER_TIMEOUT_S)
    busy = [a for a in answers if isinstance(a, zek.Busy)]
    other_errors = [a for a in answers if isinstance(a, zek.ZekError) and not isinstance(a, zek.Busy)]
    assert other_errors == []
    # The swipe holds one place or none; the queue takes no more than its bound.
    assert extra <= len(busy) <= extra + 1
    assert busy[0].retry_after_ms is not None and busy[0].retry_after_ms >= 1
    blocker.results(ANSWER_TIMEOUT_S)
    # Each accepted key reached the host once; the refused ones never did.
    pressed = host(session, SERIAL_2, 1)["pressed"]
    assert len(pressed) == len(answers) - len(busy)


def test_close_ends_the_process_with_exit_code_0_and_later_calls_fail(tool: List[str]) -> None:
    s = zek.connect(simulate=1, tool=tool, timeout=ANSWER_TIMEOUT_S)
    s.device(SERIAL_1).touch("down", 0.5, 0.5)
    assert s.close() == 0
    with pytest.raises(zek.SessionClosed):
        s.devices()


def test_a_tool_that_is_not_there_is_a_clear_error(tmp_path) -> None:
    with pytest.raises(zek.ZekError, match="cannot start"):
        zek.connect(simulate=1, tool=tmp_path / "no-such-tool")
