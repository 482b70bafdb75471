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
jobs=$(nproc)

CXX=${QUORVANT_FUZZ_CXX:-clang++} cmake -S "$root/tests/fuzz/libfuzzer" -B "$build" > /dev/null
cmake --build "$build" -j"$jobs"

mkdir -p "$build/artifacts"
status=0
for target in parameter_file result_file input_check; do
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
