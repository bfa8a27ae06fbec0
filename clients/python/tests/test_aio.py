"""zek.aio: the same surface on asyncio, against the same real session."""

from __future__ import annotations

import asyncio
from typing import List

import pytest
from conftest import ANSWER_TIMEOUT_S, SERIAL_1, SERIAL_2

import zek
import zek.aio


def run(coroutine):  # type: ignore[no-untyped-def]
    return asyncio.run(asyncio.wait_for(coroutine, ANSWER_TIMEOUT_S * 3))


def test_the_asyncio_client_drives_devices_and_sees_their_effect(tool: List[str]) -> None:
    async def scenario() -> None:
        async with await zek.aio.connect(simulate=2, tool=tool, timeout=ANSWER_TIMEOUT_S) as s:
            assert [d.serial for d in await s.devices()] == [SERIAL_1, SERIAL_2]
            results = await s.all().tap(0.5, 0.8, hold_ms=0, slot=0)
            assert [(r.serial, r.ok) for r in results] == [(SERIAL_1, True), (SERIAL_2, True)]
            # Two devices at once: requests for different devices run side by side.
            await asyncio.gather(s.group([SERIAL_1]).type("ab", slot=1), (await s.device(SERIAL_2)).type("ba", slot=1))
            hosts = await s.sim_hosts()
            assert hosts[SERIAL_1][1]["pressed"] == [4, 5]
            assert hosts[SERIAL_2][1]["pressed"] == [5, 4]
            assert hosts[SERIAL_2][0]["touch"]["y"] == 3072
            names = [e.name async for e in s.events(timeout=0.5)]
            assert names.count("device.admitted") == 2
            with pytest.raises(zek.InvalidParams) as raised:
                await s.all().key(4, 300)
            assert raised.value.field == "usages[1]"
            with pytest.raises(zek.DeviceNotFound):
                await s.group(["NOPE"]).click()
        assert s.returncode == 0

    run(scenario())
