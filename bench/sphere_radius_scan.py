#!/usr/bin/env python3
"""The cost and the cross section of a trajectory-method study at one radius of
the interaction sphere, for the table of docs/prepare.md (practdist).

  bench/sphere_radius_scan.py STRUCTURE.xyz R_OVER_RC THREADS [prepare options...]

Prepares STRUCTURE in helium with the default low field and practdist =
R_OVER_RC * r_c rounded up to 0.1 A (r_c read from the description of a study
prepared by the rule; R_OVER_RC 'rule' keeps the rule), runs it with the
conserving rotation scheme and prints one JSON line: the radius, the CPU
seconds of the run (user + system), the summary's figures from the
encounters and the drift, and the CPU seconds per 1% relative error,
cpu * (error / 1%)^2. Pass --copies K --steps S (and --seed X for an
independent repeat) after THREADS to fix the work; QUORVANT names the
program (default build/bin/quorvant).
"""
import json, math, os, re, resource, subprocess, sys, tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
program = os.environ.get("QUORVANT", os.path.join(root, "build", "bin", "quorvant"))
structure, factor, threads, extra = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
work = tempfile.mkdtemp()
base = [program, "prepare", structure, "--gas", "He", "--model", "trajectory"] + extra
ruled = os.path.join(work, "rule.json")
subprocess.run(base + ["--output", ruled], check=True, capture_output=True)
rc = float(re.search(r"contact distance r_c = ([0-9.eE+-]+) A", json.load(open(ruled))["description"]).group(1))
study = ruled
if factor != "rule":
    study = os.path.join(work, "study.json")
    radius = math.ceil(rc * float(factor) * 10 - 1e-9) / 10
    subprocess.run(base + ["--practdist", f"{radius:.1f}", "--output", study], check=True, capture_output=True)
params = json.load(open(study))
before = resource.getrusage(resource.RUSAGE_CHILDREN)
run = subprocess.run([program, "run", study, "--threads", threads, "--quiet", "--summary", "json",
                      "--rotation", "conserving"], capture_output=True, text=True)
after = resource.getrusage(resource.RUSAGE_CHILDREN)
if run.returncode != 0:
    sys.exit("sphere_radius_scan.py: the run failed: " + run.stderr.strip()[-400:])
cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
summary = json.loads(run.stdout.strip().splitlines()[-1])
summary = summary.get("summary", summary)
out = {"structure": structure, "r_c": rc, "practdist": params["practdist"], "R_over_rc": params["practdist"] / rc,
       "cpu": cpu}
for name in ["encounter_cross_section", "encounter_cross_section_error", "encounter_cross_section_batch_error",
             "encounter_cross_section_relative_error", "cross_section", "cross_section_error", "encounters_per_copy",
             "encounter_temperature", "rotational_temperature", "simulated_time_per_copy"]:
    out[name] = summary.get(name)
relative = out["encounter_cross_section_relative_error"]
out["cpu_per_1_percent"] = cpu * (relative / 0.01) ** 2 if relative else None
print(json.dumps(out))
