"""A program that exits while a run (or a sampling) goes on in a daemon
thread exits cleanly: the thread, finding the interpreter shut down when it
would take the lock back, is left asleep instead of ending the process."""

import os
import subprocess
import sys

import pytest

SCRIPT = """
import sys, threading, time
import quorvant
call, delay = sys.argv[1], float(sys.argv[2])
if call == "run":
    params = quorvant.example("default")
    params["ttotal"] = 200000
    work = lambda: quorvant.run(params)
else:
    study = quorvant.prepare(sys.argv[3], charge=1)
    work = lambda: quorvant.sample(study, precision=0.0005, seed=1)
threading.Thread(target=work, daemon=True).start()
time.sleep(delay)
print("exiting", flush=True)
"""

# (call, seconds before the main thread exits): at once, while the call
# starts, and while it has run a while.
CASES = [("run", 0.0), ("run", 0.05), ("run", 0.3), ("run", 1.0), ("sample", 0.05), ("sample", 0.5)]


@pytest.mark.parametrize("call,delay", CASES)
def test_exit_during_a_call_in_a_daemon_thread_is_clean(call, delay):
    xyz = os.path.join(os.environ.get("QUORVANT_EXAMPLES", "../../examples"), "hydronium.xyz")
    done = subprocess.run([sys.executable, "-c", SCRIPT, call, str(delay), xyz], capture_output=True, text=True,
                          timeout=120, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    assert done.stdout == "exiting\n"
    assert "terminate called" not in done.stderr
