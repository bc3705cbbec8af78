# Grid.evolve: the GIL is released while it runs, Ctrl+C stops it at a whole generation, and a
# second thread cannot touch the grid meanwhile.
import _thread
import threading
import time

import numpy as np
import pytest

import tessarel


def soup(size=1024, seed=5):
    g = tessarel.Grid(size, size)
    g.fill_random(35, seed=seed)
    return g


def test_evolve_returns_the_generations_done_and_counts_them():
    g = soup(64)
    assert g.evolve(0) == 0 and g.generation == 0
    assert g.evolve() == 1 and g.generation == 1
    assert g.evolve(300) == 300 and g.generation == 301
    assert 0.0 < g.density < 1.0


def test_slices_change_nothing():
    # A big grid runs in slices; the result equals the same run in single steps.
    a = soup(1024)
    b = a.clone()
    a.evolve(300)
    for _ in range(300):
        b.evolve()
    assert np.array_equal(a.cells, b.cells) and a.generation == b.generation == 300


def test_another_thread_runs_while_the_grid_evolves():
    g = soup(2048)
    inside = threading.Event()
    done = threading.Event()
    result = {}

    def run():
        inside.set()
        started = time.perf_counter()
        g.evolve(2000)
        result["seconds"] = time.perf_counter() - started
        done.set()

    worker = threading.Thread(target=run)
    worker.start()
    inside.wait()
    # The main thread counts and notes the longest pause it had; with the GIL held by evolve
    # that pause would be the whole run.
    ticks, longest, last = 0, 0.0, time.perf_counter()
    refused = None
    while not done.is_set():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
        ticks += 1
        if refused is None and ticks == 1000:
            try:
                g.population
            except RuntimeError as e:
                refused = str(e)
    worker.join()
    assert result["seconds"] > 0.05, "the run was too short to tell"
    assert ticks > 1000
    assert longest < result["seconds"] / 2
    assert refused is not None and "evolving in another thread" in refused
    assert g.generation == 2000


def test_ctrl_c_stops_at_a_whole_generation():
    g = soup(1024)
    start = g.clone()
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        g.evolve(10**12)
    timer.join()
    done = g.generation
    assert 0 < done < 10**12
    # What it left is exactly the grid after that many generations.
    start.evolve(done)
    assert np.array_equal(g.cells, start.cells)
    # And the grid is usable again.
    assert g.evolve(2) == 2
