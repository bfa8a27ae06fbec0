"""The synchronous client: one ``zek-tool serve`` process, requests from any
thread, a reader thread that hands each answer to the caller waiting on its id
and keeps the events in order until they are asked for."""

from __future__ import annotations

import collections
import itertools
import subprocess
import threading
import time
from typing import IO, Any, Deque, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from . import _wire as wire
from ._targets import Inputs, group_target
from ._wire import DeviceInfo, Event, Target
from .errors import DeviceResult, ResponseTimeout, SessionClosed, ZekError

Results = List[DeviceResult]

# A request with no answer in this time is cancelled and raises ResponseTimeout;
# long swipes and texts may need a larger value (connect(timeout=...)).
DEFAULT_TIMEOUT_S = 60.0
# At close: the session releases every device's input before it exits.
CLOSE_TIMEOUT_S = 10.0
# Events nobody takes are kept up to this many; the oldest go first.
MAX_QUEUED_EVENTS = 10000


class _Pending:
    __slots__ = ("done", "result", "error")

    def __init__(self) -> None:
        self.done = threading.Event()
        self.result: Any = None
        self.error: Optional[ZekError] = None


class _Target(Inputs[Results]):
    def __init__(self, session: "Session", target: Target) -> None:
        super().__init__(target)
        self.session = session

    def _call(self, method: str, params: Dict[str, Any]) -> Results:
        return wire.results_of(self.session.call(method, params))


class Device(_Target):
    """One device; ``serial``, ``name``, ``path``, ``auth``, ``admitted`` and
    ``slots`` are as ``devices.list`` showed them when the object was made."""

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
    """Several devices (or ``"all"``): one request, one result per device."""

    def __init__(self, session: "Session", target: Target) -> None:
        super().__init__(session, target)
        self.serials: Optional[List[str]] = None if target == "all" else list(target)

    def __repr__(self) -> str:
        return f"Group({self._target!r})"


class Call:
    """A request sent and not yet answered."""

    def __init__(self, session: "Session", request_id: int, pending: _Pending) -> None:
        self.session = session
        self.id = request_id
        self._pending = pending

    def done(self) -> bool:
        return self._pending.done.is_set()

    def result(self, timeout: Optional[float] = None) -> Any:
        """The result, waiting up to ``timeout`` seconds (the session's
        default when ``None``); raises the answer's error class."""
        limit = self.session.timeout if timeout is None else timeout
        return self.session._wait(self.id, self._pending, limit)

    def results(self, timeout: Optional[float] = None) -> List[DeviceResult]:
        """The per-device results of an input method; raises when any failed."""
        return wire.results_of(self.result(timeout))

    def cancel(self) -> None:
        """Asks the session to end the request (``$/cancelRequest``); its answer
        still comes, with the cancelled devices' entries failed."""
        self.session._send(wire.cancel_line(self.id))


class Session:
    """A running ``zek-tool serve``. Use :func:`connect` to start one."""

    def __init__(self, process: "subprocess.Popen[bytes]", timeout: float = DEFAULT_TIMEOUT_S) -> None:
        self.process = process
        self.timeout = timeout
        self.info: Mapping[str, Any] = {}
        self._ids = itertools.count(1)
        self._write_lock = threading.Lock()
        self._lock = threading.Condition()
        self._pending: Dict[int, _Pending] = {}
        self._events: Deque[Event] = collections.deque(maxlen=MAX_QUEUED_EVENTS)
        self._ended = False
        self._closing = False
        self._reader = threading.Thread(target=self._read, name="zek-session-reader", daemon=True)
        self._reader.start()

    # --- Context manager

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    # --- Requests

    def call(self, method: str, params: Optional[Mapping[str, Any]] = None, timeout: Optional[float] = None) -> Any:
        """Sends one request and returns its result; raises the error class of
        its error code."""
        return self.send(method, params).result(timeout)

    def send(self, method: str, params: Optional[Mapping[str, Any]] = None) -> "Call":
        """Sends one request without waiting for its answer (requests for
        different devices then run side by side)."""
        request_id, pending = self._register()
        self._send(wire.request_line(request_id, method, params), request_id)
        return Call(self, request_id, pending)

    def call_batch(
        self, calls: Sequence[Tuple[str, Optional[Mapping[str, Any]]]], timeout: Optional[float] = None
    ) -> List[Union[Any, ZekError]]:
        """Sends the requests as one batch line; returns each result, or the
        exception of each failed request, in the order given."""
        registered = [self._register() for _ in calls]
        lines = [wire.request_line(rid, m, p).rstrip(b"\n") for (rid, _), (m, p) in zip(registered, calls)]
        self._send(b"[" + b",".join(lines) + b"]\n", *(rid for rid, _ in registered))
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        answers: List[Union[Any, ZekError]] = []
        for rid, pending in registered:
            try:
                answers.append(self._wait(rid, pending, max(0.0, deadline - time.monotonic())))
            except ZekError as error:
                answers.append(error)
        return answers

    def hello(self) -> Mapping[str, Any]:
        result = self.call("session.hello")
        self.info = result if isinstance(result, Mapping) else {}
        return self.info

    def sim_hosts(self, target: Target = "all") -> Dict[str, List[Mapping[str, Any]]]:
        """What each simulated device's virtual hosts hold (``--simulate``
        only): serial -> one entry per slot."""
        return wire.hosts_by_serial(self.call("sim.hosts", wire.with_target({}, target, None)))

    # --- Devices

    def devices(self) -> List[Device]:
        return [Device(self, info.serial, info) for info in wire.device_infos(self.call("devices.list"))]

    def device(self, serial: str) -> Device:
        for found in self.devices():
            if found.serial == serial:
                return found
        return Device(self, serial)

    def group(self, serials: Sequence[str]) -> Group:
        return Group(self, group_target(serials))

    def all(self) -> Group:
        return Group(self, "all")

    # --- Events

    def next_event(self, timeout: Optional[float] = None) -> Optional[Event]:
        """The oldest event not yet taken, waiting up to ``timeout`` seconds
        (``None``: until the session ends); ``None`` when none came."""
        deadline = None if timeout is None else time.monotonic() + timeout
        with self._lock:
            while not self._events and not self._ended:
                remaining = None if deadline is None else deadline - time.monotonic()
                if remaining is not None and remaining <= 0:
                    return None
                self._lock.wait(remaining)
            return self._events.popleft() if self._events else None

    def events(self, timeout: Optional[float] = None) -> Iterator[Event]:
        """Every event that arrives within ``timeout`` seconds from now (those
        already waiting first); ``None``: until the session ends."""
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            remaining = None if deadline is None else max(0.0, deadline - time.monotonic())
            event = self.next_event(remaining)
            if event is None:
                return
            yield event

    def wait_event(self, name: str, serial: Optional[str] = None, timeout: float = DEFAULT_TIMEOUT_S) -> Event:
        """The next event with this name (and serial); the events before it are
        dropped. Raises ResponseTimeout when none comes in time."""
        for event in self.events(timeout):
            if event.name == name and (serial is None or event.serial == serial):
                return event
        raise ResponseTimeout(f"no {name} event within {timeout} s")

    # --- Ending

    @property
    def returncode(self) -> Optional[int]:
        return self.process.poll()

    def close(self, timeout: float = CLOSE_TIMEOUT_S) -> Optional[int]:
        """Ends the session (every device's input is released first) and
        returns the process's exit code; kills it if it does not end in time."""
        with self._lock:
            already = self._closing
            self._closing = True
        if not already and self.process.poll() is None:
            try:
                self.call("session.close", timeout=timeout)
            except ZekError:
                pass
        try:
            if self.process.stdin:
                with self._write_lock:
                    self.process.stdin.close()
        except OSError:
            pass  # the process is gone: its end of the pipe already closed
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout)
        self._reader.join(timeout)
        if self.process.stdout:
            self.process.stdout.close()
        return self.process.returncode

    # --- Inside

    def _register(self) -> Tuple[int, _Pending]:
        pending = _Pending()
        with self._lock:
            if self._ended:
                raise SessionClosed("the session has ended")
            request_id = next(self._ids)
            self._pending[request_id] = pending
        return request_id, pending

    def _send(self, line: bytes, *request_ids: int) -> None:
        stdin = self.process.stdin
        try:
            assert stdin is not None
            with self._write_lock:
                stdin.write(line)
                stdin.flush()
        except (OSError, ValueError) as cause:
            with self._lock:
                for rid in request_ids:
                    self._pending.pop(rid, None)
            raise SessionClosed("the session's input is closed") from cause

    def _wait(self, request_id: int, pending: _Pending, timeout: float) -> Any:
        if not pending.done.wait(timeout):
            with self._lock:
                self._pending.pop(request_id, None)
            try:
                self._send(wire.cancel_line(request_id))
            except SessionClosed:
                pass
            raise ResponseTimeout(f"no answer to request {request_id} within {timeout} s")
        if pending.error is not None:
            raise pending.error
        return pending.result

    def _read(self) -> None:
        stdout: Optional[IO[bytes]] = self.process.stdout
        try:
            assert stdout is not None
            for line in stdout:
                for message in wire.decode_line(line):
                    self._dispatch(message)
        except (OSError, ValueError):
            pass  # the pipe closed under us: the session is over either way
        finally:
            with self._lock:
                self._ended = True
                pending = list(self._pending.values())
                self._pending.clear()
                self._lock.notify_all()
            for waiting in pending:
                waiting.error = SessionClosed("the session ended before answering")
                waiting.done.set()

    def _dispatch(self, message: Mapping[str, Any]) -> None:
        event = wire.event_of(message)
        if event is not None:
            with self._lock:
                self._events.append(event)
                self._lock.notify_all()
            return
        request_id = message.get("id")
        with self._lock:
            pending = self._pending.pop(request_id, None) if isinstance(request_id, int) else None
        if pending is None:
            return  # cancelled by a client timeout, or an answer to no request of ours
        pending.result, pending.error = wire.outcome(message)
        pending.done.set()


def connect(
    simulate: Optional[int] = None,
    tool: Optional[wire.ToolSpec] = None,
    args: Sequence[str] = (),
    timeout: float = DEFAULT_TIMEOUT_S,
    stderr: Optional[Union[int, IO[Any]]] = None,
) -> Session:
    """Starts ``zek-tool serve`` (with ``simulate`` simulated devices, or the
    real ones) and greets it. ``tool`` is zek-tool's path (else $ZEK_TOOL, else
    PATH; a list runs it through a launcher: ``["wine", "zek-tool.exe"]``);
    ``args`` are more options before ``serve`` (``["--timeout", "5000"]``); ``stderr`` is where its
    diagnostics go (inherited by default)."""
    cmd = wire.command(wire.find_tool(tool), simulate, args)
    try:
        process = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr, bufsize=0)
    except OSError as cause:
        raise ZekError(f"cannot start {' '.join(cmd)}: {cause}") from cause
    session = Session(process, timeout)
    try:
        session.hello()
    except BaseException:
        session.close()
        raise
    return session
