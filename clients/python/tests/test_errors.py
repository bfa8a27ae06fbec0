"""Errors: each code becomes its own exception class, with the field and reason
of bad parameters, and the session goes on after every one."""

from __future__ import annotations

from typing import Any, Callable, NamedTuple, Optional, Type

import pytest
from conftest import SERIAL_1, SERIAL_2

import zek
from zek.errors import parse_results, raise_for_results


class Bad(NamedTuple):
    name: str
    call: Callable[[zek.Session], Any]
    error: Type[zek.ZekError]
    field: Optional[str]


BAD = [
    Bad("usage out of range", lambda s: s.device(SERIAL_1).key(4, 300), zek.InvalidParams, "usages[1]"),
    Bad("not an integer", lambda s: s.device(SERIAL_1).wheel(1.5), zek.InvalidParams, "n"),
    Bad("fraction above 1", lambda s: s.device(SERIAL_1).tap(1.5, 0.5), zek.InvalidParams, "fx"),
    Bad("units above 3840", lambda s: s.device(SERIAL_1).tap_units(0, 3841), zek.InvalidParams, "y"),
    Bad("swipe end out of range", lambda s: s.all().swipe((0, 0), (0.5, -0.1)), zek.InvalidParams, "to.fy"),
    Bad("a text that cannot be typed", lambda s: s.all().type("é"), zek.InvalidParams, "text"),
    Bad("a script that fails its check", lambda s: s.all().script_write(text="Jump 1\r\n"), zek.InvalidParams, "text"),
    Bad("a step the settings dialog refuses", lambda s: s.all().set_steps(12, 7), zek.InvalidParams, "setting"),
    Bad("slot 3", lambda s: s.all().key(4, slot=3), zek.InvalidParams, "slot"),
    Bad("unknown serial", lambda s: s.device("NOPE").key(4), zek.DeviceNotFound, None),
    Bad("unknown serial in a group", lambda s: s.group([SERIAL_1, "NOPE"]).key(4), zek.DeviceNotFound, None),
    Bad("unknown method", lambda s: s.call("input.jump"), zek.MethodNotFound, None),
]


@pytest.mark.parametrize("bad", BAD, ids=[b.name for b in BAD])
def test_a_bad_request_raises_its_class_and_sends_nothing(shared_session: zek.Session, bad: Bad) -> None:
    session = shared_session
    before = session.sim_hosts()
    with pytest.raises(bad.error) as raised:
        bad.call(session)
    assert raised.value.code == bad.error.code
    if bad.field is not None:
        assert raised.value.field == bad.field
        assert raised.value.reason
    assert session.sim_hosts() == before
    # The session goes on.
    assert [r.ok for r in session.device(SERIAL_2).key(4)] == [True]


def test_every_code_of_the_reference_has_its_class() -> None:
    codes = {
        -32700: zek.ParseError,
        -32600: zek.InvalidRequest,
        -32601: zek.MethodNotFound,
        -32602: zek.InvalidParams,
        -32603: zek.InternalError,
        -32800: zek.Cancelled,
        -32001: zek.DeviceNotFound,
        -32002: zek.DeviceRefused,
        -32003: zek.DeviceSilent,
        -32004: zek.DeviceGone,
        -32005: zek.Timeout,
        -32006: zek.Busy,
    }
    for code, cls in codes.items():
        assert zek.errors.error_class(code) is cls
        assert issubclass(cls, zek.ZekError)
    assert len(set(codes.values())) == len(codes)


# A partial failure is a result, not an error response: the client raises the
# class of the first failed device's code, carrying every device's result.
PARTIAL = [
    ([{"serial": "A", "ok": True}, {"serial": "B", "ok": True}], None, []),
    (
        [{"serial": "A", "ok": True}, {"serial": "B", "ok": False, "error": {"code": -32004, "message": "device gone"}}],
        zek.DeviceGone,
        ["B"],
    ),
    (
        [
            {"serial": "A", "ok": False, "error": {"code": -32003, "message": "device silent"}},
            {"serial": "B", "ok": False, "error": {"code": -32002, "message": "device refused"}},
        ],
        zek.DeviceSilent,
        ["A", "B"],
    ),
    ([{"serial": "A", "ok": False, "error": {"code": -39999, "message": "new"}}], zek.ZekError, ["A"]),
]


@pytest.mark.parametrize("entries, error, failed", PARTIAL)
def test_a_partial_failure_raises_with_every_device_result(entries: Any, error: Any, failed: Any) -> None:
    results = parse_results(entries)
    if error is None:
        raise_for_results(results)
        return
    with pytest.raises(error) as raised:
        raise_for_results(results)
    assert type(raised.value) is error
    assert [r.serial for r in raised.value.results] == [e["serial"] for e in entries]
    assert [r.serial for r in raised.value.failed] == failed
