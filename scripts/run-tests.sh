#!/usr/bin/env bash
# Configures, builds and runs the whole test suite: the C++ unit tests, the
# command-line tests and the tests that run the MEX binding in Octave; then
# the unit and command-line tests again in a build with the address and
# undefined-behaviour sanitizers, and a short run of every fuzz target.
# Both gcc builds treat warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANT_BUILD_DIR:-"$root/build"}
jobs=$(nproc)
# One compile more than cores keeps them busy while another job links or waits on the disk.
build_jobs=$((jobs + 1))
stage() { echo "=== $1 ($(date +%T))"; }

stage "build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_WERROR=ON
cmake --build "$build" -j"$build_jobs"
stage "tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600

# Any sanitizer report ends its program with an error, and so fails its test.
# A request beyond any memory (a step history of 10^12 steps) must come back
# as a failed allocation, which the library reports, not end the program.
asan_build=${QUORVANT_ASAN_BUILD_DIR:-"$root/build-asan"}
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
stage "sanitizer build"
# -O1 (assertions on) builds in half the time of the release flags and runs the tests about as fast.
# Without MPI: the MPI library keeps its own allocations to the end, which the
# leak check would report; the runs shared among ranks are tested above.
cmake -S "$root" -B "$asan_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DQUORVANT_SANITIZE=ON -DQUORVANT_WERROR=ON \
  -DQUORVANT_BUILD_BENCH=OFF -DQUORVANT_BUILD_MEX=OFF -DQUORVANT_WITH_MPI=OFF
cmake --build "$asan_build" -j"$build_jobs"
stage "sanitizer tests"
# The whole runs kept for their statistics (label statistics) add no code path here.
ctest --test-dir "$asan_build" --output-on-failure -j"$jobs" --timeout 900 -L unit -LE statistics

stage "fuzzing"
QUORVANT_FUZZ_BUILD_DIR=${QUORVANT_FUZZ_BUILD_DIR:-"$root/build-fuzz"} bash "$root/scripts/fuzz.sh" 5 1
stage "done"
