"""Ctrl-C (a real SIGINT) stops a run; quorvant.Interrupted keeps the finished
copies, bit for bit those of a full run, and marks the others NaN."""

import json
import os
import signal
import subprocess
import sys
from pathlib import Path

import numpy as np

import quorvant
from conftest import same_bits, small_study

HERE = Path(__file__).resolve().parent


def interrupt_child(tmp_path, *flags):
    out = tmp_path / "kept.npz"
    child = subprocess.Popen([sys.executable, str(HERE / "interrupted_child.py"), str(out), *flags],
                             stdout=subprocess.PIPE, text=True, cwd=HERE, env=dict(os.environ))
    try:
        assert child.stdout.readline().strip() == "started"  # waits for the run's own progress report
        child.send_signal(signal.SIGINT)
        state = json.loads(child.stdout.readline())
    finally:
        child.wait(timeout=120)
    assert child.returncode == 0
    return state, out


def test_sigint_keeps_the_finished_copies(tmp_path):
    state, out = interrupt_child(tmp_path)
    assert state["interrupted"] and state["keyboard"]
    assert state["identifier"] == "quorvant:interrupted"
    finished = state["finished"]
    # One thread runs the copies in order; the interrupt came while copies were left.
    assert 1 <= len(finished) < 6 and finished == list(range(1, len(finished) + 1))
    assert not state["complete"] and state["summary_copies"] == len(finished)
    assert f"{len(finished)} of 6 copies finished" in state["message"]

    kept = np.load(out)
    full = quorvant.run(small_study(copies=6, steps=400), threads=1)
    n = len(finished)
    copy_slices = {"Particlevpar": lambda a, s: a[s, :], "collisionguest": lambda a, s: a[s, 0],
                   "step_time": lambda a, s: a[:, s], "carry_time": lambda a, s: a[0, s]}
    for name in quorvant.result_names:
        part = copy_slices.get(name, lambda a, s: a[:, :, s])
        assert same_bits(part(kept[name], slice(0, n)), part(full[name], slice(0, n))), name
        assert np.all(np.isnan(part(kept[name], slice(n, 6)))), name


def test_sigint_before_any_copy_finished_keeps_nothing(tmp_path):
    state, _ = interrupt_child(tmp_path, "--early")
    assert state["interrupted"] and state["keyboard"]
    assert state["results"] is False
