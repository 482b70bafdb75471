#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the MEX binding need.
# It installs packages and nothing else: no alternative (libblas.so.3,
# liblapack.so.3, ...) and no other system-wide setting is changed. The
# programs and the module carry the reference BLAS and LAPACK inside them
# (linked from libblas-dev's, liblapack-dev's and liblapacke-dev's static
# archives), so results do not depend on which BLAS the machine uses.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  # build
  build-essential cmake pkg-config
  libblas-dev liblapack-dev liblapacke-dev
  # runs shared among the ranks of an MPI job (the command line builds
  # without them too)
  libopenmpi-dev openmpi-bin
  # the Slurm test (label slurm) starts a Slurm of one machine of its own
  slurm-wlm munge
  nlohmann-json3-dev libcli11-dev libmatio-dev
  # PDB and mmCIF structures for `prepare` (header-only; its CIF parser
  # includes the PEGTL headers, which the package does not pull in)
  gemmi-dev tao-pegtl-dev
  # command line plots
  gnuplot-nox
  # MEX binding for GNU Octave
  octave liboctave-dev
  # tests and benchmarks; python3 for the docs test's result reader and
  # scripts/bench.sh; clang and its OpenMP for the fuzz build; clang-format
  # for the style check; OpenBLAS
  # only so that the tests can run the programs and Octave on a BLAS other
  # than ours
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  clang libclang-rt-14-dev libomp-14-dev clang-format
  libopenblas0-pthread
  # the Python module (pybind11, numpy) and its tests and plotting example
  pybind11-dev python3-numpy python3-pytest python3-matplotlib
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
