// `import tessarel`: the bindings of CPyGrid, tessarel.load and the translation of the engine's
// and the formats' exceptions into Python's.
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "CPyGrid.h"
#include "GridFiles.h"
#include "PatternFile.h"

#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>

namespace py = pybind11;

namespace {

// OSError(errno, "cannot open PATH: REASON") with filename set: the errno is found again from
// the reason's text, so Python picks FileNotFoundError, PermissionError and the like.
void RaiseFileError(const CFileException& e)
{
    // Stays 0 when the reason is not word for word one of the system's messages for 1 to 133. The
    // loop ends at the first match, so of two numbers that share a text the lower one counts.
    int code = 0;
    for (int n = 1; n < 134 && code == 0; ++n)
        if (e.Reason() == std::strerror(n))
            code = n;
    // Called with a number and a text, OSError itself returns the fitting subclass: code 2 gives a
    // FileNotFoundError. The call returns a new reference, which reinterpret_steal takes over
    // without counting it again.
    py::object error = code
        ? py::reinterpret_steal<py::object>(PyObject_CallFunction(PyExc_OSError, "is", code, e.what()))
        : py::reinterpret_steal<py::object>(PyObject_CallFunction(PyExc_OSError, "s", e.what()));
    if (!error)
        throw py::error_already_set();
    error.attr("filename") = e.Path();
    // The type comes from the object, since the call above may have returned a subclass.
    // PyErr_SetObject takes its own references, so error can let go of its one at the end.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

constexpr std::int64_t kMaxMargin = 32000;

PictureOptions Picture(
    const std::string& life, const std::string& space, std::pair<Whole, Whole> margins, bool cutMargin)
{
    const auto lr
        = static_cast<int>(WholeIn(margins.first, "the left-right margin", -kMaxMargin, kMaxMargin));
    const auto tb
        = static_cast<int>(WholeIn(margins.second, "the top-bottom margin", -kMaxMargin, kMaxMargin));
    return { life, space, lr, tb, cutMargin };
}

// A value or array that NumPy would write into the view: any integers (or booleans) in 0..4.
void CheckStates(const py::object& value)
{
    py::module_ np = py::module_::import("numpy");
    // asarray lets one set of checks serve a single number, a nested list and an array; a plain
    // number becomes an array of no dimensions with size 1.
    py::array a = np.attr("asarray")(value);
    // Looks at the type and not the values, so 1.0 is refused although it is whole, and so is an
    // integer too large for NumPy's own types, which arrives with kind 'O'.
    const char kind = a.dtype().kind();
    if (kind != 'i' && kind != 'u' && kind != 'b')
        throw py::value_error(
            "cells are whole numbers from 0 to 4, not values of type " + std::string(py::str(a.dtype())));
    // min and max raise an error on an array without elements, and there is nothing to check in
    // one.
    if (a.size() == 0)
        return;
    const auto lo = a.attr("min")().cast<std::int64_t>();
    const auto hi = a.attr("max")().cast<std::int64_t>();
    if (lo < 0 || hi > 4)
        throw py::value_error(
            "cells must be a whole number from 0 to 4 (0 empty, 1 newborn, 2 survivor, 3 wall, "
            "4 wall-life), not "
            + std::to_string(lo < 0 ? lo : hi));
}

std::unique_ptr<CPyGrid> FromArray(
    const py::object& source, const std::string& topology, const std::string& rule)
{
    py::module_ np = py::module_::import("numpy");
    py::array a = np.attr("asarray")(source);
    if (a.ndim() != 2)
        throw py::value_error("from_array needs a two-dimensional array (rows, columns), not one of "
            + std::to_string(a.ndim()) + " dimensions");
    // Checks the values before they are narrowed: converted to uint8 first, 260 would wrap to 4
    // and pass.
    CheckStates(a);
    auto cells = py::array_t<std::uint8_t, py::array::forcecast>::ensure(a);
    if (!cells)
        throw py::error_already_set();
    // Columns give the width and rows the height, so an array of shape (40, 100) makes a grid 100
    // wide and 40 high. The numbers take the same constructor as Grid(width, height).
    auto grid = std::make_unique<CPyGrid>(Whole { cells.shape(1), false, std::to_string(cells.shape(1)) },
        Whole { cells.shape(0), false, std::to_string(cells.shape(0)) }, topology, rule);
    CCellGrid& g = grid->Grid();
    auto r = cells.unchecked<2>();
    // The grid hands out its cells by column while the array is indexed (row, column), hence r(y,
    // x). The accessor follows the array's strides, so a sliced or transposed source is read
    // correctly.
    for (std::int32_t x = 0; x < g.m_width; ++x) {
        std::uint8_t* column = g.Column(x);
        for (std::int32_t y = 0; y < g.m_height; ++y)
            column[y] = r(y, x);
    }
    return grid;
}

} // namespace

PYBIND11_MODULE(tessarel, m)
{
    m.doc() = "Life-like cellular automata on Tessarel's engine: grids, runs, transforms and files.";

    // pybind11 hands C++ exceptions that leave a binding to this function. One that matches no
    // catch leaves the lambda again, and pybind11 tries the translators registered earlier, which
    // is how py::value_error and the like still arrive.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const CFileException& e) {
            RaiseFileError(e);
        } catch (const CPatternError& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const CGridMemoryError& e) {
            PyErr_SetString(PyExc_MemoryError, e.what());
        }
    });

    m.attr("__version__") = TESSAREL_VERSION;
    m.attr("EMPTY") = int(Empty);
    m.attr("NEWBORN") = int(Newborn);
    m.attr("SURVIVOR") = int(Survivor);
    m.attr("WALL") = int(Wall);
    m.attr("WALL_LIFE") = int(WallLife);
    // Keeps the order of kTopologyKeywords, which the engine's topology number indexes; the tuple
    // stops scripts from changing the list.
    py::list topologies;
    for (const char* keyword : kTopologyKeywords)
        topologies.append(keyword);
    m.attr("TOPOLOGIES") = py::tuple(topologies);

    // Lambdas stand where a value lies in the CCellGrid underneath or where a check or conversion
    // comes first. The default edge is TORUS here, whereas the new of tessarel-cli starts with
    // PLAIN.
    py::class_<CPyGrid>(
        m, "Grid", "A finite grid of 16..32000 x 16..32000 cells with an edge topology and a rule.")
        .def(py::init<Whole, Whole, const std::string&, const std::string&>(), py::arg("width"),
            py::arg("height"), py::arg("topology") = "TORUS", py::arg("rule") = "B3/S23")
        .def_static("from_array", &FromArray, py::arg("array"), py::arg("topology") = "TORUS",
            py::arg("rule") = "B3/S23", "A new grid with a copy of a (rows, columns) array of states 0..4.")
        .def_property(
            "width", [](const CPyGrid& g) { return g.Grid().m_width; }, &CPyGrid::SetWidth)
        .def_property(
            "height", [](const CPyGrid& g) { return g.Grid().m_height; }, &CPyGrid::SetHeight)
        .def_property("topology", &CPyGrid::TopologyKeyword, &CPyGrid::SetTopology)
        .def_property("rule", &CPyGrid::Rule, &CPyGrid::SetRule)
        .def_property(
            "generation", [](const CPyGrid& g) { return g.Grid().m_generation; },
            [](CPyGrid& g, Whole n) {
                g.Grid().SetGeneration(
                    static_cast<std::int32_t>(WholeIn(n, "generation", INT32_MIN, INT32_MAX)));
            })
        .def_property_readonly("population", &CPyGrid::Population, "The number of live cells.")
        .def_property_readonly(
            "density", [](const CPyGrid& g) { return g.Grid().m_density; },
            "Live cells among the non-wall cells after the last step (0.0 before any step).")
        .def("evolve", &CPyGrid::Evolve, py::arg("n") = 1,
            "Advances n generations on all cores, the GIL released; Ctrl+C stops between passes.")
        .def("turn_left", &CPyGrid::TurnLeft)
        .def("turn_right", &CPyGrid::TurnRight)
        .def("reverse_lr", &CPyGrid::ReverseLR)
        .def("reverse_ud", &CPyGrid::ReverseUD)
        .def("move", &CPyGrid::Move, py::arg("dx"), py::arg("dy"))
        .def("fill_random", &CPyGrid::FillRandom, py::arg("percent"), py::arg("seed") = py::none(),
            "Every cell newborn with percent % chance, else empty; seed=None draws from the program's "
            "own never-seeded sequence (as tessarel-cli random=), a seed gives a fill of its own.")
        .def("clear", &CPyGrid::Clear)
        .def("resize", &CPyGrid::Resize, py::arg("width"), py::arg("height"))
        .def("center", &CPyGrid::Center, "Moves the live cells' box to the middle; False when nothing lives.")
        .def("clone", &CPyGrid::Clone)
        .def("__copy__", &CPyGrid::Clone)
        .def_property_readonly("cells", &CPyGrid::Cells,
            "A writable uint8 view (rows, columns) of the grid's own cells, valid until its size changes.")
        .def(
            "__array__",
            [](CPyGrid& g, py::object dtype) {
                // Without a dtype NumPy gets the view itself, so writes to the result change the
                // grid; with one, astype makes a separate copy.
                py::array view = g.Cells();
                return dtype.is_none() ? view : py::array(view.attr("astype")(dtype));
            },
            py::arg("dtype") = py::none())
        .def("__getitem__",
            [](CPyGrid& g, py::object key) {
                // The accessor refers to its array without owning it: keep the view alive here.
                py::object view = g.Cells();
                // The key goes to NumPy unchanged: g[2, 5] is row 2, column 5, which is x = 5, y =
                // 2 in the grid.
                return py::object(view[key]);
            })
        .def("__setitem__",
            [](CPyGrid& g, py::object key, py::object value) {
                // Checked before anything is written, so a refused value leaves the grid as it
                // was. NumPy alone would turn 2.7 into 2 without a word.
                CheckStates(value);
                py::object view = g.Cells();
                view[key] = value;
            })
        .def(
            "save",
            [](const CPyGrid& g, const std::string& path, const std::string& format, const std::string& life,
                const std::string& space, bool cutMargin) {
                const ModuleFileFormat f = ModuleFileFormatOf(path, format);
                // Scripts can write through the cells view without passing CheckStates, so the
                // states are looked at again before they reach a file.
                g.CheckViewedCells();
                SaveGridFile(path, g.Grid(), f, Picture(life, space, { Whole {}, Whole {} }, cutMargin));
            },
            py::arg("path"), py::arg("format") = "", py::arg("life") = "O", py::arg("space") = ".",
            py::arg("cut_margin") = false,
            "Writes the format the name or format= asks for (tsl, rle, cells, mc, each also .gz; txt a text\n"
            "picture); the old file survives any failure.")
        .def("__repr__", [](const CPyGrid& g) {
            const CCellGrid& c = g.Grid();
            return "<tessarel.Grid " + std::to_string(c.m_width) + "x" + std::to_string(c.m_height) + " "
                + g.TopologyKeyword() + " " + g.Rule() + " generation " + std::to_string(c.m_generation)
                + ">";
        });

    m.def(
        "load",
        [](const std::string& path, const std::string& format, const std::string& life,
            std::pair<Whole, Whole> margins) {
            const ModuleFileFormat f = ModuleFileFormatOf(path, format);
            // The object for Python is made only once the file has been read; an exception from
            // the reading goes through the translator above and no Grid appears.
            return std::make_unique<CPyGrid>(LoadGridFile(path, f, Picture(life, ".", margins, false)));
        },
        py::arg("path"), py::arg("format") = "", py::arg("life") = "O",
        py::arg("margins") = std::pair { Whole {}, Whole {} },
        "Reads any pattern file the program reads, found by its content (a .txt name or format='txt':\n"
        "a text picture placed with margins (LR, TB)), into a new grid.");
}
