// The Python `tessarel.Grid`: owns a CCellGrid and hands out NumPy views of its cells.
//
// Views: `cells` is an array over the grid's own cell buffer (rows y, columns x; the buffer is
// column-major, so the strides are 1 and the column stride). Each view's base holds a shared
// reference to the CCellGrid it shows, so the memory outlives the Python grid and every view.
// The grid keeps the cells in the buffer its views point at: a step or transform that leaves
// them in the other of its two buffers is followed, while views exist, by Move(0, 0), which
// copies them back. An operation that changes the size (resize, a turn of a non-square grid)
// gives the Python grid a fresh CCellGrid when views exist; the old views keep the old one
// (detached: writing them changes nothing) rather than pointing at freed memory.
#pragma once

#include "CCellGrid.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// An integer argument as Python gave it: any int (or object with __index__, a NumPy integer),
// however large, so that one out of every 64-bit range still gets the ValueError naming the range
// rather than pybind11's TypeError.
struct Whole {
    std::int64_t value = 0;
    bool overflow = false; // beyond 64 bits; value is then the nearest end
    std::string text; // as written, for messages
};

namespace pybind11::detail {
template <> struct type_caster<Whole> {
    PYBIND11_TYPE_CASTER(Whole, const_name("int"));
    bool load(handle src, bool)
    {
        object index = reinterpret_steal<object>(PyNumber_Index(src.ptr()));
        if (!index) {
            PyErr_Clear();
            return false;
        }
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
        value.overflow = overflow != 0;
        value.value = overflow > 0 ? INT64_MAX : overflow < 0 ? INT64_MIN : v;
        value.text = str(index).cast<std::string>();
        return true;
    }
    static handle cast(const Whole& w, return_value_policy, handle) { return PyLong_FromLongLong(w.value); }
};
} // namespace pybind11::detail

// The value when it lies in lo..hi, else ValueError "WHAT must be a whole number from LO to HI,
// not VALUE" (the CLI's wording).
std::int64_t WholeIn(const Whole& value, const char* what, std::int64_t lo, std::int64_t hi);

class CPyGrid {
public:
    CPyGrid(Whole width, Whole height, const std::string& topology, const std::string& rule);
    explicit CPyGrid(std::unique_ptr<CCellGrid> grid);

    // The grid for reading or changing it; raises RuntimeError while another thread evolves it.
    CCellGrid& Grid();
    const CCellGrid& Grid() const;

    void SetWidth(Whole width) { Resize(width, Whole { Grid().m_height, false, {} }); }
    void SetHeight(Whole height) { Resize(Whole { Grid().m_width, false, {} }, height); }
    std::string TopologyKeyword() const;
    void SetTopology(const std::string& keyword);
    std::string Rule() const;
    void SetRule(const std::string& rule);
    std::int64_t Population() const;

    // Runs n generations on all cores with the GIL released; Ctrl+C stops it at a whole
    // generation (KeyboardInterrupt). Returns the generations done.
    std::int64_t Evolve(Whole n);
    void TurnLeft();
    void TurnRight();
    void ReverseLR();
    void ReverseUD();
    void Move(Whole dx, Whole dy);
    // Any int seeds (taken modulo 2^64).
    void FillRandom(Whole percent, std::optional<pybind11::int_> seed);
    void Clear();
    void Resize(Whole width, Whole height);
    bool Center();
    std::unique_ptr<CPyGrid> Clone() const;

    pybind11::array Cells();
    // Raises ValueError naming the first cell outside 0..4, when a view handed out since the
    // last check may have written one.
    void CheckViewedCells() const;

private:
    bool HasViews() const { return m_pGrid.use_count() > 1; }
    // After a buffer swap: puts the cells back where the views look.
    void Settle();
    // Before a size change: leaves the current CCellGrid to the views.
    void Detach();

    std::shared_ptr<CCellGrid> m_pGrid;
    const std::uint8_t* m_pHome = nullptr; // the buffer the views point at
    bool m_bEvolving = false;
    mutable bool m_bViewed = false; // a view was handed out since the cells were last checked
};
