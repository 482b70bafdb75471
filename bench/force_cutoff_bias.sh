#!/usr/bin/env bash
# The bias of the cut-off force field against the exact one, and the CPU
# time each takes to a cross section of the given precision, from sampled
# encounters (`quorvant sample`) of C/H clusters (bench/ch_cluster.py) in
# helium: one line per size and cut-off R (0: the exact field).
#
#   bench/force_cutoff_bias.sh [PRECISION] [SIZES] [RADII]
#   defaults: 1%  "200 1000"  "0 6 8 10 12 16"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${QUORVANT:-"$root/build/bin/quorvant"}
precision=${1:-1%}
sizes=${2:-"200 1000"}
radii=${3:-"0 6 8 10 12 16"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf "%6s %5s %12s %8s %8s %10s\n" atoms R_A "Omega_A2" "err_A2" "bias_%" "cpu_s"
for n in $sizes; do
  python3 "$root/bench/ch_cluster.py" "$n" "$work/c$n.xyz"
  "$program" prepare "$work/c$n.xyz" --charge 1 --output "$work/s$n.json" 2> /dev/null
  exact=""
  for r in $radii; do
    /usr/bin/time -f "%U %S" -o "$work/cpu" "$program" sample "$work/s$n.json" --precision "$precision" --threads 1 \
      --quiet --summary json --force-cutoff "$r" > "$work/out.json"
    read -r omega err < <(python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(d['cross_section_A2'], d['standard_error_A2'])" "$work/out.json")
    [ -z "$exact" ] && exact=$omega
    cpu=$(awk '{print $1 + $2}' "$work/cpu")
    printf "%6d %5s %12.2f %8.2f %8.2f %10.2f\n" "$n" "$r" "$omega" "$err" \
      "$(echo "100 * ($omega - $exact) / $exact" | bc -l)" "$cpu"
  done
done
