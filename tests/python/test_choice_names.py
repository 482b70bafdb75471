"""The names of the choices the module reads (ion model, gas, rotation scheme),
from the table tests/support/choice_names.json that the program's test
(tests/apps/choice_names_test.cpp) reads too: quorvant.prepare and
quorvant.run accept exactly the names the table accepts, and their help
lists the table's names."""

import json
from pathlib import Path

import pytest

import quorvant
from conftest import EXAMPLES, small_study

TABLE = json.loads((Path(__file__).resolve().parents[1] / "support" / "choice_names.json").read_text())
ROWS = [(key, name, accepted) for key in ("model", "gas", "rotation") for name, accepted in TABLE[key]["names"]]


def call_with(key, name):
    choice = TABLE[key]
    if choice["command"] == "prepare":
        return quorvant.prepare(EXAMPLES / "methylammonium.xyz", steps=10, copies=1, **{choice["keyword"]: name})
    return quorvant.run(small_study(copies=1, steps=5), threads=1, **{choice["keyword"]: name})


@pytest.mark.parametrize("key, name, accepted", ROWS, ids=[f"{k}={n!r}" for k, n, _ in ROWS])
def test_the_module_accepts_the_names_of_the_shared_table(key, name, accepted):
    if accepted:
        assert call_with(key, name) is not None
    else:
        with pytest.raises(quorvant.InputError) as caught:
            call_with(key, name)
        message = str(caught.value)
        assert f"'{name}'" in message, message


def listed_text(names, quote):
    quoted = [quote + n + quote for n in names]
    return quoted[0] if len(quoted) == 1 else ", ".join(quoted[:-1]) + " or " + quoted[-1]


@pytest.mark.parametrize("key", ["model", "gas", "rotation"])
def test_help_and_refusals_list_the_names_of_the_shared_table(key):
    choice = TABLE[key]
    function = quorvant.prepare if choice["command"] == "prepare" else quorvant.run
    # The docstring may break a line between two names.
    doc = " ".join(function.__doc__.split())
    assert listed_text(choice["listed"], "'") in doc
    with pytest.raises(quorvant.InputError) as caught:
        call_with(key, "nothing-of-the-kind")
    assert listed_text(choice["listed"], "'") in str(caught.value) or listed_text(choice["listed"], "") in str(caught.value)
