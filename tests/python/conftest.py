"""Shared fixtures of the Python module's tests.

CTest runs them with PYTHONPATH at the built module and these variables:
QUORVANT_CLI (the command line program), QUORVANT_EXAMPLES (examples/).
"""

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import quorvant

CLI = os.environ.get("QUORVANT_CLI", "")
EXAMPLES = Path(os.environ.get("QUORVANT_EXAMPLES", Path(__file__).resolve().parents[2] / "examples"))


def run_cli(params_path, output_path, threads, *options, summary="json"):
    """Runs `quorvant run`; returns the summary object it prints (summary="json")
    or its text summary (summary="text")."""
    if not CLI:
        pytest.skip("QUORVANT_CLI is not set")
    done = subprocess.run(
        [CLI, "run", str(params_path), "--output", str(output_path), "--threads", str(threads), "--summary", summary,
         *options],
        check=True, capture_output=True, text=True)
    if summary == "text":
        return done.stdout[done.stdout.index("--- summary ---"):]
    return json.loads(done.stdout.splitlines()[-1])


def same_bits(a, b):
    """Equal extents and the same bytes (NaN payloads included)."""
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and np.asfortranarray(a).tobytes("F") == np.asfortranarray(b).tobytes("F")


def small_study(copies=2, steps=60):
    """The hard-sphere example cut down to a fraction of a second."""
    params = quorvant.example("hard_sphere")
    params["ttotal"] = float(steps)
    params["threadc"] = float(copies)
    params["Particlevpar"] = np.zeros((copies, 3))
    params["collisionguest"] = np.zeros((copies, 1))
    return params


def parameter_file_text(params):
    """A parameter file of a dict of inputs (17 significant digits: exact)."""
    def number(x):
        return "\"NaN\"" if np.isnan(x) else ("\"Inf\"" if x == np.inf else ("\"-Inf\"" if x == -np.inf else repr(float(x))))
    members = []
    for name, value in params.items():
        a = np.atleast_2d(np.asarray(value, dtype=float))
        if a.size == 0:
            text = '{"size": [%d, %d]}' % a.shape
        else:
            text = "[" + ", ".join("[" + ", ".join(number(x) for x in row) + "]" for row in a) + "]"
        members.append('"%s": %s' % (name, text))
    return "{" + ", ".join(members) + "}"
