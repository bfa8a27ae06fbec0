"""Drive ZEK devices from Python through one ``zek-tool serve`` session.

    import zek
    with zek.connect(simulate=4) as s:   # zek.connect() for the real devices
        g = s.all()
        g.tap(0.5, 0.8)
        g.swipe((0.5, 0.8), (0.5, 0.2), ms=300)
        g.type("Hello, World!", slot=1)
        for event in s.events(timeout=1.0):
            print(event.name, event.params)

Standard library only. :mod:`zek.aio` has the same surface for asyncio.
"""

from ._wire import DeviceInfo, Event
from .errors import (
    Busy,
    Cancelled,
    DeviceGone,
    DeviceNotFound,
    DeviceRefused,
    DeviceResult,
    DeviceSilent,
    InternalError,
    InvalidParams,
    InvalidRequest,
    MethodNotFound,
    ParseError,
    ResponseTimeout,
    SessionClosed,
    Timeout,
    ZekError,
)
from .session import Call, Device, Group, Session, connect

__version__ = "0.1.0"

__all__ = [
    "connect",
    "Session",
    "Call",
    "Device",
    "Group",
    "DeviceInfo",
    "DeviceResult",
    "Event",
    "ZekError",
    "ParseError",
    "InvalidRequest",
    "MethodNotFound",
    "InvalidParams",
    "InternalError",
    "DeviceNotFound",
    "DeviceRefused",
    "DeviceSilent",
    "DeviceGone",
    "Timeout",
    "Busy",
    "Cancelled",
    "SessionClosed",
    "ResponseTimeout",
]
