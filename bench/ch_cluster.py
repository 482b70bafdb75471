#!/usr/bin/env python3
"""A C/H cluster of N atoms for the size benchmarks: a compact blob of sites
of a jittered cubic lattice (1.5 A apart) nearest to the centre, every third
atom carbon and the rest hydrogen, written as XYZ. The same N and seed give
the same file.

    bench/ch_cluster.py N OUT.xyz [SEED]
"""
import random
import sys


def cluster(n, seed):
    rng = random.Random(seed)
    side = 1
    while side**3 < 2 * n:
        side += 1
    half = (side - 1) / 2
    sites = [(i - half, j - half, k - half) for i in range(side) for j in range(side) for k in range(side)]
    sites.sort(key=lambda p: (p[0] ** 2 + p[1] ** 2 + p[2] ** 2, p))
    atoms = []
    for a, (x, y, z) in enumerate(sites[:n]):
        element = "C" if a % 3 == 0 else "H"
        jitter = [rng.uniform(-0.15, 0.15) for _ in range(3)]
        atoms.append((element, 1.5 * x + jitter[0], 1.5 * y + jitter[1], 1.5 * z + jitter[2]))
    return atoms


def main():
    n = int(sys.argv[1])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    atoms = cluster(n, seed)
    with open(sys.argv[2], "w") as out:
        out.write(f"{n}\nC/H cluster of {n} atoms, seed {seed}\n")
        for element, x, y, z in atoms:
            out.write(f"{element} {x:.4f} {y:.4f} {z:.4f}\n")


if __name__ == "__main__":
    main()
