"""The asyncio client: the same surface as :mod:`zek`, with coroutines.

    async with await zek.aio.connect(simulate=4) as s:
        await s.all().tap(0.5, 0.8)
        async for event in s.events(timeout=1.0): ...
"""

from __future__ import annotations

import asyncio
import collections
import itertools
from typing import Any, AsyncIterator, Awaitable, Deque, Dict, List, Mapping, Optional, Sequence, Tuple, Union

from . import _wire as wire
from ._targets import Inputs, group_target
from ._wire import DeviceInfo, Event, Target
from .errors import DeviceResult, ResponseTimeout, SessionClosed, ZekError
from .session import CLOSE_TIMEOUT_S, DEFAULT_TIMEOUT_S, MAX_QUEUED_EVENTS

Results = List[DeviceResult]
# Larger than any line the session writes (it refuses requests over 1 MiB, and
# answers stay far below that); asyncio's default of 64 KiB is not.
LINE_LIMIT = 4 * 1024 * 1024

__all__ = ["connect", "Session", "Call", "Device", "Group", "Event", "DeviceResult"]


class _Target(Inputs[Awaitable[Results]]):
    def __init__(self, session: "Session", target: Target) -> None:
        super().__init__(target)
        self.session = session

    def _call(self, method: str, params: Dict[str, Any]) -> Awaitable[Results]:
        return self.session._results(method, params)


class Device(_Target):
    def __init__(self, session: "Session", serial: str, info: Optional[DeviceInfo] = None) -> None:
        super().__init__(session, serial)
        self.serial = serial
        self.info = info
        self.name = info.name if info else ""
        self.path = info.path if info else ""
        self.auth = info.auth if info else ""
        self.admitted = info.admitted if info else False
        self.slots: List[Mapping[str, Any]] = list(info.slots) if info else []

    def __repr__(self) -> str:
        return f"Device({self.serial!r}, name={self.name!r}, auth={self.auth!r})"


class Group(_Target):
    def __init__(self, session: "Session", target: Target) -> None:
        super().__init__(session, target)
        self.serials: Optional[List[str]] = None if target == "all" else list(target)

    def __repr__(self) -> str:
        return f"Group({self._target!r})"


class Call:
    """A request sent and not yet answered."""

    def __init__(self, session: "Session", request_id: int, future: "asyncio.Future[Any]") -> None:
        self.session = session
        self.id = request_id
        self._future = future

    def done(self) -> bool:
        return self._future.done()

    async def result(self, timeout: Optional[float] = None) -> Any:
        limit = self.session.timeout if timeout is None else timeout
        return await self.session._wait(self.id, self._future, limit)

    async def results(self, timeout: Optional[float] = None) -> List[DeviceResult]:
        return wire.results_of(await self.result(timeout))

    async def cancel(self) -> None:
        await self.session._send(wire.cancel_line(self.id))


class Session:
    """A running ``zek-tool serve`` driven from one event loop."""

    def __init__(self, process: asyncio.subprocess.Process, timeout: float = DEFAULT_TIMEOUT_S) -> None:
        self.process = process
        self.timeout = timeout
        self.info: Mapping[str, Any] = {}
        self._ids = itertools.count(1)
        self._pending: Dict[int, "asyncio.Future[Any]"] = {}
        self._events: Deque[Event] = collections.deque(maxlen=MAX_QUEUED_EVENTS)
        self._event_ready = asyncio.Event()
        self._ended = False
        self._closing = False
        self._reader = asyncio.get_running_loop().create_task(self._read())

    async def __aenter__(self) -> "Session":
        return self

    async def __aexit__(self, *exc: object) -> None:
        await self.close()

    # --- Requests

    async def call(
        self, method: str, params: Optional[Mapping[str, Any]] = None, timeout: Optional[float] = None
    ) -> Any:
        return await (await self.send(method, params)).result(timeout)

    async def send(self, method: str, params: Optional[Mapping[str, Any]] = None) -> "Call":
        request_id, future = self._register()
        await self._send(wire.request_line(request_id, method, params), request_id)
        return Call(self, request_id, future)

    async def call_batch(
        self, calls: Sequence[Tuple[str, Optional[Mapping[str, Any]]]], timeout: Optional[float] = None
    ) -> List[Union[Any, ZekError]]:
        registered = [self._register() for _ in calls]
        lines = [wire.request_line(rid, m, p).rstrip(b"\n") for (rid, _), (m, p) in zip(registered, calls)]
        await self._send(b"[" + b",".join(lines) + b"]\n", *(rid for rid, _ in registered))
        limit = self.timeout if timeout is None else timeout
        answers = await asyncio.gather(
            *(self._wait(rid, future, limit) for rid, future in registered), return_exceptions=True
        )
        return [a for a in answers]

    async def hello(self) -> Mapping[str, Any]:
        result = await self.call("session.hello")
        self.info = result if isinstance(result, Mapping) else {}
        return self.info

    async def sim_hosts(self, target: Target = "all") -> Dict[str, List[Mapping[str, Any]]]:
        return wire.hosts_by_serial(await self.call("sim.hosts", wire.with_target({}, target, None)))

    async def _results(self, method: str, params: Dict[str, Any]) -> Results:
        return wire.results_of(await self.call(method, params))

    # --- Devices

    async def devices(self) -> List[Device]:
        return [Device(self, info.serial, info) for info in wire.device_infos(await self.call("devices.list"))]

    async def device(self, serial: str) -> Device:
        for found in await self.devices():
            if found.serial == serial:
                return found
        return Device(self, serial)

    def group(self, serials: Sequence[str]) -> Group:
        return Group(self, group_target(serials))

    def all(self) -> Group:
        return Group(self, "all")

    # --- Events

    async def next_event(self, timeout: Optional[float] = None) -> Optional[Event]:
        loop = asyncio.get_running_loop()
        deadline = None if timeout is None else loop.time() + timeout
        while not self._events and not self._ended:
            self._event_ready.clear()
            remaining = None if deadline is None else deadline - loop.time()
            if remaining is not None and remaining <= 0:
                return None
            try:
                await asyncio.wait_for(self._event_ready.wait(), remaining)
            except asyncio.TimeoutError:
                return None
        return self._events.popleft() if self._events else None

    async def events(self, timeout: Optional[float] = None) -> AsyncIterator[Event]:
        loop = asyncio.get_running_loop()
        deadline = None if timeout is None else loop.time() + timeout
        while True:
            remaining = None if deadline is None else max(0.0, deadline - loop.time())
            event = await self.next_event(remaining)
            if event is None:
                return
            yield event

    async def wait_event(self, name: str, serial: Optional[str] = None, timeout: float = DEFAULT_TIMEOUT_S) -> Event:
        async for event in self.events(timeout):
            if event.name == name and (serial is None or event.serial == serial):
                return event
        raise ResponseTimeout(f"no {name} event within {timeout} s")

    # --- Ending

    @property
    def returncode(self) -> Optional[int]:
        return self.process.returncode

    async def close(self, timeout: float = CLOSE_TIMEOUT_S) -> Optional[int]:
        already, self._closing = self._closing, True
        if not already and self.process.returncode is None:
            try:
                await self.call("session.close", timeout=timeout)
            except ZekError:
                pass
        if self.process.stdin and not self.process.stdin.is_closing():
            self.process.stdin.close()
        try:
            await asyncio.wait_for(self.process.wait(), timeout)
        except asyncio.TimeoutError:
            self.process.kill()
            await asyncio.wait_for(self.process.wait(), timeout)
        try:
            await asyncio.wait_for(self._reader, timeout)
        except asyncio.TimeoutError:
            self._reader.cancel()
        return self.process.returncode

    # --- Inside

    def _register(self) -> Tuple[int, "asyncio.Future[Any]"]:
        if self._ended:
            raise SessionClosed("the session has ended")
        request_id = next(self._ids)
        future: "asyncio.Future[Any]" = asyncio.get_running_loop().create_future()
        self._pending[request_id] = future
        return request_id, future

    async def _send(self, line: bytes, *request_ids: int) -> None:
        stdin = self.process.stdin
        try:
            assert stdin is not None
            stdin.write(line)
            await stdin.drain()
        except (OSError, RuntimeError, AssertionError) as cause:
            for rid in request_ids:
                self._pending.pop(rid, None)
            raise SessionClosed("the session's input is closed") from cause

    async def _wait(self, request_id: int, future: "asyncio.Future[Any]", timeout: float) -> Any:
        try:
            return await asyncio.wait_for(asyncio.shield(future), timeout)
        except asyncio.TimeoutError:
            self._pending.pop(request_id, None)
            try:
                await self._send(wire.cancel_line(request_id))
            except SessionClosed:
                pass
            raise ResponseTimeout(f"no answer to request {request_id} within {timeout} s") from None

    async def _read(self) -> None:
        stdout = self.process.stdout
        try:
            assert stdout is not None
            while True:
                line = await stdout.readline()
                if not line:
                    break
                for message in wire.decode_line(line):
                    self._dispatch(message)
        except (OSError, ValueError):
            pass  # the pipe closed under us, or a line beyond LINE_LIMIT: the session is over
        finally:
            self._ended = True
            for future in self._pending.values():
                if not future.done():
                    future.set_exception(SessionClosed("the session ended before answering"))
            self._pending.clear()
            self._event_ready.set()

    def _dispatch(self, message: Mapping[str, Any]) -> None:
        event = wire.event_of(message)
        if event is not None:
            self._events.append(event)
            self._event_ready.set()
            return
        request_id = message.get("id")
        future = self._pending.pop(request_id, None) if isinstance(request_id, int) else None
        if future is None or future.done():
            return
        result, error = wire.outcome(message)
        if error is not None:
            future.set_exception(error)
        else:
            future.set_result(result)


async def connect(
    simulate: Optional[int] = None,
    tool: Optional[wire.ToolSpec] = None,
    args: Sequence[str] = (),
    timeout: float = DEFAULT_TIMEOUT_S,
    stderr: Optional[int] = None,
) -> Session:
    """As :func:`zek.connect`, in the running event loop."""
    cmd = wire.command(wire.find_tool(tool), simulate, args)
    try:
        process = await asyncio.create_subprocess_exec(
            *cmd, stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE, stderr=stderr, limit=LINE_LIMIT
        )
    except OSError as cause:
        raise ZekError(f"cannot start {' '.join(cmd)}: {cause}") from cause
    session = Session(process, timeout)
    try:
        await session.hello()
    except BaseException:
        await session.close()
        raise
    return session
