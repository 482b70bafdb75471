#!/usr/bin/env bash
# Runs every benchmark of a build briefly and compares it with the stored
# baseline (bench/baseline.json, Google Benchmark's JSON format).
#
#   scripts/bench.sh                 run, print each figure, report regressions
#   scripts/bench.sh --record        run and store the figures as the new baseline
#   scripts/bench.sh --record-new    run and add only the benchmarks the baseline lacks
#
# Each benchmark runs five short repetitions; the fastest is compared (the
# load of other programs only ever slows a repetition down). The
# time compared is the CPU time, or the wall time for benchmarks measured in
# wall time (their names hold /real_time). A benchmark slower than the
# baseline by more than QUORVANT_BENCH_THRESHOLD percent (default 30) is a
# regression and makes the script exit with status 1. Benchmarks without a
# baseline entry are shown as new. Figures depend on the machine and its load:
# record the baseline on the machine that compares, when it is otherwise idle.
# Not part of the test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANT_BUILD_DIR:-"$root/build"}
baseline="$root/bench/baseline.json"
threshold=${QUORVANT_BENCH_THRESHOLD:-30}
mode=${1:-compare}
case "$mode" in
  compare | --record | --record-new) ;;
  *) echo "usage: scripts/bench.sh [--record | --record-new]" >&2; exit 2 ;;
esac

programs=("$build"/bench/bench_*)
if [ ! -x "${programs[0]}" ]; then
  echo "no benchmark programs in $build/bench; build first (cmake --build $build)" >&2
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for program in "${programs[@]}"; do
  name=$(basename "$program")
  echo "running $name" >&2
  "$program" --benchmark_min_time=0.05 --benchmark_repetitions=5 \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json > "$out/$name.log" 2>&1 ||
    { cat "$out/$name.log" >&2; echo "$name failed" >&2; exit 2; }
done

python3 - "$mode" "$baseline" "$threshold" "$out"/*.json <<'PY'
import json
import sys

mode, baseline_path, threshold = sys.argv[1], sys.argv[2], float(sys.argv[3])

def fastest(paths):
    """The fastest repetition of every benchmark, by program and benchmark name."""
    runs, context = {}, None
    for path in paths:
        with open(path) as f:
            doc = json.load(f)
        context = context or doc["context"]
        program = doc["context"]["executable"].rsplit("/", 1)[-1]
        for run in doc["benchmarks"]:
            key = program + ":" + run["run_name"]
            if run["run_type"] == "iteration" and (key not in runs or compared_time(run) < compared_time(runs[key])):
                runs[key] = run
    return runs, context

def compared_time(run):
    field = "real_time" if "/real_time" in run["run_name"] else "cpu_time"
    return run[field], field

def figure(run):
    value, field = compared_time(run)
    text = f"{value:12.4g} {run['time_unit']} ({field.replace('_time', '')})"
    counters = {k: v for k, v in run.items() if k not in KNOWN}
    return text + "".join(f"  {k}={v:.4g}" for k, v in sorted(counters.items()))

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
KNOWN = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
         "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
         "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label"}

runs, context = fastest(sys.argv[4:])
if mode == "--record-new":
    with open(baseline_path) as f:
        doc = json.load(f)
    known = {b["program"] + ":" + b["run_name"] for b in doc["benchmarks"]}
    added = [k for k in sorted(runs) if k not in known]
    doc["benchmarks"] += [runs[k] | {"program": k.split(":")[0]} for k in added]
    doc["benchmarks"].sort(key=lambda b: b["program"] + ":" + b["run_name"])
    with open(baseline_path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    for key in added:
        print(f"{key:70s} {figure(runs[key])}")
    print(f"{len(added)} benchmarks added to {baseline_path}")
    sys.exit(0)
if mode == "--record":
    with open(baseline_path, "w") as f:
        json.dump({"context": context, "benchmarks": [runs[k] | {"program": k.split(":")[0]} for k in sorted(runs)]},
                  f, indent=1, sort_keys=True)
        f.write("\n")
    for key in sorted(runs):
        print(f"{key:70s} {figure(runs[key])}")
    print(f"baseline of {len(runs)} benchmarks written to {baseline_path}")
    sys.exit(0)

try:
    with open(baseline_path) as f:
        stored = {b["program"] + ":" + b["run_name"]: b for b in json.load(f)["benchmarks"]}
except FileNotFoundError:
    stored = {}
    print(f"no baseline at {baseline_path}; record one with scripts/bench.sh --record")
regressions = []
for key in sorted(runs):
    run = runs[key]
    line = f"{key:70s} {figure(run)}"
    base = stored.get(key)
    if base is None:
        line += "  [new: no baseline]"
    else:
        now, field = compared_time(run)
        then = base[field] * UNIT[base["time_unit"]] / UNIT[run["time_unit"]]
        change = 100.0 * (now - then) / then if then > 0 else 0.0
        line += f"  {change:+6.1f}% vs baseline"
        if change > threshold:
            line += "  REGRESSION"
            regressions.append(key)
    print(line)
for key in sorted(set(stored) - set(runs)):
    print(f"{key:70s} in the baseline but not run")
if regressions:
    print(f"{len(regressions)} benchmark(s) slower than the baseline by more than {threshold:g}%:")
    for key in regressions:
        print("  " + key)
    sys.exit(1)
print(f"no benchmark slower than the baseline by more than {threshold:g}%")
PY
