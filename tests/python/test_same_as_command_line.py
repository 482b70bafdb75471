"""The module gives bit for bit the results, console lines and summary of
`quorvant run` on the same parameter file."""

import numpy as np
import pytest

import quorvant
from conftest import EXAMPLES, parameter_file_text, run_cli, same_bits, small_study


@pytest.mark.parametrize("example, rotation", [("default", "written"), ("hard_sphere", "written"),
                                               ("trajectory", "written"), ("hard_sphere", "conserving")])
def test_results_equal_the_command_line(example, rotation, tmp_path):
    path = EXAMPLES / f"{example}.json"
    cli_text = run_cli(path, tmp_path / "cli.json", 4, "--rotation", rotation, summary="text")
    cli = quorvant.load_results(str(tmp_path / "cli.json"))
    cli_summary = cli.summary  # the object `--summary json` prints

    ours = quorvant.run(quorvant.load_params(str(path)), threads=4, rotation=rotation)

    assert list(ours.keys()) == list(quorvant.result_names)
    for name in quorvant.result_names:
        assert same_bits(ours[name], cli[name]), name
        assert ours[name].flags["F_CONTIGUOUS"]
    # The order of the lines follows the threads; the lines do not.
    assert sorted(ours.console) == sorted(cli.console)
    assert ours.summary == cli_summary
    assert list(ours.summary) == list(cli_summary)
    assert ours.summary_text == cli_text
    assert ours.rotation == cli.rotation == rotation
    # The encounter record beside the results, as the command line writes it.
    assert ours.encounter_track.shape == (3,) + ours.vel_track.shape[1:]
    assert same_bits(ours.encounter_track, cli.encounter_track)
    if example != "default":  # molecular mode: the orientation history the summary's T_rot comes from
        assert ours.quat_track.shape == (4,) + ours.vel_track.shape[1:]
        assert "rotational temperature T_rot" in ours.summary_text and "n/a" not in ours.summary_text
    assert ours.finished_copies == cli.finished_copies == [1, 2, 3, 4]
    assert ours.complete and cli.complete


def test_one_thread_gives_the_console_lines_in_order(tmp_path):
    path = EXAMPLES / "hard_sphere.json"
    run_cli(path, tmp_path / "cli.json", threads=1)
    cli = quorvant.load_results(str(tmp_path / "cli.json"))
    ours = quorvant.run(quorvant.load_params(str(path)), threads=1)
    assert ours.console == cli.console
    assert len(ours.console) == 2 + 2 * 4


@pytest.mark.parametrize("extension, rotation", [("json", "written"), ("mat", "written"), ("mat", "conserving")])
def test_saved_result_file_is_the_command_lines_byte_for_byte(extension, rotation, tmp_path):
    path = EXAMPLES / "hard_sphere.json"
    run_cli(path, tmp_path / f"cli.{extension}", 1, "--rotation", rotation)
    ours = quorvant.run(quorvant.load_params(path), threads=1, rotation=rotation)
    ours.save(tmp_path / f"ours.{extension}")
    assert (tmp_path / f"ours.{extension}").read_bytes() == (tmp_path / f"cli.{extension}").read_bytes()
    # Read back and written again in the other format: the other file of the command line.
    other = "mat" if extension == "json" else "json"
    run_cli(path, tmp_path / f"cli.{other}", 1, "--rotation", rotation)
    back = quorvant.load_results(tmp_path / f"cli.{extension}")
    assert back.finished_copies == [1, 2, 3, 4] and back.complete and back.rotation == rotation
    back.save(tmp_path / f"again.{other}")
    again = quorvant.load_results(tmp_path / f"again.{other}")
    theirs = quorvant.load_results(tmp_path / f"cli.{other}")
    for name in quorvant.result_names:
        assert same_bits(again[name], theirs[name]), name
    assert same_bits(again.encounter_track, theirs.encounter_track)
    # A MAT-file holds the summary's figures (null as NaN), not its words.
    mat_summary = again.summary if other == "mat" else back.summary
    json_summary = theirs.summary if other == "mat" else again.summary
    for figure, value in mat_summary.items():
        json_value = json_summary[figure]
        assert same_bits(value, np.nan if json_value is None else float(json_value)), figure


def test_mat_result_file_reads_back_the_same_arrays(tmp_path):
    params = small_study()
    path = tmp_path / "small.json"
    path.write_text(parameter_file_text(params))
    run_cli(path, tmp_path / "cli.mat", threads=2)
    mat = quorvant.load_results(str(tmp_path / "cli.mat"))
    ours = quorvant.run(params, threads=2)
    for name in quorvant.result_names:
        assert same_bits(ours[name], mat[name]), name
    assert mat.summary["cross_section"] == ours.summary["cross_section"]


def test_example_equals_its_parameter_file():
    for name in ["default", "hard_sphere", "trajectory"]:
        built_in = quorvant.example(name)
        from_file = quorvant.load_params(str(EXAMPLES / f"{name}.json"))
        assert list(built_in) == list(quorvant.input_names) == list(from_file)
        for key in built_in:
            assert same_bits(built_in[key], from_file[key]), (name, key)


def test_lists_and_1d_sequences_give_the_same_run_as_2d_arrays():
    params = small_study()
    as_lists = dict(params)
    for name in ["m", "few", "center_of_mass"]:          # rows
        as_lists[name] = np.asarray(params[name]).ravel().tolist()
    for name in ["firstfactor", "secondfactor", "charge_value"]:  # columns
        as_lists[name] = np.asarray(params[name]).ravel()
    as_lists["DATA_atomsr"] = np.ascontiguousarray(params["DATA_atomsr"]).tolist()  # nested lists, C order
    as_lists["I_m"] = np.ascontiguousarray(params["I_m"])
    as_lists["T"] = np.array(params["T"])                 # 0-d array
    as_lists["caller"] = int(params["caller"])            # a Python int
    as_lists["E_0"] = [[params["E_0"]]]
    a = quorvant.run(params, threads=2)
    b = quorvant.run(as_lists, threads=2)
    for name in quorvant.result_names:
        assert same_bits(a[name], b[name]), name


def test_copies_sizes_the_run():
    params = small_study(copies=3)
    del params["Particlevpar"], params["collisionguest"], params["threadc"]
    ours = quorvant.run(params, copies=3, threads=3)
    assert ours.Particlevpar.shape == (3, 3)
    assert ours.collisionguest.shape == (3, 1)
    assert ours.vel_track.shape == (3, 60, 3)
    assert ours.summary["copies"] == 3
    full = quorvant.run(small_study(copies=3), threads=3)
    for name in quorvant.result_names:
        assert same_bits(ours[name], full[name]), name


def test_the_callers_in_out_arrays_are_left_alone_and_results_are_handed_over():
    params = small_study()
    buffer = params["Particlevpar"]
    ours = quorvant.run(params, threads=2)
    assert not np.shares_memory(buffer, ours.Particlevpar)
    assert np.all(buffer == 0)
    assert np.all(ours.Particlevpar != 0)
    # The step histories are the storage the simulation wrote, not copies of it.
    for name in quorvant.result_names:
        assert not ours[name].flags["OWNDATA"] and type(ours[name].base).__name__ == "PyCapsule", name
