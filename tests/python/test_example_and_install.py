"""The plotting example runs and writes its figure; `cmake --install` gives an
importable module."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import EXAMPLES


def test_plot_example_writes_a_png(tmp_path):
    png = tmp_path / "drift.png"
    done = subprocess.run([sys.executable, str(EXAMPLES / "plot_running_drift.py"), str(png)],
                          capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert "--- summary ---" in done.stdout and "reduced mobility K0" in done.stdout
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert png.stat().st_size > 10000  # a drawn figure, not an empty canvas


def test_installed_module_imports_and_runs(tmp_path):
    build, site = os.environ.get("QUORVANT_BUILD_DIR"), os.environ.get("QUORVANT_PYTHON_INSTALL_DIR")
    if not build or not site:
        pytest.skip("QUORVANT_BUILD_DIR and QUORVANT_PYTHON_INSTALL_DIR are not set")
    cmake = os.environ.get("QUORVANT_CMAKE", "cmake")
    subprocess.run([cmake, "--install", build, "--prefix", str(tmp_path)], check=True, capture_output=True)
    env = dict(os.environ, PYTHONPATH=str(tmp_path / site))
    code = ("import quorvant; print(quorvant.__file__); "
            "r = quorvant.run(quorvant.example('hard_sphere'), copies=1, threads=1); print(r.summary['copies'])")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    module_file, copies = done.stdout.split()
    assert Path(module_file).resolve().is_relative_to(tmp_path.resolve())
    assert copies == "1"
