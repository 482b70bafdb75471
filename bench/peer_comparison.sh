#!/usr/bin/env bash
# The cost of a cross section, side by side with a trajectory-method program
# of the field, on the same structures and the same potential.
#
#   bench/peer_comparison.sh [--peer RUN_PEER] [--precision P] [--gases "He N2"] [--ions "NAME ..."]
#                            [--mode run|sample]
#                            [--prepare "MORE PREPARE OPTIONS"] [--run "MORE RUN OPTIONS"]
#
# For each ion of bench/structures/ and each gas, `quorvant prepare` builds a
# trajectory-method study with its defaults (the low default field), and
# `quorvant run --precision P --threads 1` runs it to a relative error P on
# the cross section from the encounters. The CPU time it took and the error
# reached give the CPU seconds per 1% standard error, cpu * (error / 1%)^2
# (the error falls as 1/sqrt(cost)). The drift's cross section of the same run
# is listed beside it. With --mode sample, `quorvant sample --precision P
# --threads 1` gives the zero-field cross section from encounters sampled on
# the interaction sphere instead (no box, no drift: that column shows "-"),
# and --run passes more options to it.
#
# --peer names a script that runs the other program on an XYZ file and a gas
# and prints "ccs_A2 err_A2 cpu_s" on one line (its standard error and the
# CPU seconds it used, single-threaded); its cost per 1% is worked out the
# same way. Without --peer only Quorvant's side is run. The other program is
# not part of this project: build it yourself and point --peer at your
# wrapper. The peer's gas names are passed as PEER_GAS_He / PEER_GAS_N2 from
# the environment when they differ (a peer whose structureless N2 is the
# one Quorvant models, say: PEER_GAS_N2=N2point).
#
# Prints one line per ion and gas:
#   ion gas atoms | quorvant: encounters A^2 +/- err, drift A^2 +/- err, cpu s, cpu s per 1% | peer: ...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${QUORVANT:-"$root/build/bin/quorvant"}
peer=""
precision=0.03
gases="He N2"
ions=""
prepare_options=""
run_options=""
mode=run
while [ $# -gt 0 ]; do
  case $1 in
    --peer) peer=$(readlink -f "$2"); shift 2 ;;
    --precision) precision=$2; shift 2 ;;
    --gases) gases=$2; shift 2 ;;
    --ions) ions=$2; shift 2 ;;
    --prepare) prepare_options=$2; shift 2 ;;
    --run) run_options=$2; shift 2 ;;
    --mode) mode=$2; shift 2 ;;
    *) echo "peer_comparison.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
case $mode in run | sample) ;; *) echo "peer_comparison.sh: --mode is run or sample, not '$mode'" >&2; exit 2 ;; esac
[ -x "$program" ] || { echo "peer_comparison.sh: no program at $program (build first, or set QUORVANT)" >&2; exit 2; }
if [ -z "$ions" ]; then
  ions=$(cd "$root/bench/structures" && ls *.xyz | sed 's/\.xyz$//')
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command with its stdout to the file $1 and its stderr to $2; prints
# the user + system CPU seconds it used.
cpu_of() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
out, err, command = sys.argv[1], sys.argv[2], sys.argv[3:]
with open(out, "w") as o, open(err, "w") as e:
    code = subprocess.call(command, stdout=o, stderr=e)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{usage.ru_utime + usage.ru_stime:.2f}")
sys.exit(code)
PY
}

printf '%-20s %-3s %5s | %-44s | %s\n' ion gas atoms "quorvant: encounters, drift (A^2), cpu s, s per 1%" "peer: A^2, cpu s, s per 1%"
for ion in $ions; do
  xyz="$root/bench/structures/$ion.xyz"
  atoms=$(head -1 "$xyz" | tr -d ' ')
  for gas in $gases; do
    "$program" prepare "$xyz" --gas "$gas" --model trajectory $prepare_options --output "$work/p.json" 2> "$work/prepare.txt" ||
      { echo "$ion $gas: prepare failed: $(tail -1 "$work/prepare.txt")"; continue; }
    if [ "$mode" = sample ]; then
      cpu=$(cpu_of "$work/summary.json" "$work/run.txt" "$program" sample "$work/p.json" --threads 1 --quiet \
              --summary json --precision "$precision" $run_options) ||
        { echo "$ion $gas: sample failed: $(tail -1 "$work/run.txt")"; continue; }
    else
      cpu=$(cpu_of "$work/summary.json" "$work/run.txt" "$program" run "$work/p.json" --threads 1 --quiet \
              --summary json --precision "$precision" $run_options) ||
        { echo "$ion $gas: run failed: $(tail -1 "$work/run.txt")"; continue; }
    fi
    ours=$(python3 - "$work/summary.json" "$cpu" "$mode" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
cpu = float(sys.argv[2])
def fig(name):
    v = s.get(name)
    return float('nan') if v is None else float(v)
if sys.argv[3] == "sample":
    enc, enc_err, rel = fig("cross_section_A2"), fig("standard_error_A2"), fig("relative_error")
    cost = cpu * (rel / 0.01) ** 2
    print(f"{enc:8.2f} +/- {enc_err:5.2f}, {'-':>19}, {cpu:7.1f}, {cost:7.1f}")
else:
    enc, enc_err = fig("encounter_cross_section"), fig("encounter_cross_section_error")
    drift, drift_err = fig("cross_section"), fig("cross_section_error")
    rel = fig("encounter_cross_section_relative_error")
    cost = cpu * (rel / 0.01) ** 2
    print(f"{enc:8.2f} +/- {enc_err:5.2f}, {drift:8.2f} +/- {drift_err:6.2f}, {cpu:7.1f}, {cost:7.1f}")
PY
)
    theirs="-"
    if [ -n "$peer" ]; then
      var="PEER_GAS_$gas"
      peer_gas=${!var:-$gas}
      if line=$("$peer" "$xyz" "$peer_gas" 2> "$work/peer.txt"); then
        theirs=$(echo "$line" | awk '{c=$1; e=$2; t=$3; printf "%8.2f +/- %5.2f, %7.1f, %7.1f", c, e, t, t*(100*e/c)^2}')
      else
        theirs="failed: $(tail -1 "$work/peer.txt")"
      fi
    fi
    printf '%-20s %-3s %5s | %-44s | %s\n' "$ion" "$gas" "$atoms" "$ours" "$theirs"
  done
done
