#!/usr/bin/env python3
"""A tap to one simulated device, timed two ways in the same run:

- through the client: one `zek-tool --simulate 1 serve` session, a tap request
  and its answer (the round trip a program pays per action);
- `zek-tool --simulate 1 tap X Y` started as a process per call (what a batch
  file pays: start, engine, admission, the tap, the release at the end).

Prints p50 and p99 of each and their ratio; the goal is the client at least 20
times faster. Both taps hold for --hold ms (default 0), so the figures are the
interfaces' own cost. Usage:

    tap_round_trip.py --tool build/native/tools/zek-tool [--taps 1000] [--processes 50]
"""

from __future__ import annotations

import argparse
import math
import os
import subprocess
import sys
import time
from pathlib import Path
from typing import List, Sequence

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "src"))

import zek  # noqa: E402

GOAL_RATIO = 20.0
WARM_UP_TAPS = 20
# Bounds one process-per-call tap (start, admission, tap, exit).
PROCESS_TIMEOUT_S = 30.0
X, Y = 1920, 1920


def percentile(samples: Sequence[float], fraction: float) -> float:
    """Nearest rank: the smallest sample with at least this fraction at or below it."""
    ordered = sorted(samples)
    rank = max(1, math.ceil(fraction * len(ordered)))
    return ordered[rank - 1]


def client_taps(tool: str, taps: int, hold_ms: int) -> List[float]:
    with zek.connect(simulate=1, tool=tool) as session:
        device = session.device("ZEKSIM0001")
        for _ in range(WARM_UP_TAPS):
            device.tap_units(X, Y, hold_ms=hold_ms)
        samples = []
        for _ in range(taps):
            started = time.perf_counter()
            device.tap_units(X, Y, hold_ms=hold_ms)
            samples.append(time.perf_counter() - started)
        hosts = session.sim_hosts()["ZEKSIM0001"]
        touched = sum(h["reports"]["touch"] for h in hosts)
        # Every tap reached the device: down and up on each of its three slots.
        expected = (WARM_UP_TAPS + taps) * 2 * len(hosts)
        if touched != expected:
            raise SystemExit(f"the hosts decoded {touched} touch reports, expected {expected}")
    return samples


def process_taps(tool: str, calls: int, hold_ms: int) -> List[float]:
    command = [tool, "--simulate", "1", "tap", str(X), str(Y), "--hold", str(hold_ms)]
    samples = []
    for _ in range(calls):
        started = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=PROCESS_TIMEOUT_S)
        samples.append(time.perf_counter() - started)
        if done.returncode != 0:
            raise SystemExit(f"{' '.join(command)}: exit {done.returncode}: {done.stderr.decode(errors='replace')}")
    return samples


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", default=os.environ.get("ZEK_TOOL"), required="ZEK_TOOL" not in os.environ)
    parser.add_argument("--taps", type=int, default=1000, help="taps through the client")
    parser.add_argument("--processes", type=int, default=50, help="zek-tool processes, one tap each")
    parser.add_argument("--hold", type=int, default=0, help="hold of each tap, ms")
    parser.add_argument("--check", action="store_true", help="exit 1 when the goal is missed")
    args = parser.parse_args()

    client = client_taps(args.tool, args.taps, args.hold)
    process = process_taps(args.tool, args.processes, args.hold)
    rows = [("client (serve session)", client), ("process per call", process)]
    print(f"tap to 1 simulated device, hold {args.hold} ms; {os.cpu_count()} CPUs")
    for name, samples in rows:
        p50, p99 = percentile(samples, 0.50), percentile(samples, 0.99)
        print(f"  {name:24s} n={len(samples):5d}  p50 {p50 * 1e6:10.0f} us  p99 {p99 * 1e6:10.0f} us")
    ratio_p50 = percentile(process, 0.50) / percentile(client, 0.50)
    ratio_p99 = percentile(process, 0.99) / percentile(client, 0.99)
    met = ratio_p50 >= GOAL_RATIO
    print(f"  client faster by {ratio_p50:.1f}x at p50, {ratio_p99:.1f}x at p99 (goal >= {GOAL_RATIO:.0f}x): "
          f"{'met' if met else 'MISSED'}")
    return 1 if args.check and not met else 0


if __name__ == "__main__":
    sys.exit(main())
