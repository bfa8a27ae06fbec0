"""The errors a session answers with, one exception class per error code.

Every class carries the server's ``code``, ``message`` and ``data`` and, for an
input method, ``results``: one :class:`DeviceResult` per device the request
reached, so a partial failure shows which devices did their part.
"""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any, Dict, List, Mapping, Optional, Type


@dataclass(frozen=True)
class DeviceResult:
    """One device's part of an input method's answer."""

    serial: str
    ok: bool
    error: Optional[Mapping[str, Any]] = None
    raw: Mapping[str, Any] = field(default_factory=dict, compare=False, repr=False)

    @property
    def code(self) -> Optional[int]:
        return None if self.error is None else self.error.get("code")

    def get(self, key: str, default: Any = None) -> Any:
        """A field the method adds to the entry: ``status``, ``config``,
        ``text``, ``unchanged``."""
        return self.raw.get(key, default)

    @property
    def message(self) -> str:
        return "" if self.error is None else str(self.error.get("message", ""))


class ZekError(Exception):
    """An error answer of the session (or of this client, code ``None``)."""

    code: Optional[int] = None

    def __init__(
        self,
        message: str,
        code: Optional[int] = None,
        data: Any = None,
        results: Optional[List[DeviceResult]] = None,
    ) -> None:
        super().__init__(message)
        if code is not None:
            self.code = code
        self.message = message
        self.data = data
        self.results: List[DeviceResult] = list(results or [])

    @property
    def failed(self) -> List[DeviceResult]:
        """The devices whose part failed."""
        return [r for r in self.results if not r.ok]

    @property
    def succeeded(self) -> List[DeviceResult]:
        return [r for r in self.results if r.ok]

    def __str__(self) -> str:
        text = f"{self.message} (code {self.code})" if self.code is not None else self.message
        if self.results:
            parts = ", ".join(f"{r.serial}: {'ok' if r.ok else r.message or r.code}" for r in self.results)
            text += f" [{parts}]"
        return text


# JSON-RPC 2.0's own codes.
class ParseError(ZekError):
    code = -32700


class InvalidRequest(ZekError):
    code = -32600


class MethodNotFound(ZekError):
    code = -32601


class InvalidParams(ZekError):
    """A parameter was missing, of the wrong type or out of range; ``data``
    names the field and the reason."""

    code = -32602

    @property
    def field(self) -> Optional[str]:
        return self.data.get("field") if isinstance(self.data, dict) else None

    @property
    def reason(self) -> Optional[str]:
        return self.data.get("reason") if isinstance(self.data, dict) else None


class InternalError(ZekError):
    code = -32603


# The session's own codes (docs/automation.md lists them).
class DeviceNotFound(ZekError):
    code = -32001


class DeviceRefused(ZekError):
    """The device did not pass authentication (not genuine)."""

    code = -32002


class DeviceSilent(ZekError):
    code = -32003


class DeviceGone(ZekError):
    """The device was unplugged while the request ran."""

    code = -32004


class Timeout(ZekError):
    code = -32005


class Busy(ZekError):
    """The device's queue is full; try again after ``retry_after_ms``."""

    code = -32006

    @property
    def retry_after_ms(self) -> Optional[int]:
        for source in [self.data] + [r.error for r in self.results]:
            if isinstance(source, Mapping) and "retry_after_ms" in source:
                return int(source["retry_after_ms"])
            if isinstance(source, Mapping) and isinstance(source.get("data"), Mapping):
                inner = source["data"]
                if "retry_after_ms" in inner:
                    return int(inner["retry_after_ms"])
        return None


class Cancelled(ZekError):
    """The request was ended by ``$/cancelRequest`` before it finished."""

    code = -32800


class SessionClosed(ZekError):
    """The session's process ended (or was closed) before the answer came."""


class ResponseTimeout(ZekError, TimeoutError):
    """No answer within the client's own time limit; the request was cancelled."""


_BY_CODE: Dict[int, Type[ZekError]] = {
    cls.code: cls
    for cls in (
        ParseError,
        InvalidRequest,
        MethodNotFound,
        InvalidParams,
        InternalError,
        DeviceNotFound,
        DeviceRefused,
        DeviceSilent,
        DeviceGone,
        Timeout,
        Busy,
        Cancelled,
    )
    if cls.code is not None
}


def error_class(code: Optional[int]) -> Type[ZekError]:
    """The exception class of an error code; :class:`ZekError` for codes this
    client does not know (a newer server)."""
    if code is None:
        return ZekError
    return _BY_CODE.get(code, ZekError)


def from_error(error: Mapping[str, Any], results: Optional[List[DeviceResult]] = None) -> ZekError:
    """The exception for a JSON-RPC error object."""
    code = error.get("code")
    message = str(error.get("message", "error"))
    data = error.get("data")
    if results is None and isinstance(data, Mapping) and isinstance(data.get("results"), list):
        results = parse_results(data["results"])
    cls = error_class(code if isinstance(code, int) else None)
    return cls(message, code=code if isinstance(code, int) else None, data=data, results=results)


def parse_results(items: Any) -> List[DeviceResult]:
    """Per-device results from a list of ``{serial, ok, error?}`` objects."""
    results: List[DeviceResult] = []
    if not isinstance(items, list):
        return results
    for item in items:
        if not isinstance(item, Mapping):
            continue
        error = item.get("error")
        results.append(
            DeviceResult(
                serial=str(item.get("serial", "")),
                ok=bool(item.get("ok", error is None)),
                error=error if isinstance(error, Mapping) else None,
                raw=item,
            )
        )
    return results


def raise_for_results(results: List[DeviceResult]) -> None:
    """Raises when any device's part failed: the class of the first failure's
    code, carrying every device's result."""
    failed = [r for r in results if not r.ok]
    if not failed:
        return
    first = failed[0]
    cls = error_class(first.code)
    message = f"{len(failed)} of {len(results)} device(s) failed: {first.message or 'error'}"
    raise cls(message, code=first.code, data=first.error, results=results)
