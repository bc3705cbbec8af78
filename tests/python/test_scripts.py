# The example and the benchmark script still run against the module (small sizes).
import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")


def run(script, *args):
    return subprocess.run([sys.executable, os.path.join(ROOT, script), *args], check=True,
                          capture_output=True, text=True)


def test_rule_sweep_reports_every_rule():
    out = run("examples/rule_sweep.py", "--soups", "3", "--size", "32", "--generations", "20",
              "B3/S23", "B36/S23")
    report = out.stdout + out.stderr
    for rule in ("B3/S23", "B36/S23"):
        assert f"{rule:12} mean population after 20:" in report


def test_python_bench_prints_its_figures():
    out = run("bench/python_bench.py", "--size", "64", "--generations", "16", "--repeat", "1",
              "--numpy-generations", "1")
    assert "grid.evolve(16)" in out.stdout and "numpy" in out.stdout
