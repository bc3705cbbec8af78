# tessarel.load and Grid.save over the document and the picture format, their errors, and
# agreement with tessarel-cli.
import os
import subprocess
import sys

import numpy as np
import pytest

import tessarel


def written(path, text):
    with open(path, "w") as f:
        f.write(text)
    return path


def glider(**kw):
    g = tessarel.Grid(24, 18, **kw)
    for y, x in [(1, 2), (2, 3), (3, 1), (3, 2), (3, 3)]:
        g[y, x] = tessarel.NEWBORN
    return g


def test_document_round_trip_keeps_everything(tmp_path):
    g = glider(topology="KLEINLR", rule="B36/S125")
    g[10, 10] = tessarel.WALL
    g[11, 11] = tessarel.WALL_LIFE
    g.evolve(7)
    path = str(tmp_path / "g.tsl")
    g.save(path)
    h = tessarel.load(path)
    assert (h.width, h.height, h.topology, h.rule, h.generation) == (24, 18, "KLEINLR", "B36/S125", 7)
    assert np.array_equal(h.cells, g.cells)


@pytest.mark.parametrize("name, format", [("g.rle", ""), ("g.mc.gz", ""), ("g.cells", ""), ("g.out", "rle")])
def test_exchange_formats_round_trip_the_live_cells(tmp_path, name, format):
    g = glider(topology="TORUS")
    path = str(tmp_path / name)
    g.save(path, format=format)
    h = tessarel.load(path)
    assert sorted(map(tuple, np.argwhere(h.cells).tolist())) != []
    # The exchange formats keep the live cells' shape; RLE and Macrocell also the grid and its place.
    assert np.array_equal(np.argwhere(h.cells) - np.argwhere(h.cells).min(0),
                          np.argwhere(g.cells) - np.argwhere(g.cells).min(0))
    if not name.endswith(".cells"):
        assert (h.width, h.height, h.topology) == (24, 18, "TORUS")
        assert np.array_equal(h.cells != 0, g.cells != 0)


def test_picture_round_trip_with_margins_and_strings(tmp_path):
    g = glider()
    path = str(tmp_path / "g.txt")
    g.save(path, life="#", space="-", cut_margin=True)
    assert open(path).read() == "-#-\n--#\n###\n"
    h = tessarel.load(path, life="#", margins=(20, 10))
    assert (h.width, h.height) == (43, 24)  # four lines: the last one after the final line feed
    assert sorted(map(tuple, np.argwhere(h.cells).tolist())) == [(10, 21), (11, 22), (12, 20), (12, 21), (12, 22)]
    same = str(tmp_path / "picture")
    g.save(same, format="txt")
    back = tessarel.load(same, format="txt", life="O")
    assert back.height == 19 and np.array_equal(back.cells[:18] != 0, g.cells != 0)


@pytest.mark.parametrize("call, error, words", [
    (lambda d: tessarel.load(d + "/missing.tsl"), FileNotFoundError, ["cannot open", "missing.tsl"]),
    (lambda d: tessarel.load(d + "/.", format="tsl"), OSError, ["cannot"]),
    (lambda d: glider().save(d + "/no/such/folder/x.tsl"), OSError, ["x.tsl"]),
    (lambda d: tessarel.load(written(d + "/x.rle", "x = 3, y = 1\n3q!\n")), ValueError, ["x.rle", "line 2"]),
    (lambda d: tessarel.load(written(d + "/x.rle", "x = 3, y = 1, rule = B3/S23/C4\no!\n")), ValueError,
     ["x.rle", "B3/S23/C4"]),
    (lambda d: glider().save(d + "/x.tsl", format="bmp"), ValueError, ["bmp", "rle", "txt"]),
    (lambda d: tessarel.load(d + "/x.txt", life=""), ValueError, ["life"]),
    (lambda d: tessarel.load(d + "/x.txt", margins=(0, 40000)), ValueError, ["-32000 to 32000"]),
    (lambda d: tessarel.Grid(16, 16).save(d + "/x.txt", cut_margin=True), ValueError, ["No Data"]),
])
def test_file_errors_are_python_exceptions(tmp_path, call, error, words):
    with pytest.raises(error) as e:
        call(str(tmp_path))
    for w in words:
        assert w in str(e.value)
    if isinstance(e.value, OSError):
        assert e.value.filename is not None
    assert not os.path.exists(tmp_path / "x.txt")


def test_a_failed_save_keeps_the_old_file(tmp_path):
    path = tmp_path / "keep.tsl"
    glider().save(str(path))
    before = path.read_bytes()
    g = glider()
    g.cells[0, 0] = 8
    with pytest.raises(ValueError, match="holds 8"):
        g.save(str(path))
    assert path.read_bytes() == before


def test_a_broken_document_loads_what_it_holds(tmp_path):
    path = tmp_path / "cut.tsl"
    glider().save(str(path))
    path.write_bytes(path.read_bytes()[:30])
    g = tessarel.load(str(path))
    assert (g.width, g.height) == (24, 18)


RUN = ["resize=100,80", "topology=TORUS", "rule=B36/S23", "random=30", "evolve=50", "reverse-lr",
       "move=3,-2", "turn-left", "evolve=5"]
PYTHON_RUN = """
import sys, tessarel
g = tessarel.Grid(64, 64, topology="PLAIN")
g.resize(100, 80); g.topology = "TORUS"; g.rule = "B36/S23"; g.fill_random(30); g.evolve(50)
g.reverse_lr(); g.move(3, -2); g.turn_left(); g.evolve(5)
g.save(sys.argv[1])
"""


def test_the_same_run_as_tessarel_cli_gives_the_same_document(cli, tmp_path):
    # A fresh interpreter, so that the never-seeded sequence starts where the tool's does.
    subprocess.run([cli, "new", *RUN, "-o", str(tmp_path / "cli.tsl")], check=True)
    subprocess.run([sys.executable, "-c", PYTHON_RUN, str(tmp_path / "py.tsl")], check=True)
    assert (tmp_path / "py.tsl").read_bytes() == (tmp_path / "cli.tsl").read_bytes()


def test_a_seeded_soup_runs_the_same_in_both(cli, tmp_path):
    g = tessarel.Grid(200, 150, topology="MOBIUSUD", rule="B3/S23")
    g.fill_random(40, seed=2024)
    g.save(str(tmp_path / "soup.tsl"))
    out = subprocess.run([cli, str(tmp_path / "soup.tsl"), "evolve=123", "-o", "-", "--info"],
                         check=True, capture_output=True)
    g.evolve(123)
    info = dict(line.split(": ", 1) for line in out.stderr.decode().splitlines())
    assert int(info["live"]) == g.population and int(info["generation"]) == g.generation
    assert float(info["density"]) == g.density
    (tmp_path / "cli.tsl").write_bytes(out.stdout)
    assert np.array_equal(tessarel.load(str(tmp_path / "cli.tsl")).cells, g.cells)
