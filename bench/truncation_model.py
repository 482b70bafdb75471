#!/usr/bin/env python3
"""How much the cross section Omega(1,1) loses when the ion-gas potential is cut
at the radius R of the interaction sphere, for a central model potential.

  bench/truncation_model.py C12 C6 C4 R_C

V(r) = C12/r^12 - C6/r^6 - C4/r^4, energies in kB T, lengths in A. Inside the
sphere the trajectory feels the force only, so the potential it sees is
V(r) - V(R) there and 0 outside; the deflection chi(b, E) follows from the
classical integral, Q(E) = 2 pi int (1 - cos chi) b db and
Omega(1,1) = 1/2 int Q(x kB T) x^2 exp(-x) dx. Prints Omega without the cut
(b up to 6 r_c) and with the cut at R = 1.5 ... 5 R_C, with the relative
change. The constants used in docs/prepare.md (helium, 300 K): C4 =
alpha e^2 / (2 4 pi eps0) = 57.1 kT A^4 (alpha = 0.204956 A^3), C6 = the
sum of 4 eps sigma^6 over the atoms (H 18.3, C and N 165 kT A^6), C12 a
single repulsive core that gives the ion's cross section.
"""
import math, sys

def gauss_legendre(n):
    xs, ws = [], []
    for i in range(1, n + 1):
        x = math.cos(math.pi * (i - 0.25) / (n + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for k in range(2, n + 1):
                p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
            dp = n * (x * p1 - p0) / (x * x - 1)
            dx = p1 / dp; x -= dx
            if abs(dx) < 1e-15: break
        xs.append(x); ws.append(2 / ((1 - x * x) * dp * dp))
    return xs, ws

GX, GW = gauss_legendre(80)

def make_V(C12, C6, C4, R):
    def Vfull(r): return C12 / r**12 - C6 / r**6 - C4 / r**4
    if R is None: return Vfull
    VR = Vfull(R)
    return lambda r: (Vfull(r) - VR) if r < R else 0.0

def turning(V, b, E, rmax):
    F = lambda r: 1 - b * b / (r * r) - V(r) / E
    # largest root of F: scan inward from rmax
    r = rmax; step = 0.02
    if F(r) <= 0: raise RuntimeError("rmax")
    while r > 0.3:
        r2 = r - step
        if F(r2) <= 0:
            lo, hi = r2, r
            for _ in range(60):
                m = 0.5 * (lo + hi)
                if F(m) > 0: hi = m
                else: lo = m
            return hi
        r = r2
    raise RuntimeError("no turning point")

def chi(V, b, E, R):
    if R is not None and b >= R: return 0.0
    rmax = max(3 * b, 30.0) if R is None else R
    r0 = turning(V, b, E, max(rmax, b * 1.0001 + 1e-9))
    # chi = pi - 2 b int_{r0}^inf dr / (r^2 sqrt(F)); u = r0/r, u = 1 - t^2
    s = 0.0
    for x, w in zip(GX, GW):
        t = 0.5 * (x + 1); wt = 0.5 * w
        u = 1 - t * t
        if u <= 0: continue
        r = r0 / u
        G = 1 - (b * u / r0) ** 2 - V(r) / E
        if G <= 0: G = 1e-300
        s += wt * 2 * t / math.sqrt(G)
    return math.pi - 2 * (b / r0) * s

def Q(V, E, R, bmax, nb=400):
    # 2 pi int (1 - cos chi) b db on [0, bmax], composite Gauss in b
    n = nb // 8; edges = [bmax * i / n for i in range(n + 1)]
    xs, ws = gauss_legendre(8); tot = 0.0
    for a, c in zip(edges, edges[1:]):
        for x, w in zip(xs, ws):
            b = 0.5 * (a + c) + 0.5 * (c - a) * x
            tot += 0.5 * (c - a) * w * (1 - math.cos(chi(V, b, E, R))) * b
    return 2 * math.pi * tot

def omega11(C12, C6, C4, R, bmax, nE=24):
    V = make_V(C12, C6, C4, R)
    # 1/2 int Q x^2 e^-x dx, Gauss-Laguerre-like: substitute on [0, 25] with Gauss-Legendre in sqrt(x)
    xs, ws = gauss_legendre(nE); tot = 0.0
    for xg, w in zip(xs, ws):
        y = 0.5 * (xg + 1) * 5.0  # sqrt(E) in [0,5]
        E = y * y
        tot += 0.5 * w * 5.0 * 2 * y * 0.5 * Q(V, E, R, bmax) * E * E * math.exp(-E)
    return tot

if __name__ == "__main__":
    C12, C6, C4, rc = map(float, sys.argv[1:5])
    bmax_full = 6 * rc
    full = omega11(C12, C6, C4, None, bmax_full)
    print(f"full (b<{bmax_full:.1f}): {full:.4f}")
    for f in [1.5, 2, 2.5, 3, 4, 5]:
        R = f * rc
        o = omega11(C12, C6, C4, R, R)
        print(f"R = {f} rc = {R:.2f}: {o:.4f}  ({100*(o/full-1):+.3f}%)", flush=True)
