#!/usr/bin/env bash
# The Slurm recipes of docs/cluster.md, taken from the docs as they are
# printed there, run on a Slurm of one machine that this test starts in a
# temporary folder (local_slurm.sh) and stops again. Sizes are scaled down
# by the recipes' own variables and by sbatch options, which override the
# recipes' #SBATCH lines. Checked:
# - the MPI job and the array + merge write the file of a one-process run,
#   byte for byte;
# - a task cancelled while it runs, and one stopped by the signal that the
#   recipe asks for before its time limit, keep their finished copies; merge
#   names the missing ones; the task run again completes the study;
# - a plain scancel of the MPI job ends every rank within seconds (Slurm's
#   KillWait, 30 s here, is what a rank left waiting would take);
# - a bare srun (no MPI plugin) is refused, with the fix, once.
# Installs nothing: skipped (status 77) without slurmctld, slurmd, munged,
# root, or an MPI build of the program.
# Usage: slurm_recipes_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1
program=$2
skip() {
  echo "skipped: $1"
  exit 77
}
for tool in slurmctld slurmd munged sbatch srun scancel squeue sinfo python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs slurm-wlm and munge)"
done
[ "$(id -u)" = 0 ] || skip "the node daemons need root"
ldd "$program" | grep -q libmpi || skip "$program was built without MPI"

work=$(mktemp -d /tmp/quorvant_slurm.XXXXXX)
# shellcheck source=local_slurm.sh
. "$source_dir/tests/slurm/local_slurm.sh"
trap 'slurm_stop "$work/slurm"; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
slurm_start "$work/slurm"
# The two node daemons share one machine, and Open MPI's shared-memory
# transport names its segments by host and local rank: ranks of both "nodes"
# would collide. Between real nodes it does not arise.
export OMPI_MCA_btl=self,tcp
export PATH="$(dirname "$program"):$PATH"
unset OMP_NUM_THREADS OMP_PROC_BIND OMP_PLACES
passes=0
failures=0
fail() {
  echo "FAILED: $1" >&2
  failures=$((failures + 1))
}
pass() {
  echo "ok: $1"
  passes=$((passes + 1))
}

# The fenced block that follows "<!-- recipe: NAME -->" in docs/cluster.md.
recipe() {
  awk -v name="$1" '
    $0 == "<!-- recipe: " name " -->" { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$source_dir/docs/cluster.md" >"$2/$1"
  [ -s "$2/$1" ] || {
    echo "docs/cluster.md has no recipe $1" >&2
    exit 1
  }
}

# sbatch as the recipes call it, one CPU per task: the test's nodes have 4.
sbatch() { command sbatch --cpus-per-task=1 "$@"; }
export -f sbatch

# The default example with K copies of S steps.
study() {
  python3 - "$source_dir/examples/default.json" "$1" "$2" "$3" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["threadc"] = int(sys.argv[2]); d["ttotal"] = float(sys.argv[3])
d.pop("Particlevpar", None); d.pop("collisionguest", None)
json.dump(d, open(sys.argv[4], "w"))
PY
}

# Waits until no job of the test's Slurm is pending or running, but for the
# part stopped before its time limit (job name quorvant-limit) unless asked
# for all: that one takes a minute or more and runs beside the others.
wait_for_jobs() {
  local i
  for i in $(seq 480); do
    [ -z "$(squeue -h -o %j | { [ "${1:-}" = all ] && cat || grep -v -x quorvant-limit; } || true)" ] && return 0
    sleep 0.25
  done
  echo "jobs still queued:" >&2
  squeue >&2
  return 1
}

# The array task's job id once it runs (job name, task).
running_task() {
  local i id
  for i in $(seq 600); do
    id=$(squeue -h -t R -n "$1" -o "%i" | grep "_$2\$" || true)
    [ -n "$id" ] && {
      echo "$id"
      return 0
    }
    sleep 0.1
  done
  return 1
}

finished_copies() { python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["finished_copies"]))' "$1"; }

# The processes of the program whose working folder is $1.
ranks_in() {
  local proc want
  want=$(readlink -f "$program")
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$want" ] && [ "$(readlink "$proc/cwd" 2>/dev/null)" = "$1" ] &&
      echo "${proc#/proc/}"
  done
  return 0
}

# The processor time (user and system, in clock ticks) of the program's
# process in folder $1 whose command line holds $2; 0 when there is none.
cpu_ticks() {
  local pid
  for pid in $(ranks_in "$1"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "$2" || continue
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null && return 0
  done
  echo 0
}

# --- a part stopped before its time limit (started first: it takes 1-2 minutes)
limit=$work/limit
mkdir -p "$limit/parts"
recipe part.sh "$limit"
study 40 12000 "$limit/study.json"  # 40 copies of a few seconds each
# With --time=2, the recipe's signal (B:TERM, here 60 s before the limit) comes 60-90 s in.
(cd "$limit" && COPIES_PER_PART=40 sbatch --job-name=quorvant-limit --array=1 --time=2 --signal=B:TERM@60 \
  --output=part_%a.log part.sh >/dev/null)

# --- the MPI job: byte-identical to one process
mpi=$work/mpi
mkdir -p "$mpi"
recipe mpi.sh "$mpi"
study 6 200 "$mpi/study.json"
(cd "$mpi" && quorvant run study.json --no-tracks --quiet --output one.json)
(cd "$mpi" && sbatch --nodes=2 --ntasks-per-node=2 --time=5 --output=mpi.log mpi.sh >/dev/null)
wait_for_jobs
if cmp -s "$mpi/study.result.json" "$mpi/one.json"; then pass "the MPI job of 4 ranks writes the one-process file"; else
  fail "the MPI job's file differs from one process's: $(tail -n 5 "$mpi/mpi.log")"
fi
[ "$(grep -c -- '--- summary ---' "$mpi/mpi.log" || true)" = 1 ] && pass "one summary, from rank 0" ||
  fail "the MPI job printed $(grep -c -- '--- summary ---' "$mpi/mpi.log" || true) summaries"

# --- the array and its merge: byte-identical to one process
array=$work/array
mkdir -p "$array"
for name in part.sh submit.sh resubmit.sh; do recipe "$name" "$array"; done
study 6 200 "$array/study.json"
(cd "$array" && quorvant run study.json --quiet --output one.json)
(cd "$array" && COPIES_PER_PART=2 SBATCH_ARRAY_INX=1-3 bash submit.sh >/dev/null)
wait_for_jobs
if cmp -s "$array/study.result.json" "$array/one.json"; then pass "3 parts merged write the one-process file"; else
  fail "the merged file differs from one process's: $(cat "$array/merge.log")"
fi

# --- a task cancelled while it runs keeps its finished copies; run again, it completes the study
cancel=$work/cancel
mkdir -p "$cancel"
for name in part.sh submit.sh resubmit.sh; do recipe "$name" "$cancel"; done
study 60 1000 "$cancel/study.json"  # 20 copies per task of about 0.3 s each
(cd "$cancel" && quorvant run study.json --quiet --threads 4 --output one.json)
(cd "$cancel" && COPIES_PER_PART=20 SBATCH_ARRAY_INX=1-3 bash submit.sh >/dev/null)
task=$(running_task quorvant-part 2) || fail "task 2 never ran"
# Cancelled once it has flown a few copies (a second of processor time: a
# copy takes about 0.3 s), whatever the machine's load.
for i in $(seq 600); do
  [ "$(cpu_ticks "$cancel" "--copies 21:40")" -ge "$(getconf CLK_TCK)" ] && break
  sleep 0.1
done
scancel "$task"
wait_for_jobs
part=$cancel/parts/part_2.json
if [ -f "$part" ] && kept=$(finished_copies "$part") && [ "$kept" -ge 1 ] && [ "$kept" -lt 20 ]; then
  pass "the cancelled task kept its $kept finished copies"
else
  fail "the cancelled task kept no part with some copies finished ($(ls "$cancel/parts"))"
fi
grep -q "are in no part\|is in no part" "$cancel/merge.log" && pass "merge names the missing copies: $(grep -o 'cop[a-z]* [0-9:]* of 1:60' "$cancel/merge.log" | head -n 1)" ||
  fail "merge did not name the missing copies: $(cat "$cancel/merge.log")"
[ -f "$cancel/study.result.json" ] && fail "merge wrote a result with copies missing"
(cd "$cancel" && COPIES_PER_PART=20 TASKS=2 bash resubmit.sh >/dev/null)
wait_for_jobs
cmp -s "$cancel/study.result.json" "$cancel/one.json" && pass "task 2 run again completes the study" ||
  fail "after task 2 ran again, the merged file differs: $(cat "$cancel/merge.log")"

# --- a plain scancel of the MPI job ends every rank
ending=$work/ending
mkdir -p "$ending"
recipe mpi.sh "$ending"
study 4 1e7 "$ending/study.json"
job=$(cd "$ending" && command sbatch --parsable --nodes=2 --ntasks-per-node=2 --cpus-per-task=1 --time=5 \
  --output=mpi.log mpi.sh | cut -d';' -f1)
for i in $(seq 600); do
  [ "$(grep -c 'Temperature for this' "$ending/mpi.log" 2>/dev/null || true)" = 4 ] && break
  sleep 0.1
done
[ "$(ranks_in "$ending" | wc -l)" = 4 ] || fail "the MPI job does not run 4 ranks: $(cat "$ending/mpi.log")"
ms() { echo $(($(date +%s%N) / 1000000)); }
start=$(ms)
scancel "$job"
while [ -n "$(ranks_in "$ending")" ]; do
  [ $(($(ms) - start)) -gt 60000 ] && break
  sleep 0.02
done
took=$(($(ms) - start))
if [ "$took" -lt 5000 ]; then pass "a plain scancel ended every rank in $took ms"; else
  fail "a plain scancel ended the ranks in $took ms"
fi

# --- a bare srun is refused, once
bare=$work/bare
mkdir -p "$bare"
study 4 200 "$bare/study.json"
if (cd "$bare" && srun --nodes=1 --ntasks=2 quorvant run study.json --quiet --output out.json >out.txt 2>err.txt); then
  fail "a bare srun of 2 tasks ran"
fi
[ "$(grep -c "srun started 2 tasks, but no MPI rank information reached them" "$bare/err.txt")" = 1 ] &&
  grep -q "srun --mpi=pmix" "$bare/err.txt" && [ ! -f "$bare/out.json" ] && pass "a bare srun is refused, once" ||
  fail "a bare srun was not refused as it should be: $(cat "$bare/err.txt")"

# --- the part stopped before its time limit
wait_for_jobs all
part=$limit/parts/part_1.json
if [ -f "$part" ] && kept=$(finished_copies "$part") && [ "$kept" -ge 1 ] && [ "$kept" -lt 40 ]; then
  pass "the part signalled before its time limit kept its $kept finished copies"
else
  fail "the part signalled before its time limit kept no copies: $(cat "$limit"/part_1.log)"
fi
(cd "$limit" && quorvant merge parts/part_*.json --output merged.json >merge.txt 2>&1) &&
  fail "merge took a part with copies missing"
grep -q "of 1:40 are in no part\|of 1:40 is in no part" "$limit/merge.txt" && pass "merge names the copies the part did not finish" ||
  fail "merge did not name the missing copies: $(cat "$limit/merge.txt")"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
