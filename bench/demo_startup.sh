#!/usr/bin/env bash
# Builds the demo (windows preset) and the start-up harness (native preset), then
# measures the demo's start-up under Wine: from launch to its first CmdQueryAuth,
# and the resident memory of the Wine process. Arguments go to the harness
# (Google Benchmark flags, e.g. --benchmark_format=json).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset windows >/dev/null
cmake --build --preset windows --target zek-panel-demo
cmake --preset native >/dev/null
cmake --build --preset native --target bench_demo_startup

source scripts/wine-env
start_wine_session
build/native/bench/bench_demo_startup "$@"
