"""Inputs that make no sense are refused before the run, naming the input, as
the command line refuses them (part of the fault-injection suite)."""

import math

import numpy as np
import pytest

import quorvant
from conftest import small_study

CASES = [
    # (input, value, words of the message)
    ("T", True, "is a truth value (True or False); give a number"),
    ("T", np.True_, "is a truth value"),
    ("threadc", False, "is a truth value"),
    ("E_0", np.array([[True]]), "is a truth value"),
    ("practdist", math.nan, "must be finite and not negative; it is nan"),
    ("practdist", -1.0, "must be finite and not negative"),
    ("E_0", math.nan, "must be a finite number; it is nan"),
    ("E_0", math.inf, "must be a finite number; it is inf"),
    ("dia", -2.2e-10, "must be finite and not negative"),
]


@pytest.mark.parametrize("name, value, words", CASES, ids=[f"{c[0]}={c[1]!r}" for c in CASES])
def test_nonsense_is_refused_naming_the_input(name, value, words):
    params = small_study()
    params[name] = value
    reports = []
    with pytest.raises(quorvant.InputError) as caught:
        quorvant.run(params, progress=lambda *counts: reports.append(counts))
    assert f"'{name}'" in str(caught.value) and words in str(caught.value)
    assert reports == []  # no copy started


def test_burn_in_of_nan_is_refused():
    with pytest.raises(quorvant.InputError, match="burn_in_ns must be a finite number"):
        quorvant.run(small_study(), burn_in_ns=math.nan)
