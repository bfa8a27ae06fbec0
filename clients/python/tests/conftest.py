"""Every test talks to a real `zek-tool --simulate N serve` process (the tool
named by $ZEK_TOOL) and checks effects through sim.hosts."""

from __future__ import annotations

import os
import sys
from pathlib import Path
from typing import Iterator, List

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "src"))

import zek  # noqa: E402

SERIAL_1 = "ZEKSIM0001"
SERIAL_2 = "ZEKSIM0002"
# Bounds every answer: a test never waits longer for one.
ANSWER_TIMEOUT_S = 20.0


def tool_path() -> List[str]:
    """zek-tool's command: $ZEK_TOOL, run through $ZEK_TOOL_LAUNCHER (wine) if set."""
    tool = os.environ.get("ZEK_TOOL", "")
    if not tool or not os.path.isfile(tool):
        pytest.skip(f"zek-tool not built (ZEK_TOOL={tool!r})")
    launcher = os.environ.get("ZEK_TOOL_LAUNCHER")
    return [launcher, tool] if launcher else [tool]


@pytest.fixture
def tool() -> List[str]:
    return tool_path()


@pytest.fixture
def session(tool: List[str]) -> Iterator[zek.Session]:
    with zek.connect(simulate=2, tool=tool, timeout=ANSWER_TIMEOUT_S) as s:
        yield s


@pytest.fixture(scope="module")
def shared_session() -> Iterator[zek.Session]:
    """One session for tests that compare the hosts before and after."""
    with zek.connect(simulate=2, tool=tool_path(), timeout=ANSWER_TIMEOUT_S) as s:
        yield s


def host(s: zek.Session, serial: str, slot: int) -> dict:
    """What the virtual host on this slot of this device holds now."""
    hosts = s.sim_hosts(serial)[serial]
    return next(h for h in hosts if h["slot"] == slot)
