#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the MEX binding need,
# then pins the reference BLAS and LAPACK so that results are the same on every
# machine (Octave pulls in OpenBLAS, which would otherwise take over libblas.so.3).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  build-essential cmake pkg-config
  libblas-dev liblapack-dev liblapacke-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libmatio-dev
  gnuplot-nox octave liboctave-dev
  python3
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
arch_dir=/usr/lib/x86_64-linux-gnu
if [ -e "$arch_dir/blas/libblas.so.3" ]; then
  update-alternatives --set libblas.so.3-x86_64-linux-gnu "$arch_dir/blas/libblas.so.3" >/dev/null
fi
if [ -e "$arch_dir/lapack/liblapack.so.3" ]; then
  update-alternatives --set liblapack.so.3-x86_64-linux-gnu "$arch_dir/lapack/liblapack.so.3" >/dev/null
fi
