#!/usr/bin/env python3
"""grid.evolve(N) from Python against the same from C++ and against a NumPy `roll` Life step,
on a W x W 50% torus soup (B3/S23), all cores. Prints the median of each and the ratios.

    PYTHONPATH=build-bench/python /usr/bin/python3 bench/python_bench.py \\
        --bench build-bench/bench/tessarel_bench [--size 4096] [--generations 1000] [--repeat 15]

The C++ figure is tessarel_bench --soup (Evolve(N) timed inside the process, the same kind of
soup from its own seed: the step takes the same time for any 50% soup). NumPy runs only a few
generations (--numpy-generations) and is compared per generation."""
import argparse
import statistics
import subprocess
import time

import numpy as np

import tessarel


def numpy_life_step(a):
    n = sum(np.roll(np.roll(a, dy, 0), dx, 1) for dy in (-1, 0, 1) for dx in (-1, 0, 1) if dy or dx)
    return ((n == 3) | ((a == 1) & (n == 2))).astype(np.uint8)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--bench", help="tessarel_bench, for the C++ figure")
    p.add_argument("--size", type=int, default=4096)
    p.add_argument("--generations", type=int, default=1000)
    p.add_argument("--numpy-generations", type=int, default=5)
    p.add_argument("--repeat", type=int, default=15)
    args = p.parse_args()
    w, n = args.size, args.generations
    cells = float(w) * w

    soup = tessarel.Grid(w, w, topology="TORUS", rule="B3/S23")
    soup.fill_random(50, seed=20261224)

    def python_run():
        g = soup.clone()
        # Both buffers in memory before the clock starts, as the C++ benchmark does.
        g.reverse_lr()
        g.reverse_lr()
        t0 = time.perf_counter()
        g.evolve(n)
        return time.perf_counter() - t0

    def cpp_run():
        out = subprocess.run([args.bench, "--soup", str(w), str(w), str(n), "0"], check=True,
                             capture_output=True, text=True).stdout
        return float(out.split()[0])

    # Pairs run back to back, so that a busy machine slows both sides of a pair alike; the
    # overhead is the median of the pairs' ratios.
    python_times, cpp_times, ratios = [], [], []
    for _ in range(args.repeat):
        python_times.append(python_run())
        if args.bench:
            cpp_times.append(cpp_run())
            ratios.append(python_times[-1] / cpp_times[-1])
    py = statistics.median(python_times)
    print(f"python  grid.evolve({n}) at {w}^2: {py:.4f} s  {cells * n / py:.3g} cells/s")
    if args.bench:
        cpp = statistics.median(cpp_times)
        print(f"C++     Evolve({n}) at {w}^2:      {cpp:.4f} s  {cells * n / cpp:.3g} cells/s")
        spread = ""
        if len(ratios) >= 2:
            q = statistics.quantiles(ratios, n=4)
            spread = f"; quartiles {100.0 * (q[0] - 1):+.1f} % to {100.0 * (q[2] - 1):+.1f} %"
        print(f"python overhead: {100.0 * (statistics.median(ratios) - 1):+.2f} % (median of {len(ratios)} "
              f"pairs{spread}; target < 1 %)")

    # What a call costs beyond its generations (argument checks, the GIL given up and taken back,
    # the signal check, the step's set-up): evolve(1) on the smallest grid, whose step is almost
    # nothing. A long run pays it once a slice.
    tiny = tessarel.Grid(16, 16)
    calls = 20000
    t0 = time.perf_counter()
    for _ in range(calls):
        tiny.evolve(1)
    per_call = (time.perf_counter() - t0) / calls
    slice_generations = max(8, ((1 << 30) // (w * w)) & ~7)
    slices = -(-n // slice_generations)
    reference = statistics.median(cpp_times) if args.bench else py
    print(f"one call of evolve (16^2, 1 generation): {per_call * 1e6:.2f} us; grid.evolve({n}) at {w}^2 runs "
          f"{slices} slices, at most {100.0 * slices * per_call / reference:.3f} % of the run")

    a = (np.asarray(soup) == tessarel.NEWBORN).astype(np.uint8)
    k = args.numpy_generations
    t0 = time.perf_counter()
    for _ in range(k):
        a = numpy_life_step(a)
    npy = (time.perf_counter() - t0) / k
    print(f"numpy   roll step at {w}^2: {npy:.4f} s a generation  {cells / npy:.3g} cells/s")
    print(f"tessarel from python against numpy: {npy / (py / n):.0f} x faster per generation")


if __name__ == "__main__":
    main()
