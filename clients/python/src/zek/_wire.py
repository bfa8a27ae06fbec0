"""What both clients (threads and asyncio) share: the request lines, the
parameters of every method, how answers become results, and where zek-tool is.

One JSON text per line each way (UTF-8, LF). Requests carry an integer ``id``;
answers carry the same ``id``; notifications (events) carry a ``method`` and no
``id``.
"""

from __future__ import annotations

import json
import os
import shutil
import sys
from dataclasses import dataclass, field
from typing import Any, Dict, List, Mapping, Optional, Sequence, Tuple, Union

from .errors import DeviceResult, ZekError, from_error, parse_results, raise_for_results

Target = Union[str, Sequence[str]]
Slot = Union[int, str, None]
Fraction = Tuple[float, float]

JSONRPC = "2.0"
TOOL_ENV = "ZEK_TOOL"


def request_line(request_id: int, method: str, params: Optional[Mapping[str, Any]]) -> bytes:
    message: Dict[str, Any] = {"jsonrpc": JSONRPC, "id": request_id, "method": method}
    if params is not None:
        message["params"] = dict(params)
    return (json.dumps(message, ensure_ascii=False, separators=(",", ":")) + "\n").encode("utf-8")


def notification_line(method: str, params: Mapping[str, Any]) -> bytes:
    message = {"jsonrpc": JSONRPC, "method": method, "params": dict(params)}
    return (json.dumps(message, separators=(",", ":")) + "\n").encode("utf-8")


def cancel_line(request_id: int) -> bytes:
    return notification_line("$/cancelRequest", {"id": request_id})


def decode_line(line: bytes) -> List[Mapping[str, Any]]:
    """The messages of one line from the session (a batch answer is a list).
    A line that is not JSON yields nothing: stdout carries only messages, so
    this can only be a fault, and one bad line must not stop the reader."""
    text = line.decode("utf-8", errors="replace").strip()
    if not text:
        return []
    try:
        value = json.loads(text)
    except ValueError:
        return []
    items = value if isinstance(value, list) else [value]
    return [item for item in items if isinstance(item, Mapping)]


def outcome(message: Mapping[str, Any]) -> Tuple[Any, Optional[ZekError]]:
    """(result, None) or (None, error) of one answer."""
    error = message.get("error")
    if isinstance(error, Mapping):
        return None, from_error(error)
    return message.get("result"), None


@dataclass(frozen=True)
class Event:
    """A notification from the session: ``device.added``, ``device.admitted``,
    ``device.refused``, ``device.removed``, ``host.changed``, ``script.written``."""

    name: str
    params: Mapping[str, Any]

    @property
    def serial(self) -> Optional[str]:
        value = self.params.get("serial")
        return None if value is None else str(value)


def event_of(message: Mapping[str, Any]) -> Optional[Event]:
    method = message.get("method")
    if "id" in message or not isinstance(method, str):
        return None
    params = message.get("params")
    return Event(method, params if isinstance(params, Mapping) else {})


@dataclass(frozen=True)
class DeviceInfo:
    """One device as ``devices.list`` shows it: ``auth`` is ``"admitted"``,
    ``"refused"``, ``"silent"`` or ``"pending"``; ``slots`` holds ``slot``,
    ``state`` (``"connected"``, ``"connecting"``, ``"idle"``) and ``rssi``."""

    serial: str
    name: str
    path: str
    auth: str
    slots: List[Mapping[str, Any]] = field(default_factory=list)
    raw: Mapping[str, Any] = field(default_factory=dict, compare=False, repr=False)

    @property
    def admitted(self) -> bool:
        return self.auth == "admitted"


def device_infos(result: Any) -> List[DeviceInfo]:
    items = result.get("devices") if isinstance(result, Mapping) else None
    infos: List[DeviceInfo] = []
    for item in items if isinstance(items, list) else []:
        if not isinstance(item, Mapping):
            continue
        slots = item.get("slots")
        infos.append(
            DeviceInfo(
                serial=str(item.get("serial", "")),
                name=str(item.get("name", "")),
                path=str(item.get("path", "")),
                auth=str(item.get("auth", "")),
                slots=[s for s in slots if isinstance(s, Mapping)] if isinstance(slots, list) else [],
                raw=item,
            )
        )
    return infos


def hosts_by_serial(result: Any) -> Dict[str, List[Mapping[str, Any]]]:
    """``sim.hosts`` as serial -> the virtual hosts, one per slot."""
    items = result.get("devices") if isinstance(result, Mapping) else None
    hosts: Dict[str, List[Mapping[str, Any]]] = {}
    for item in items if isinstance(items, list) else []:
        if isinstance(item, Mapping) and isinstance(item.get("hosts"), list):
            hosts[str(item.get("serial", ""))] = [h for h in item["hosts"] if isinstance(h, Mapping)]
    return hosts


def results_of(result: Any) -> List[DeviceResult]:
    """Per-device results of an input method; raises when any device failed."""
    items = result.get("results") if isinstance(result, Mapping) else result
    results = parse_results(items)
    raise_for_results(results)
    return results


# --- Parameters of the methods that take a target


def with_target(params: Dict[str, Any], target: Target, slot: Slot) -> Dict[str, Any]:
    params["target"] = target if isinstance(target, str) else list(target)
    if slot is not None:
        params["slot"] = slot
    return params


def fractions(fx: float, fy: float) -> Dict[str, float]:
    return {"fx": fx, "fy": fy}


def units(x: int, y: int) -> Dict[str, int]:
    return {"x": x, "y": y}


def tap(position: Dict[str, Any], hold_ms: Optional[int]) -> Dict[str, Any]:
    params = dict(position)
    if hold_ms is not None:
        params["hold_ms"] = hold_ms
    return params


def swipe(start: Dict[str, Any], end: Dict[str, Any], ms: Optional[int]) -> Dict[str, Any]:
    params: Dict[str, Any] = {"from": start, "to": end}
    if ms is not None:
        params["ms"] = ms
    return params


def touch(action: str, fx: Optional[float], fy: Optional[float], x: Optional[int], y: Optional[int]) -> Dict[str, Any]:
    params: Dict[str, Any] = {"action": action}
    if fx is not None or fy is not None:
        if fx is None or fy is None:
            raise ValueError("touch: give both fx and fy")
        params.update(fractions(fx, fy))
    if x is not None or y is not None:
        if x is None or y is None:
            raise ValueError("touch: give both x and y")
        params.update(units(x, y))
    return params


def usages(keys: Sequence[Union[int, Sequence[int]]]) -> List[int]:
    """``key(0x04)``, ``key(0xE1, 0x04)`` or ``key([0xE1, 0x04])``."""
    flat: List[int] = []
    for key in keys:
        if isinstance(key, int):
            flat.append(key)
        else:
            flat.extend(key)
    return flat


def script_write(path: Optional[Union[str, "os.PathLike[str]"]], text: Optional[str]) -> Dict[str, Any]:
    if (path is None) == (text is None):
        raise ValueError("script_write: give either path or text")
    return {"path": os.fspath(path)} if path is not None else {"text": text}


def as_position(point: Sequence[float]) -> Dict[str, float]:
    fx, fy = point
    return fractions(fx, fy)


def as_units(point: Sequence[int]) -> Dict[str, int]:
    x, y = point
    return units(x, y)


# --- Starting the session


ToolSpec = Union[str, "os.PathLike[str]", Sequence[str]]


def find_tool(tool: Optional[ToolSpec] = None) -> List[str]:
    """zek-tool's command: ``tool`` (a path, or a launcher and a path such as
    ``["wine", "zek-tool.exe"]``), else $ZEK_TOOL, else zek-tool on PATH."""
    if tool is not None:
        if isinstance(tool, (str, os.PathLike)):
            return [os.fspath(tool)]
        return [os.fspath(part) for part in tool]
    from_env = os.environ.get(TOOL_ENV)
    if from_env:
        return [from_env]
    names = ["zek-tool.exe", "zek-tool"] if sys.platform == "win32" else ["zek-tool"]
    for name in names:
        found = shutil.which(name)
        if found:
            return [found]
    raise ZekError(f"zek-tool not found: pass tool=..., set {TOOL_ENV} or put it on PATH")


def command(tool: Sequence[str], simulate: Optional[int], extra: Sequence[str]) -> List[str]:
    args = list(tool)
    if simulate is not None:
        args += ["--simulate", str(simulate)]
    args += list(extra)
    args.append("serve")
    return args
