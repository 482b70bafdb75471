#!/usr/bin/env bash
# Runs one input through the command line on one thread (so the console lines
# come in copy order) and compares the result file with the stored one, byte
# for byte. Usage: check_golden.sh QUORVANT PARAMS.json EXPECTED.json
#   or          check_golden.sh QUORVANT PARAMS.json --sha256 SUMS NAME
set -euo pipefail
program=$1 params=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$program" run "$params" --output "$out/result.json" --quiet --threads 1
if [ "$3" = "--sha256" ]; then
  expected=$(awk -v n="$5.json" '$2 == n { print $1 }' "$4")
  actual=$(sha256sum "$out/result.json" | cut -d' ' -f1)
  [ -n "$expected" ] || { echo "no stored checksum for $5" >&2; exit 1; }
  [ "$expected" = "$actual" ] || { echo "$params: result file differs from the stored checksum" >&2; exit 1; }
else
  cmp "$out/result.json" "$3" || { echo "$params: result file differs from $3" >&2; exit 1; }
fi
