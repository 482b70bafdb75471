"""Runs the trajectory example from Python and plots the running drift velocity.

The running drift velocity of a copy after step j is its accumulated
displacement along the field, pos_track[0, j, k], divided by the simulated
time up to that step, the cumulative sum of step_time[:, k]. The plot shows
every copy, their mean, and the summary's drift velocity (after the burn-in)
with its 95% interval.

Run from the repository root after building (the module is in build/python):

    PYTHONPATH=build/python python3 examples/plot_running_drift.py running_drift.png

In a notebook, run the cells below the imports one by one; the figure is the
same.
"""

import sys

import matplotlib

matplotlib.use("Agg")  # no display needed; remove in a notebook to see the figure inline
import matplotlib.pyplot as plt
import numpy as np

import quorvant


def running_drift(results):
    """Time (ns) and running drift velocity (m/s), both steps x copies."""
    elapsed = np.cumsum(results.step_time, axis=0)
    with np.errstate(invalid="ignore", divide="ignore"):
        drift = results.pos_track[0] / elapsed
    drift[elapsed == 0] = np.nan
    return elapsed * 1e9, drift


def plot(results, path):
    t_ns, drift = running_drift(results)
    summary = results.summary
    fig, ax = plt.subplots(figsize=(8, 5))
    for k in range(drift.shape[1]):
        ax.plot(t_ns[:, k], drift[:, k], lw=0.8, alpha=0.5, label=f"copy {k + 1}")
    ax.plot(np.nanmean(t_ns, axis=1), np.nanmean(drift, axis=1), color="black", lw=2, label="mean of the copies")
    v, ci = summary["drift_velocity"], summary["drift_velocity_ci95"]
    if v is not None:
        ax.axhline(v, color="tab:red", ls="--", label=f"summary: {v:.1f} m/s")
        if ci is not None:
            ax.axhspan(v - ci, v + ci, color="tab:red", alpha=0.15, label="95% interval")
    ax.set_xlabel("simulated time (ns)")
    ax.set_ylabel("running drift velocity v_x (m/s)")
    k0, k0_err = summary["reduced_mobility"], summary["reduced_mobility_error"]
    title = f"trajectory example: {drift.shape[1]} copies"
    if k0 is not None and k0_err is not None:
        title += f", K0 = {k0:.3g} +/- {k0_err:.2g} cm^2/(V s)"
    ax.set_title(title)
    ax.legend(fontsize="small")
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def main(argv):
    path = argv[1] if len(argv) > 1 else "running_drift.png"
    params = quorvant.example("trajectory")
    results = quorvant.run(params, progress=True)
    print(results.summary_text, end="")
    plot(results, path)
    print(f"wrote {path}")


if __name__ == "__main__":
    main(sys.argv)
