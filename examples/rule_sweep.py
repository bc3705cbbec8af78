#!/usr/bin/env python3
"""A rule sweep: 100 random soups per rule, each run on a torus, their mean population
recorded every few generations and plotted (with matplotlib when it is installed, else as a
text chart).

    PYTHONPATH=build/python python3 examples/rule_sweep.py [--size 128] [--generations 500]
        [--soups 100] [--plot sweep.png] [RULE ...]
"""
import argparse
import sys

import numpy as np

import tessarel

DEFAULT_RULES = ["B3/S23", "B36/S23", "B3/S12345", "B34/S34", "B368/S245", "B2/S"]


def sweep(rule, soups, size, generations, every):
    """Mean population of `soups` soups of `rule` at generations 0, every, 2 * every, ..."""
    samples = np.zeros((soups, generations // every + 1))
    for soup in range(soups):
        g = tessarel.Grid(size, size, topology="TORUS", rule=rule)
        g.fill_random(35, seed=soup)  # soup k is the same cells for every rule
        samples[soup, 0] = g.population
        for i in range(1, samples.shape[1]):
            g.evolve(every)
            samples[soup, i] = g.population
    return samples.mean(axis=0)


def text_chart(curves, xs, width=60, height=16):
    top = max(c.max() for c in curves.values()) or 1.0
    marks = "*o+x#@%&"
    rows = [[" "] * width for _ in range(height)]
    for (rule, curve), mark in zip(curves.items(), marks):
        for col in range(width):
            v = curve[int(col * (len(curve) - 1) / (width - 1))]
            rows[height - 1 - int(v / top * (height - 1))][col] = mark
    print(f"mean population (top {top:.0f}) over generations 0..{xs[-1]}")
    for row in rows:
        print("|" + "".join(row))
    print("+" + "-" * width)
    for (rule, curve), mark in zip(curves.items(), marks):
        print(f"  {mark} {rule:12} final {curve[-1]:9.1f}")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("rules", nargs="*", default=DEFAULT_RULES)
    p.add_argument("--size", type=int, default=128)
    p.add_argument("--generations", type=int, default=500)
    p.add_argument("--every", type=int, default=10)
    p.add_argument("--soups", type=int, default=100)
    p.add_argument("--plot", help="write the chart to this file (needs matplotlib)")
    args = p.parse_args()

    xs = np.arange(0, args.generations + 1, args.every)
    curves = {}
    for rule in args.rules:
        curves[rule] = sweep(rule, args.soups, args.size, args.generations, args.every)
        print(f"{rule:12} mean population after {args.generations}: {curves[rule][-1]:.1f}", file=sys.stderr)

    try:
        import matplotlib
        matplotlib.use("Agg" if args.plot else matplotlib.get_backend())
        import matplotlib.pyplot as plt
    except ImportError:
        text_chart(curves, xs)
        return
    for rule, curve in curves.items():
        plt.plot(xs, curve, label=rule)
    plt.xlabel("generation")
    plt.ylabel(f"mean population of {args.soups} soups, {args.size}² torus")
    plt.legend()
    if args.plot:
        plt.savefig(args.plot, dpi=120)
        print(f"wrote {args.plot}", file=sys.stderr)
    else:
        plt.show()


if __name__ == "__main__":
    main()
