#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer (address and
# undefined-behaviour sanitizers) and runs each of them for a while.
#
#   scripts/fuzz.sh                 a short run: 5 seconds per target, fixed seed
#   scripts/fuzz.sh SECONDS [SEED]  a longer run of SECONDS per target
#
# New inputs go to build-fuzz/found/<target>/, never into the committed
# corpus; a crash leaves its input in build-fuzz/artifacts/ and fails the run.
# docs/fuzzing.md tells how to turn a crash into a regression case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANT_FUZZ_BUILD_DIR:-"$root/build-fuzz"}
seconds=${1:-5}
seed=${2:-1}
jobs=$(($(nproc) + 1))  # one compile more than cores, as in run-tests.sh

# The whole project, built with clang for libFuzzer (QUORVANT_FUZZ); only the
# fuzz targets and the libraries and command-line core they link are built.
CC=${QUORVANT_FUZZ_CC:-clang} CXX=${QUORVANT_FUZZ_CXX:-clang++} cmake -S "$root" -B "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANT_FUZZ=ON -DQUORVANT_BUILD_MEX=OFF > /dev/null
cmake --build "$build" -j"$jobs" --target fuzz_parameter_file fuzz_result_file fuzz_input_check fuzz_structure_file

mkdir -p "$build/artifacts"
status=0
for target in parameter_file result_file input_check structure_file; do
  found="$build/found/$target"
  mkdir -p "$found"
  echo "fuzzing $target for ${seconds}s (seed $seed)"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -seed="$seed" -runs=2000000 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -timeout=20 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$found" "$root/tests/fuzz/corpus/$target" > "$build/$target.log" 2>&1; then
    echo "fuzz target $target failed; see $build/$target.log and $build/artifacts/" >&2
    tail -n 40 "$build/$target.log" >&2
    status=1
  fi
  grep -E "^stat::number_of_executed_units" "$build/$target.log" || true
done
exit $status
