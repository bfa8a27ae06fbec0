"""The package as pip builds it offline: Debian's setuptools and wheel, no
network, nothing from PyPI at run time."""

from __future__ import annotations

import re
import subprocess
import sys
import zipfile
from pathlib import Path

CLIENT = Path(__file__).resolve().parents[1]
REPO = CLIENT.parents[1]
# Bounds pip's offline build.
BUILD_TIMEOUT_S = 120


def test_the_wheel_builds_offline_typed_without_dependencies(tmp_path: Path) -> None:
    # A copy: the build's own folders stay out of the source tree.
    subprocess.run(["cp", "-r", str(CLIENT), str(tmp_path / "src")], check=True)
    built = subprocess.run(
        [sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--no-index",
         "-w", str(tmp_path / "dist"), str(tmp_path / "src")],
        capture_output=True, text=True, timeout=BUILD_TIMEOUT_S,
    )
    assert built.returncode == 0, built.stdout + built.stderr
    wheels = list((tmp_path / "dist").glob("zek-*-py3-none-any.whl"))
    assert len(wheels) == 1, list((tmp_path / "dist").iterdir())
    with zipfile.ZipFile(wheels[0]) as wheel:
        names = set(wheel.namelist())
        assert {"zek/__init__.py", "zek/aio.py", "zek/py.typed"} <= names
        assert not any(name.startswith("tests/") for name in names)
        metadata = wheel.read(next(n for n in names if n.endswith(".dist-info/METADATA"))).decode()
    assert "Requires-Python: >=3.9" in metadata
    assert "Requires-Dist" not in metadata


def test_the_package_version_is_the_project_version() -> None:
    project = re.search(r"project\(zek_panel VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text())
    pyproject = re.search(r'^version = "([0-9.]+)"', (CLIENT / "pyproject.toml").read_text(), re.M)
    assert project and pyproject
    assert pyproject.group(1) == project.group(1)
    import zek

    assert zek.__version__ == project.group(1)


def test_only_the_standard_library_is_imported() -> None:
    # A fresh interpreter that can see nothing but the standard library and zek.
    code = (
        "import sys, zek, zek.aio\n"
        "std = set(sys.stdlib_module_names)\n"
        "bad = sorted({m.split('.')[0] for m in sys.modules} - std - {'zek', '__main__'})\n"
        "print(','.join(bad))\n"
    )
    found = subprocess.run(
        [sys.executable, "-I", "-S", "-c", f"import sys; sys.path.insert(0, {str(CLIENT / 'src')!r})\n" + code],
        capture_output=True, text=True, timeout=BUILD_TIMEOUT_S, check=True,
    )
    assert found.stdout.strip() == ""
