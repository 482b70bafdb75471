#!/bin/sh
# An interrupt (SIGINT, as from Ctrl-C) during a long call ends the call with
# the interrupt error, returns no output, and leaves the interpreter's prompt
# working: the commands after the interrupted one still run.
# Usage: interrupt_test.sh OCTAVE_CLI MEX_DIR EXAMPLES_DIR TESTS_DIR WORK_DIR MATLAB_DIR
set -u
octave=$1 mex_dir=$2 examples=$3 tests=$4 work=$5 matlab=$6
mkdir -p "$work"
marker="$work/interrupt_started" log="$work/interrupt.log"
rm -f "$marker" "$log"
fifo="$work/interrupt.fifo"
rm -f "$fifo"
mkfifo "$fifo"

QUORVANT_EXAMPLES="$examples" QUORVANT_STARTED_MARKER="$marker" \
  "$octave" --no-gui --norc --no-line-editing -i <"$fifo" >"$log" 2>&1 &
pid=$!
exec 3>"$fifo"
printf '%s\n' "addpath('$mex_dir'); addpath('$matlab'); addpath('$tests');" \
  "mex_interrupt" \
  "printf('v exists: %d\\n', exist('v', 'var'));" \
  "printf('last error: %s\\n', lasterror().identifier);" \
  "x = Quorvant_mex(quorvant_inputs_from_json(fullfile('$examples', 'default.json')){1:2}, 0, quorvant_inputs_from_json(fullfile('$examples', 'default.json')){4:end}); printf('next call rows: %d\\n', rows(x));" \
  "exit(0)" >&3

waited=0
while [ ! -e "$marker" ] && [ $waited -lt 600 ]; do sleep 0.1; waited=$((waited + 1)); done
if [ ! -e "$marker" ]; then echo "the long call never started"; kill "$pid"; cat "$log"; exit 1; fi
sleep 1
kill -INT "$pid"
exec 3>&-

# The call must stop promptly.
waited=0
while kill -0 "$pid" 2>/dev/null && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
if kill -0 "$pid" 2>/dev/null; then echo "octave did not finish after the interrupt"; kill -9 "$pid"; cat "$log"; exit 1; fi
wait "$pid"
status=$?
cat "$log"
rm -f "$fifo"
[ $status -eq 0 ] || { echo "octave exited with $status"; exit 1; }
grep -q "v exists: 0" "$log" || { echo "the interrupted call returned an output"; exit 1; }
grep -q "last error: quorvant:interrupted" "$log" || { echo "no interrupt error"; exit 1; }
grep -q "next call rows: 4" "$log" || { echo "the interpreter did not run the next call"; exit 1; }
echo "interrupt test passed"
