"""quorvant.prepare builds the inputs `quorvant prepare` writes, bit for bit,
and its faults raise quorvant.InputError."""

import json
import subprocess

import pytest

import quorvant
from conftest import CLI, EXAMPLES, same_bits, small_study

CASES = [
    # (structure file, keywords of quorvant.prepare, the same as command-line options)
    ("methylammonium.xyz", {}, []),
    ("methylammonium.pqr", {"gas": "N2", "model": "hard-sphere", "copies": 2, "steps": 50},
     ["--gas", "N2", "--model", "hard-sphere", "--copies", "2", "--steps", "50"]),
    ("hydronium.xyz", {"charge": 1, "mixture": "N2=0.1", "temperature": 350.0, "reduced_field": 20.0, "time_ns": 5.0},
     ["--charge", "1", "--mixture", "N2=0.1", "--temperature", "350", "--reduced-field", "20", "--time", "5"]),
    ("tetramethylammonium.txt", {"format": "table", "charge": 1, "model": "sphere", "seed": 7.0, "gas_count": 50},
     ["--format", "table", "--charge", "1", "--model", "sphere", "--seed", "7", "--gas-count", "50"]),
]


@pytest.mark.parametrize("structure, keywords, options", CASES, ids=[c[0] for c in CASES])
def test_prepare_gives_the_command_line_inputs(structure, keywords, options, tmp_path):
    if not CLI:
        pytest.skip("QUORVANT_CLI is not set")
    out = tmp_path / "cli.json"
    subprocess.run([CLI, "prepare", str(EXAMPLES / structure), *options, "--output", str(out)],
                   check=True, capture_output=True)
    ours = quorvant.prepare(EXAMPLES / structure, output=tmp_path / "ours.json", **keywords)
    theirs = quorvant.load_params(out)
    written = quorvant.load_params(tmp_path / "ours.json")
    nitrogen = ["nitrogen"] if any("N2" in o for o in options) else []  # a study with N2 says what its values are
    assert list(ours) == list(quorvant.input_names) + ["description", "rotation"] + nitrogen
    assert theirs.get("nitrogen") == written.get("nitrogen") == ours.get("nitrogen")
    for name in quorvant.input_names:
        assert same_bits(ours[name], theirs[name]), name
        assert same_bits(ours[name], written[name]), name
    assert "Prepared by: quorvant.prepare(" in ours["description"]
    # The study runs the conserving scheme; load_params keeps the file's field.
    assert ours["rotation"] == theirs["rotation"] == written["rotation"] == "conserving"


def test_a_prepared_study_runs():
    params = quorvant.prepare(EXAMPLES / "methylammonium.xyz", model="hard-sphere", copies=2, steps=40)
    r = quorvant.run(params, threads=2)
    assert r.vel_track.shape == (3, 40, 2) and r.complete
    assert r.rotation == "conserving" and r.summary["rotation_source"] == "parameters"


@pytest.mark.parametrize("given, keyword, scheme, source", [
    (None, None, "written", "default"),
    ("conserving", None, "conserving", "parameters"),
    ("frozen", None, "frozen", "parameters"),
    ("conserving", "written", "written", "option"),
    (None, "frozen", "frozen", "option"),
])
def test_run_takes_the_params_rotation_unless_the_keyword_overrides_it(given, keyword, scheme, source):
    params = small_study(copies=1, steps=5)
    if given is not None:
        params["rotation"] = given
    r = quorvant.run(params, threads=1, rotation=keyword)
    assert r.rotation == scheme
    assert r.summary.get("rotation_source", "default") == source
    assert ("(the default" in r.summary_text) == (source == "default")


@pytest.mark.parametrize("value", ["Conserving", 1])
def test_a_params_rotation_naming_no_scheme_is_an_input_error(value):
    params = small_study(copies=1, steps=5)
    params["rotation"] = value
    with pytest.raises(quorvant.InputError, match='"rotation" must be'):
        quorvant.run(params, threads=1)


@pytest.mark.parametrize("keywords, words", [
    ({"gas": "Xe"}, "unknown gas 'Xe'"),
    ({"model": "soft"}, "model must be"),
    ({"steps": 10, "time_ns": 1.0}, "give steps or time_ns, not both"),
    ({"reduced_field": 10.0, "field": 1e5}, "give reduced_field or field, not both"),
    ({"copies": 300}, "copies must lie between 1 and 256"),
    ({"mixture": "N2"}, "mixture must be 'GAS=FRACTION'"),
    ({"format": "cif"}, "format must be"),
])
def test_prepare_faults_are_input_errors(keywords, words):
    with pytest.raises(quorvant.InputError, match=words):
        quorvant.prepare(EXAMPLES / "methylammonium.xyz", **keywords)


def test_run_applies_the_command_lines_checks_of_physical_sense():
    params = quorvant.example("hard_sphere")
    params["m_w"] = 0.0
    with pytest.raises(quorvant.InputError) as caught:
        quorvant.run(params)
    assert caught.value.input == "m_w"
    params = quorvant.example("hard_sphere")
    params["threadc"], params["ttotal"] = 1.0, 5.0
    params["I_minvc"] = params["I_minvc"] * 2
    with pytest.warns(UserWarning, match="I_minvc"):
        quorvant.run(params, threads=1)


def test_prepare_many_gives_the_command_lines_studies_per_conformer(tmp_path):
    if not CLI:
        pytest.skip("QUORVANT_CLI is not set")
    conformers = EXAMPLES / "glycylglycine_conformers.pdb"
    energies = EXAMPLES / "glycylglycine_conformers_energies.txt"
    subprocess.run([CLI, "prepare", str(conformers), "--steps", "20", "--energies", str(energies),
                    "--output-dir", str(tmp_path / "cli")], check=True, capture_output=True)
    ours = quorvant.prepare_many([conformers], steps=20, energies=energies, output_dir=tmp_path / "ours")
    assert len(ours) == 3
    for k, params in enumerate(ours, start=1):
        theirs = quorvant.load_params(tmp_path / "cli" / f"glycylglycine_conformers-{k}.json")
        for name in quorvant.input_names:
            assert same_bits(params[name], theirs[name]), name
        assert f"Conformer {k} of 3" in params["description"]
    listed = json.loads((tmp_path / "ours" / "ensemble.json").read_text())
    assert listed == json.loads((tmp_path / "cli" / "ensemble.json").read_text().replace(
        str(tmp_path / "cli"), str(tmp_path / "ours")))
    assert [c["energy_kJ_per_mol"] for c in listed["conformers"]] == pytest.approx(
        [24.1342 * 4.184, 24.3754 * 4.184, 24.8555 * 4.184])
    # The conformers differ; one file of one structure gives one study.
    assert not same_bits(ours[0]["DATA_atomsr"], ours[1]["DATA_atomsr"])
    assert len(quorvant.prepare_many(EXAMPLES / "glycylglycine.sdf", steps=20)) == 1


def test_prepare_refuses_a_file_of_several_conformers():
    with pytest.raises(quorvant.InputError, match="holds 3 structures"):
        quorvant.prepare(EXAMPLES / "glycylglycine_conformers.pdb")


def test_ensemble_table_of_prepared_and_run_conformers(tmp_path):
    studies = quorvant.prepare_many(EXAMPLES / "glycylglycine_conformers.pdb", model="hard-sphere", copies=2,
                                    steps=30, energies=EXAMPLES / "glycylglycine_conformers_energies.txt",
                                    output_dir=tmp_path)
    with pytest.raises(quorvant.InputError, match="no result file"):
        quorvant.ensemble_table(tmp_path / "ensemble.json")
    for k, params in enumerate(studies, start=1):
        quorvant.run(params, threads=2).save(tmp_path / f"glycylglycine_conformers-{k}.result.json")
    table = quorvant.ensemble_table(tmp_path / "ensemble.json")
    assert [c["title"] for c in table["conformers"]] == ["model 1", "model 2", "model 3"]
    assert sum(c["weight"] for c in table["conformers"]) == pytest.approx(1)
    assert table["boltzmann_mean"]["cross_section"] == pytest.approx(
        sum(c["weight"] * c["cross_section"] for c in table["conformers"]))


def test_prepare_many_takes_energies_from_a_data_item(tmp_path):
    quorvant.prepare_many(EXAMPLES / "glycylglycine_conformers.sdf", steps=20, energy_field="Energy:kcal/mol",
                          output_dir=tmp_path)
    listed = json.loads((tmp_path / "ensemble.json").read_text())
    assert [c["energy_kJ_per_mol"] for c in listed["conformers"]] == pytest.approx(
        [24.1342 * 4.184, 24.3754 * 4.184, 24.8555 * 4.184])
    with pytest.raises(quorvant.InputError, match="give energies or energy_field, not both"):
        quorvant.prepare_many(EXAMPLES / "glycylglycine_conformers.sdf", energy_field="Energy:kcal/mol",
                              energies=EXAMPLES / "glycylglycine_conformers_energies.txt")
