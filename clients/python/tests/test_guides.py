"""The guides' automation section, run: its Python example against simulated
devices, and its shell example's answer against the answer the text shows."""

from __future__ import annotations

import re
import shlex
import subprocess
from pathlib import Path
from typing import List

import pytest

REPO = Path(__file__).resolve().parents[3]
GUIDES = ["docs/guide.zh-CN.md", "docs/guide.en.md"]
RUN_TIMEOUT_S = 60
SECTION = '<a id="tool-serve"></a>'


def section(guide: str) -> str:
    text = (REPO / guide).read_text(encoding="utf-8")
    start = text.index(SECTION)
    end = text.index("<a id=", start + len(SECTION))
    return text[start:end]


def blocks(text: str, language: str) -> List[str]:
    return re.findall(rf"^```{language}\n(.*?)^```$", text, re.M | re.S)


@pytest.mark.parametrize("guide", GUIDES)
def test_the_python_example_runs_on_simulated_devices(tool: List[str], guide: str) -> None:
    (example,) = blocks(section(guide), "python")
    # As its comment says: simulated devices where there is no hardware.
    code = example.replace("zek.connect()", f"zek.connect(simulate=4, tool={tool!r})", 1)
    assert code != example
    done = subprocess.run(
        ["/usr/bin/python3", "-c", code],
        env={"PYTHONPATH": str(REPO / "clients/python/src"), "PYTHONDONTWRITEBYTECODE": "1"},
        capture_output=True, text=True, timeout=RUN_TIMEOUT_S,
    )
    assert done.returncode == 0, done.stderr
    serials = [line.split()[0] for line in done.stdout.splitlines() if line.startswith("ZEKSIM")]
    assert serials == [f"ZEKSIM000{n}" for n in range(1, 5)]


@pytest.mark.parametrize("guide", GUIDES)
def test_the_shell_example_answers_as_the_text_says(tool: List[str], guide: str) -> None:
    text = section(guide)
    pipeline = blocks(text, "sh")[1]
    shown = re.search(r'`(\{"jsonrpc":"2.0","id":1,"result".*?\})`', text)
    assert shown, "the answer shown after the example"
    done = subprocess.run(
        ["bash", "-c", pipeline.replace("zek-tool ", shlex.join(tool) + " ")],
        capture_output=True, text=True, timeout=RUN_TIMEOUT_S,
    )
    assert done.returncode == 0, done.stderr
    answers = [line for line in done.stdout.splitlines() if '"id":1' in line]
    assert answers == [shown.group(1)]
