#!/usr/bin/env bash
# Runs a command with a BLAS and LAPACK other than the reference ones within
# its reach, the way a user's machine can bring them in:
#   path     their folder first on the library path: what a process sees on a
#            machine whose libblas.so.3 / liblapack.so.3 are switched to them,
#            or with a user's own LD_LIBRARY_PATH;
#   preload  loaded into the process before anything else, so that their
#            symbols come first for every lookup;
#   switched the machine's libblas.so.3 and liblapack.so.3 alternatives
#            pointing at them, seen only by the command: it runs in a private
#            mount namespace over a private copy of /etc/alternatives, so the
#            machine itself is never changed. Needs the right to make a mount
#            namespace (root); without it the run ends with status 77 (skipped).
# Usage: with_foreign_blas.sh path|preload|switched FOLDER COMMAND [ARGUMENT...]
set -euo pipefail
mode=$1 folder=$2
shift 2
for library in libblas.so.3 liblapack.so.3; do
  if [ ! -e "$folder/$library" ]; then
    echo "$folder/$library is missing: install libopenblas0-pthread (scripts/install-deps.sh does)" >&2
    exit 1
  fi
done
case $mode in
  path) export LD_LIBRARY_PATH="$folder${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ;;
  preload) export LD_PRELOAD="$folder/libblas.so.3 $folder/liblapack.so.3${LD_PRELOAD:+ $LD_PRELOAD}" ;;
  switched)
    if [ -z "${QUORVANT_PRIVATE_MOUNTS:-}" ]; then
      if ! unshare --mount --propagation private true 2>/dev/null; then
        echo "no private mount namespace can be made here (root needed): not run" >&2
        exit 77
      fi
      QUORVANT_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private "$0" switched "$folder" "$@"
    fi
    private=$(mktemp -d)
    trap 'umount /etc/alternatives 2>/dev/null; rm -rf "$private"' EXIT
    cp -a /etc/alternatives/. "$private/"
    for library in libblas.so.3 liblapack.so.3; do
      links=("$private/$library"-*)
      [ -L "${links[0]}" ] || { echo "no $library alternative on this machine" >&2; exit 1; }
      for link in "${links[@]}"; do ln -sfn "$folder/$library" "$link"; done
    done
    mount --bind "$private" /etc/alternatives
    # The library a program asking for libblas.so.3 now gets.
    found=$(ldconfig -p | awk '$1 == "libblas.so.3" && $NF ~ /^\// && !seen++ { print $NF }')
    if [ "$(readlink -f "$found")" != "$(readlink -f "$folder/libblas.so.3")" ]; then
      echo "the switched alternative did not take: libblas.so.3 is $(readlink -f "$found")" >&2
      exit 1
    fi
    "$@"
    exit
    ;;
  *)
    echo "unknown mode '$mode' (path, preload or switched)" >&2
    exit 2
    ;;
esac
exec "$@"
