"""Runs a study that the parent interrupts with SIGINT (the test in
test_interrupt.py). Prints "started" once the run reports progress (after a
copy finished, or after the first step with --early), then, on the
interrupt, saves what quorvant.Interrupted holds."""

import json
import sys

import numpy as np

import quorvant
from conftest import small_study

out, early = sys.argv[1], "--early" in sys.argv
told = False


def report(copies_done, copies, steps_done, steps):
    global told
    if not told and (copies_done >= 1 or (early and steps_done >= 1)):
        told = True
        print("started", flush=True)


try:
    quorvant.run(small_study(copies=6, steps=400), threads=1, progress=report)
    print(json.dumps({"interrupted": False}))
except quorvant.Interrupted as interrupt:
    r = interrupt.results
    state = {"interrupted": True, "keyboard": isinstance(interrupt, KeyboardInterrupt),
             "identifier": interrupt.identifier, "message": str(interrupt), "results": r is not None}
    if r is not None:
        state.update(finished=r.finished_copies, complete=r.complete, summary_copies=r.summary["copies"])
        np.savez(out, **r.arrays)
    print(json.dumps(state), flush=True)
