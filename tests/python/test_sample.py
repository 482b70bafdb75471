"""quorvant.sample gives what `quorvant sample` gives, whatever the thread
count, and refuses what it cannot take, naming the input."""

import json
import subprocess

import pytest

import quorvant
from conftest import CLI, EXAMPLES


@pytest.fixture(scope="module")
def study():
    return quorvant.prepare(EXAMPLES / "hydronium.xyz", charge=1)


def test_sample_matches_the_command_line_and_not_the_thread_count(study, tmp_path):
    if not CLI:
        pytest.skip("QUORVANT_CLI is not set")
    ours = [quorvant.sample(study, precision=0.04, threads=t, seed=3) for t in (1, 3)]
    assert ours[0] == ours[1]
    assert ours[0]["end"] == "reached precision"
    assert ours[0]["relative_error"] <= 0.04
    assert ours[0]["trajectories"] == sum(s["trajectories"] for s in ours[0]["strata"])
    params = tmp_path / "p.json"
    quorvant.prepare(EXAMPLES / "hydronium.xyz", charge=1, output=params)
    out = subprocess.run([CLI, "sample", str(params), "--precision", "4%", "--seed", "3", "--summary", "json", "-q"],
                         check=True, capture_output=True, text=True)
    assert json.loads(out.stdout) == ours[0]


@pytest.mark.parametrize("change, keywords, named", [
    ({"T": 0.0}, {}, "T"),
    ({"caller": 0.0}, {}, "caller"),
    ({"EHSS": 1.0}, {}, "EHSS"),
    ({}, {"steps": "sideways"}, None),
    ({}, {"rotation": "Conserving"}, None),
    ({}, {"precision": 1.5}, None),
])
def test_sample_refuses_what_it_cannot_take(study, change, keywords, named):
    params = dict(study)
    params.update(change)
    with pytest.raises(quorvant.InputError) as caught:
        quorvant.sample(params, **keywords)
    assert caught.value.input == named
