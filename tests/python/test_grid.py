# tessarel.Grid: its values and their checks, the NumPy view of its cells and that view's lifetime.
import gc

import numpy as np
import pytest

import tessarel

BLINKER_ROW = [(5, 4), (5, 5), (5, 6)]  # (y, x)


def blinker_grid(**kw):
    g = tessarel.Grid(20, 16, **kw)
    for y, x in BLINKER_ROW:
        g[y, x] = tessarel.NEWBORN
    return g


def torus_life_step(a):
    n = sum(np.roll(np.roll(a, dy, 0), dx, 1) for dy in (-1, 0, 1) for dx in (-1, 0, 1)) - a
    return (n == 3) | ((a == 1) & (n == 2))


def live(a):
    return sorted(map(tuple, np.argwhere(np.isin(a, (1, 2, 4))).tolist()))


def test_defaults_and_settable_values():
    g = tessarel.Grid(40, 30)
    assert (g.width, g.height, g.topology, g.rule) == (40, 30, "TORUS", "B3/S23")
    assert (g.generation, g.population, g.density) == (0, 0, 0.0)
    g.topology = "kleinud"
    g.rule = "b36/s23"
    g.generation = 12
    g.width = 50
    assert (g.width, g.height, g.topology, g.rule, g.generation) == (50, 30, "KLEINUD", "B36/S23", 12)
    assert tessarel.TOPOLOGIES[3] == "TORUS" and len(tessarel.TOPOLOGIES) == 8
    assert all(part.isdigit() for part in tessarel.__version__.split("."))


@pytest.mark.parametrize("call, words", [
    (lambda: tessarel.Grid(15, 20), ["width", "from 16 to 32000", "15"]),
    (lambda: tessarel.Grid(20, 32001), ["height", "from 16 to 32000"]),
    (lambda: tessarel.Grid(20, 20, topology="DONUT"), ["DONUT", "PLAIN", "KLEINUD"]),
    (lambda: tessarel.Grid(20, 20, rule="B3/S2x"), ["B3/S2x"]),
    (lambda: tessarel.Grid(20, 20).move(32001, 0), ["dx", "-32000 to 32000"]),
    (lambda: tessarel.Grid(20, 20).move(0, -32001), ["dy", "-32000 to 32000"]),
    (lambda: tessarel.Grid(20, 20).fill_random(101), ["percent", "0 to 100"]),
    (lambda: tessarel.Grid(20, 20).fill_random(-1), ["percent", "0 to 100"]),
    (lambda: tessarel.Grid(20, 20).evolve(-1), ["generations", "0 or more"]),
    (lambda: tessarel.Grid(20, 20).evolve(-10**20), ["generations", "0 or more", str(-10**20)]),
    (lambda: tessarel.Grid(20, 20).move(10**30, 0), ["dx", "-32000 to 32000", str(10**30)]),
    (lambda: tessarel.Grid(20, 20).fill_random(np.int64(101)), ["percent", "0 to 100", "101"]),
    (lambda: setattr(tessarel.Grid(20, 20), "generation", 2**31), ["generation", "2147483647"]),
    (lambda: tessarel.load("x.txt", margins=(-32001, 0)), ["left-right margin", "-32000 to 32000"]),
    (lambda: tessarel.Grid(20, 20).resize(20, 8), ["height", "from 16 to 32000"]),
    (lambda: setattr(tessarel.Grid(20, 20), "width", 40000), ["width", "from 16 to 32000"]),
    (lambda: tessarel.Grid(20, 20).__setitem__((0, 0), 5), ["0 to 4", "5"]),
    (lambda: tessarel.Grid(20, 20).__setitem__((0, slice(None)), -1), ["0 to 4", "-1"]),
    (lambda: tessarel.Grid(20, 20).__setitem__((0, 0), 1.5), ["whole numbers"]),
    (lambda: tessarel.Grid.from_array(np.zeros((16, 15), dtype=np.uint8)), ["width", "16 to 32000"]),
    (lambda: tessarel.Grid.from_array(np.zeros(300)), ["two-dimensional"]),
    (lambda: tessarel.Grid.from_array(np.full((16, 16), 7)), ["0 to 4", "7"]),
])
def test_bad_values_are_value_errors_naming_the_range(call, words):
    with pytest.raises(ValueError) as e:
        call()
    for w in words:
        assert w in str(e.value)


def test_numpy_integers_are_whole_numbers_and_floats_are_not():
    g = blinker_grid()
    g.move(np.int64(1), np.int32(0))
    g.resize(np.uint16(24), 16)
    assert (g.width, g.population, g[5, 7]) == (24, 3, 1)
    with pytest.raises(TypeError):
        g.move(1.5, 0)


def test_a_failed_setting_changes_nothing():
    g = blinker_grid(rule="B36/S23", topology="PLAIN")
    for attr, value in [("rule", "B9/S"), ("topology", "SPHERE"), ("width", 1)]:
        with pytest.raises(ValueError):
            setattr(g, attr, value)
    assert (g.rule, g.topology, g.width, g.population) == ("B36/S23", "PLAIN", 20, 3)


def test_the_view_is_the_grids_own_storage():
    g = blinker_grid()
    v = g.cells
    assert v.dtype == np.uint8 and v.shape == (16, 20) and v.flags.writeable
    # Column-major with a one-cell ring: one column is H + 2 bytes.
    assert v.strides == (1, 18)
    assert np.shares_memory(v, g.cells)
    assert np.asarray(g).ctypes.data == v.ctypes.data
    # Through odd and even steps the view shows the current generation.
    g.evolve()
    assert live(v) == [(4, 5), (5, 5), (6, 5)]
    g.evolve()
    assert live(v) == BLINKER_ROW
    # A cell written through NumPy takes part in the next step.
    v[4, 4] = tessarel.NEWBORN
    before = np.isin(v, (1, 2)).astype(int)
    g.evolve()
    assert g.generation == 3
    assert np.array_equal(np.isin(v, (1, 2)), torus_life_step(before))


def test_transforms_of_a_square_grid_keep_the_view():
    g = tessarel.Grid(16, 16)
    v = g.cells
    v[0, 1] = 1
    for op, cell in [("reverse_lr", (0, 14)), ("reverse_ud", (15, 14)), ("turn_left", (1, 15)),
                     ("turn_right", (15, 14)), ("move", (0, 13))]:
        getattr(g, op)(*((-1, 1) if op == "move" else ()))
        assert live(v) == [cell], op


def test_states_indexing_and_from_array_round_trip():
    a = np.zeros((17, 23), dtype=np.int64)
    a[1, 2], a[3, 4], a[5, 6], a[7, 8] = 1, 2, 3, 4
    g = tessarel.Grid.from_array(a, topology="PLAIN", rule="B2/S")
    assert (g.width, g.height, g.topology, g.rule) == (23, 17, "PLAIN", "B2/S")
    assert np.array_equal(np.asarray(g), a)
    assert np.array_equal(np.asarray(g, dtype=np.int32), a)
    assert g[3, 4] == tessarel.SURVIVOR and g[5, 6] == tessarel.WALL and g[7, 8] == tessarel.WALL_LIFE
    assert g.population == 3  # walls do not live
    g[10:12, 0:3] = tessarel.WALL
    assert (g.cells[10:12, 0:3] == 3).all()
    assert np.array_equal(g[1], a[1])


@pytest.mark.parametrize("y, x, value", [(2, 3, 9), (0, 0, 5), (16, 40, 128), (20, 39, 255), (7, 20, 4)])
def test_a_cell_written_out_of_range_is_refused_before_the_step(y, x, value):
    # 41 x 21: columns of 23 bytes, so the last cells of a column are checked one by one.
    g = tessarel.Grid(41, 21)
    g.cells[y, x] = value
    if value <= 4:
        assert g.evolve() == 1
        return
    with pytest.raises(ValueError, match=rf"cell \({x}, {y}\) holds {value}"):
        g.evolve()
    assert g.generation == 0


def test_a_view_keeps_the_grid_alive():
    g = blinker_grid()
    v = g.cells
    row = v[5]
    del g, v
    gc.collect()
    assert list(row[4:7]) == [1, 1, 1]
    row[:] = 2
    assert row.sum() == 40


@pytest.mark.parametrize("change", [
    lambda g: g.resize(30, 20),
    lambda g: setattr(g, "height", 40),
    lambda g: g.turn_left(),  # 20 x 16: the size changes
])
def test_a_size_change_detaches_the_old_views(change):
    g = blinker_grid()
    old = g.cells
    change(g)
    gc.collect()
    # The old view still reads the old cells (no freed memory behind it) ...
    assert old.shape == (16, 20) and live(old) == BLINKER_ROW
    # ... and writing it no longer touches the grid.
    old[:] = 0
    assert g.population == 3
    assert g.cells.shape == (g.height, g.width)
    g.evolve(2)
    assert g.population == 3


def test_clone_is_independent_and_keeps_everything():
    g = blinker_grid(topology="MOBIUSLR", rule="B36/S23")
    g.evolve(3)
    c = g.clone()
    assert (c.width, c.height, c.topology, c.rule, c.generation, c.density) == \
        (g.width, g.height, g.topology, g.rule, g.generation, g.density)
    assert np.array_equal(c.cells, g.cells)
    c[0, 0] = 1
    assert g[0, 0] == 0


def test_clear_and_center():
    g = tessarel.Grid(20, 16)
    g[0, 0] = g[2, 2] = tessarel.NEWBORN
    g.generation = 4
    assert g.center()
    assert live(g.cells) == [(6, 8), (8, 10)]
    g.clear()
    assert (g.population, g.generation) == (0, 0)
    assert not g.center()


def test_fill_random_seeded_and_unseeded():
    a, b = tessarel.Grid(64, 48), tessarel.Grid(64, 48)
    a.fill_random(40, seed=99)
    b.fill_random(40, seed=99)
    assert np.array_equal(a.cells, b.cells)
    assert 0.3 < a.population / (64 * 48) < 0.5
    b.fill_random(40, seed=100)
    assert not np.array_equal(a.cells, b.cells)
    # The program's own sequence goes on from call to call.
    a.fill_random(40)
    b.fill_random(40)
    assert not np.array_equal(a.cells, b.cells)
    assert set(np.unique(a.cells)) <= {0, 1}


def test_from_array_wants_whole_numbers():
    with pytest.raises(ValueError, match="whole numbers"):
        tessarel.Grid.from_array(np.zeros((16, 16)))


def test_cells_written_through_a_view_between_steps_are_stepped():
    # The step skips tiles it saw settle; cells written through NumPy must still be seen.
    g = tessarel.Grid(512, 512, topology="TORUS")
    ref = tessarel.Grid(512, 512, topology="TORUS")
    view = g.cells
    view[10, 10:13] = tessarel.NEWBORN
    ref[10, 10:13] = tessarel.NEWBORN
    g.evolve(600)
    ref.evolve(600)
    view[300, 300:303] = tessarel.NEWBORN
    ref[300, 300:303] = tessarel.NEWBORN
    g.evolve(1)
    ref.evolve(1)
    assert np.array_equal(g.cells != 0, ref.cells != 0)
    assert g.population == 6
