#!/usr/bin/env bash
# Strong and weak scaling of a run shared among MPI ranks, each with its own
# threads, on this machine (loopback). Strong: K = 64 copies for every
# layout; weak: 16 copies per core (ranks x threads). The runs are short
# (STEPS steps of the default example), so a fixed start-up cost shows.
# Usage: [REPEAT=2] bench/cluster_scaling.sh [BUILD_DIR] [STEPS] (the best of REPEAT runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
steps=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the program, so that a rebuild during the runs does not disturb them.
cp "$build/bin/quorvant" "$work/quorvant"
program="$work/quorvant"
uptime
mpi=(mpirun --oversubscribe --bind-to none)
[ "$(id -u)" = 0 ] && mpi+=(--allow-run-as-root)

params() {  # K -> parameter file
  python3 - "$root/examples/default.json" "$1" "$steps" "$work/k$1.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["threadc"] = int(sys.argv[2]); d["ttotal"] = int(sys.argv[3])
d.pop("Particlevpar", None); d.pop("collisionguest", None)
json.dump(d, open(sys.argv[4], "w"))
PY
  echo "$work/k$1.json"
}

seconds() {  # ranks threads params -> the best wall seconds of REPEAT runs
  local start end s best=""
  for _ in $(seq "${REPEAT:-2}"); do
    start=$(date +%s.%N)
    "${mpi[@]}" -n "$1" "$program" run "$3" --threads "$2" --quiet --summary none --output "$work/out.json"
    end=$(date +%s.%N)
    s=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$s < $best" | bc -l)" = 1 ]; then best=$s; fi
  done
  echo "$best"
}

layouts=("1 1" "1 2" "2 1" "1 4" "2 2" "4 1" "2 4" "4 2" "4 3")
k64=$(params 64)
base=""
printf "strong scaling, K = 64, %s steps\n%6s %8s %6s %9s %8s\n" "$steps" ranks threads cores seconds speedup
for layout in "${layouts[@]}"; do
  read -r p t <<<"$layout"
  s=$(seconds "$p" "$t" "$k64")
  [ -z "$base" ] && base=$s
  printf "%6d %8d %6d %9.2f %8.2f\n" "$p" "$t" $((p * t)) "$s" "$(echo "$base / $s" | bc -l)"
done
base=""
printf "\nweak scaling, 16 copies per core, %s steps\n%6s %8s %6s %6s %9s %11s\n" "$steps" ranks threads cores K seconds efficiency
for layout in "${layouts[@]}"; do
  read -r p t <<<"$layout"
  k=$((16 * p * t))
  s=$(seconds "$p" "$t" "$(params "$k")")
  [ -z "$base" ] && base=$s
  printf "%6d %8d %6d %6d %9.2f %11.2f\n" "$p" "$t" $((p * t)) "$k" "$s" "$(echo "$base / $s" | bc -l)"
done
