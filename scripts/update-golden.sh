#!/usr/bin/env bash
# Rewrites the golden result files from a build's command line. Only for a
# change that is meant to change results: say so in its commit message.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-"$root/build/bin/quorvant"}
golden="$root/tests/golden"
for example in default hard_sphere trajectory; do
  "$program" run "$golden/$example.params.json" --output "$golden/$example.result.json" --quiet --threads 1
  "$program" run "$root/examples/$example.json" --output "$golden/$example.json" --quiet --threads 1
done
(cd "$golden" && sha256sum default.json hard_sphere.json trajectory.json > examples.sha256 && rm default.json hard_sphere.json trajectory.json)
