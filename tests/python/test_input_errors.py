"""A rejected input raises quorvant.InputError naming it, before any copy runs."""

import json

import numpy as np
import pytest

import quorvant
from conftest import small_study


def change(name, value):
    def apply(params):
        params[name] = value
    return apply


def remove(name):
    def apply(params):
        del params[name]
    return apply


CASES = [
    # (what is done to the inputs, the input named, words of the message)
    (remove("T"), "T", "is missing"),
    (change("Tx", 300.0), "Tx", "did you mean 'T'"),
    (change("I_minvc", np.eye(2)), "I_minvc", "must be 3x3 (it is 2x2)"),
    (change("DATA_atomsr", np.zeros(5)), "DATA_atomsr", "neither a row nor a column"),
    (change("m", np.zeros((1, 2, 2))), "m", "3 dimensions"),
    (change("few", [[1.0, 2.0], [3.0]]), "few", "cannot be read as numbers"),
    (change("T", "300"), "T", "is text"),
    (change("E_0", None), "E_0", "is None"),
    (change("seed", 1 + 2j), "seed", "is complex"),
    (change("T", [300.0, 310.0]), "T", "must be 1x1 (it is 1x2)"),
    (change("firstfactor", np.zeros((2, 2))), "firstfactor", "must be <=150000x1"),
    (change("threadc", -1.0), "threadc", "must not be negative"),
    (change("threadc", 5.0), "Particlevpar", "at least fix(threadc) = 5 rows"),
]


@pytest.mark.parametrize("mutate, name, words", CASES, ids=[c[1] + ": " + c[2] for c in CASES])
def test_bad_input_is_named_and_nothing_runs(mutate, name, words):
    params = small_study()
    mutate(params)
    reports = []
    with pytest.raises(quorvant.InputError) as caught:
        quorvant.run(params, progress=lambda *counts: reports.append(counts))
    error = caught.value
    assert isinstance(error, ValueError) and isinstance(error, quorvant.Error)
    assert error.input == name
    assert f"'{name}'" in str(error) and words in str(error)
    assert error.identifier == "quorvant:badInput"
    assert error.message == str(error)
    assert error.results is None
    assert reports == []  # no copy started


@pytest.mark.parametrize("options, words", [
    ({"threads": 0}, "threads must lie between 1 and"),
    ({"copies": 257}, "copies must lie between 0 and 256"),
    ({"charge": 0}, "charge must be a nonzero integer"),
    ({"burn_in_ns": -1.0}, "burn_in_ns must be"),
])
def test_bad_options_are_rejected(options, words):
    with pytest.raises(quorvant.InputError, match=words):
        quorvant.run(small_study(), **options)


def test_file_errors_carry_message_and_identifier(tmp_path):
    bad = tmp_path / "bad.json"
    bad.write_text('{"caller": 1}')
    with pytest.raises(quorvant.InputError) as caught:
        quorvant.load_params(str(bad))
    assert caught.value.input == "m_w" and "is missing" in str(caught.value)
    with pytest.raises(quorvant.Error) as caught:
        quorvant.load_results(str(tmp_path / "none.json"))
    assert str(tmp_path / "none.json") in str(caught.value)
    with pytest.raises(quorvant.Error, match="no example named 'nope'"):
        quorvant.example("nope")


def test_a_result_file_naming_no_rotation_scheme_is_refused(tmp_path):
    saved = tmp_path / "run.json"
    quorvant.run(small_study(copies=1, steps=5), threads=1, rotation="conserving").save(saved)
    doc = json.loads(saved.read_text())
    assert quorvant.load_results(saved).rotation == doc["rotation"] == "conserving"
    doc["rotation"] = "Conserving"
    saved.write_text(json.dumps(doc))
    with pytest.raises(quorvant.InputError) as caught:
        quorvant.load_results(saved)
    assert str(saved) in str(caught.value)
    assert '"Conserving"' in str(caught.value) and '"written", "conserving" and "frozen"' in str(caught.value)


def test_progress_line_and_callable(capsys):
    seen = []
    quorvant.run(small_study(copies=2, steps=30), threads=1, progress=lambda *counts: seen.append(counts))
    assert seen[-1] == (2, 2, 60, 60)
    assert all(a <= b for a, b in zip(seen, seen[1:]))
    quorvant.run(small_study(copies=2, steps=30), threads=1, progress=True)
    assert "progress: 2/2 copies, 60/60 steps (100.0%)" in capsys.readouterr().err


def test_summary_options_change_the_summary_as_on_the_command_line():
    plain = quorvant.run(small_study(), threads=2)
    doubled = quorvant.run(small_study(), threads=2, charge=2, burn_in_ns=1.0)
    assert plain.summary["charge"] == 1 and doubled.summary["charge"] == 2
    assert doubled.summary["charge_source"] == "--charge"
    assert doubled.summary["burn_in"] == pytest.approx(1e-9)
    assert doubled.summary["cross_section"] != plain.summary["cross_section"]
