#!/usr/bin/env python3
"""Statistical checks of `quorvant sample` on prepared studies.

    bench/sampled_checks.py STUDY.json [STUDY.json ...] [--seeds N] [--precision P] [--box]

For each study:
  * N independent seeds with the adaptive steps: the spread of the N
    estimates against the mean standard error they report (their ratio
    should be near 1; the reported error is honest);
  * the same N seeds with the study's fixed steps (the box's own scheme):
    the two means and their difference in combined standard errors;
  * with --box, `quorvant run --rotation conserving --precision P`: the
    cross section from the box's encounters at the study's (low) field,
    against the sampled mean.
The program is build/bin/quorvant, or $QUORVANT.
"""
import argparse
import json
import math
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.environ.get("QUORVANT", os.path.join(ROOT, "build", "bin", "quorvant"))


def sample(study, seed, precision, steps):
    out = subprocess.run([PROGRAM, "sample", study, "--seed", str(seed), "--precision", str(precision),
                          "--steps", steps, "--summary", "json", "-q"], check=True, capture_output=True, text=True)
    r = json.loads(out.stdout)
    return r["cross_section_A2"], r["standard_error_A2"]


def box(study, precision):
    out = subprocess.run([PROGRAM, "run", study, "--rotation", "conserving", "--precision", str(precision),
                          "--summary", "json", "-q"], check=True, capture_output=True, text=True)
    s = json.loads(out.stdout)
    s = s.get("summary", s)
    return s["encounter_cross_section"], s["encounter_cross_section_error"], s.get("effective_temperature")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("studies", nargs="+")
    parser.add_argument("--seeds", type=int, default=10)
    parser.add_argument("--precision", type=float, default=0.02)
    parser.add_argument("--box", action="store_true")
    args = parser.parse_args()
    for study in args.studies:
        name = os.path.basename(study)
        means = {}
        for steps in ("adaptive", "fixed"):
            runs = [sample(study, seed, args.precision, steps) for seed in range(1, args.seeds + 1)]
            values = [v for v, _ in runs]
            spread = statistics.stdev(values)
            reported = statistics.mean(e for _, e in runs)
            mean = statistics.mean(values)
            means[steps] = (mean, spread / math.sqrt(len(values)))
            print(f"{name:32s} {steps:8s} mean {mean:9.3f} +/- {means[steps][1]:6.3f} A^2 over {len(values)} seeds; "
                  f"spread {spread:.3f}, reported error {reported:.3f}, ratio {spread / reported:.2f}")
        (a, ea), (f, ef) = means["adaptive"], means["fixed"]
        print(f"{name:32s} adaptive - fixed {a - f:+.3f} A^2 = {(a - f) / math.hypot(ea, ef):+.2f} combined errors")
        if args.box:
            b, eb, t_eff = box(study, args.precision / 2)
            print(f"{name:32s} box encounters {b:.3f} +/- {eb:.3f} A^2 (T_eff {t_eff:.1f} K); sampled - box "
                  f"{(a - b) / math.hypot(ea, eb):+.2f} combined errors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
