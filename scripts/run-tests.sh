#!/usr/bin/env bash
# Configures, builds and runs the whole test suite: the C++ unit tests, the
# command-line tests and the tests that run the MEX binding in Octave.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANT_BUILD_DIR:-"$root/build"}
jobs=$(nproc)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
