/*
 * Carries out a Python grid object's operations on a shared CCellGrid while NumPy arrays may be
 * looking at the same memory. Integer arguments arrive as Whole and go through WholeIn before they
 * are narrowed. Grid() is the gate that refuses access while Evolve has the GIL released. Cells()
 * hands out a view and remembers which buffer it shows; operations that may move the cells to
 * another buffer end with Settle(), and a change of size calls Detach() first.
 */
#include "CPyGrid.h"

#include "CenterLiveCells.h"
#include "CopyColumns.h"
#include "GridCells.h"
#include "GridFiles.h"
#include "PatternFile.h"
#include "SeededFill.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace py = pybind11;

namespace {

// Bounds dx and dy in both directions, so Move can narrow them to 32 bits without loss.
constexpr std::int64_t kMaxOffset = 32000;

// Must run before the sizes are cast to int32_t, since a Whole can hold any 64-bit value.
void CheckSize(const Whole& width, const Whole& height)
{
    WholeIn(width, "width", CCellGrid::kMinSize, CCellGrid::kMaxSize);
    WholeIn(height, "height", CCellGrid::kMinSize, CCellGrid::kMaxSize);
}

Topology ParseTopology(const std::string& keyword)
{
    const int t = TopologyFromAnyCase(keyword);
    if (t < 0)
        throw py::value_error("unknown topology '" + keyword + "': use one of " + TopologyKeywordList());
    return static_cast<Topology>(t);
}

// Generations per slice of a long run: about 2^30 cell updates, a tenth of a second or less on
// one core, so that Ctrl+C is answered soon. A whole number of the step's deepest passes (8
// generations), so slicing never makes a pass shallower than one Evolve(n) would.
std::int64_t SliceOf(const CCellGrid& grid)
{
    // Widened before multiplying so the product is formed in 64 bits.
    const std::int64_t cells = std::int64_t(grid.m_width) * grid.m_height;
    // The mask rounds down to a multiple of 8: a 1000 by 1000 grid gives 1073, so 1072
    // generations. Above 2^27 cells the quotient falls below 8 and the mask makes it 0; the max
    // then keeps the slice at 8, so the loop in Evolve still advances.
    return std::max<std::int64_t>(8, ((std::int64_t(1) << 30) / cells) & ~std::int64_t(7));
}

// Whether any of the n bytes is 5 or more, eight at a time: adding 0x7B to a byte's low seven
// bits sets its high bit exactly when they are 5 or more, and never carries into the next byte.
bool HoldsBadState(const std::uint8_t* cells, std::size_t n)
{
    // Per byte, 4 + 0x7B = 0x7F leaves the high bit clear and 5 + 0x7B = 0x80 sets it. The largest
    // sum, 0x7F + 0x7B = 0xFA, still fits in the byte.
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kAdd = 0x7B7B7B7B7B7B7B7Bull,
                            kHigh = 0x8080808080808080ull;
    std::uint64_t bad = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, cells + i, 8);
        // Or-ing in w itself catches bytes of 0x80 and up, whose high bit kLow masked off before
        // the addition.
        bad |= (((w & kLow) + kAdd) | w) & kHigh;
    }
    // The last n % 8 bytes are compared one by one, so nothing past the column's n cells is read.
    for (; i < n; ++i)
        bad |= cells[i] >= kCellStateCount;
    return bad != 0;
}

} // namespace

std::int64_t WholeIn(const Whole& value, const char* what, std::int64_t lo, std::int64_t hi)
{
    // The overflow flag has to be tested as well as the range: 2^64 arrives with its value pinned
    // to INT64_MAX, which would pass when hi is INT64_MAX, as it is for Evolve.
    if (!value.overflow && value.value >= lo && value.value <= hi)
        return value.value;
    const std::string range = hi == INT64_MAX
        ? "a whole number of " + std::to_string(lo) + " or more"
        : "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    throw py::value_error(std::string(what) + " must be " + range + ", not " + value.text);
}

CPyGrid::CPyGrid(Whole width, Whole height, const std::string& topology, const std::string& rule)
{
    CheckSize(width, height);
    const Topology t = ParseTopology(topology);
    auto grid = std::make_shared<CCellGrid>();
    grid->Resize(static_cast<std::int32_t>(width.value), static_cast<std::int32_t>(height.value));
    grid->m_topology = t;
    m_pGrid = std::move(grid);
    // Comes last because SetRule reaches the grid through Grid(), which needs m_pGrid set.
    SetRule(rule);
}

CPyGrid::CPyGrid(std::unique_ptr<CCellGrid> grid)
    : m_pGrid(std::move(grid))
{
}

// A plain bool is enough for m_bEvolving because Evolve sets and clears it with the GIL held, and
// callers from Python hold the GIL here too.
CCellGrid& CPyGrid::Grid()
{
    if (m_bEvolving)
        throw std::runtime_error("the grid is evolving in another thread");
    return *m_pGrid;
}

const CCellGrid& CPyGrid::Grid() const
{
    if (m_bEvolving)
        throw std::runtime_error("the grid is evolving in another thread");
    return *m_pGrid;
}

std::string CPyGrid::TopologyKeyword() const
{
    // The clamp keeps the table index in range whatever value m_topology holds.
    return kTopologyKeywords[std::clamp<int>(Grid().m_topology, 0, kTopologyCount - 1)];
}

void CPyGrid::SetTopology(const std::string& keyword) { Grid().m_topology = ParseTopology(keyword); }

std::string CPyGrid::Rule() const { return RuleString(Grid().m_born, Grid().m_survive); }

void CPyGrid::SetRule(const std::string& rule)
{
    // Parsed into local arrays first, so a rule that fails to parse leaves the grid's own rule as
    // it was.
    std::uint8_t born[9] = {}, survive[9] = {};
    std::string error;
    if (!ParseRule(rule, born, survive, error))
        throw py::value_error(error);
    CCellGrid& grid = Grid();
    std::copy(std::begin(born), std::end(born), grid.m_born);
    std::copy(std::begin(survive), std::end(survive), grid.m_survive);
}

std::int64_t CPyGrid::Population() const { return CountCells(Grid()).live; }

std::int64_t CPyGrid::Evolve(Whole generations)
{
    const std::int64_t n = WholeIn(generations, "the number of generations", 0, INT64_MAX);
    CCellGrid& grid = Grid();
    // Runs before m_bEvolving is set, so a ValueError from here leaves the grid usable.
    CheckViewedCells();
    // A NumPy view writes the cells behind the step's back.
    if (m_bViewed)
        grid.CellsChanged();
    // The grid is ours alone while the GIL is released: other threads get RuntimeError.
    m_bEvolving = true;
    const std::int64_t slice = SliceOf(grid);
    std::int64_t done = 0;
    try {
        while (done < n) {
            // With slices of 1072, a request for 2500 runs 1072, 1072 and 356. INT32_MAX is a
            // third bound because Evolve is given a 32-bit count.
            const auto steps
                = static_cast<std::int32_t>(std::min<std::int64_t>({ slice, n - done, INT32_MAX }));
            {
                // The inner scope ends before the signal check, which needs the GIL; if the step
                // throws, the GIL is likewise taken back before the catch block runs.
                py::gil_scoped_release released;
                grid.Evolve(steps);
            }
            done += steps;
            if (PyErr_CheckSignals() != 0)
                throw py::error_already_set();
        }
    } catch (...) {
        // Without this reset, an interrupted run would leave every later Grid() call raising
        // RuntimeError. Settle then puts the finished generations where the views look.
        m_bEvolving = false;
        Settle();
        throw;
    }
    m_bEvolving = false;
    Settle();
    return done;
}

void CPyGrid::TurnLeft()
{
    // A square grid keeps its shape when turned, so its views stay attached and Settle suffices.
    if (Grid().m_width != Grid().m_height)
        Detach();
    m_pGrid->TurnLeft();
    Settle();
}

void CPyGrid::TurnRight()
{
    if (Grid().m_width != Grid().m_height)
        Detach();
    m_pGrid->TurnRight();
    Settle();
}

void CPyGrid::ReverseLR()
{
    Grid().ReverseLR();
    Settle();
}

void CPyGrid::ReverseUD()
{
    Grid().ReverseUD();
    Settle();
}

void CPyGrid::Move(Whole dx, Whole dy)
{
    const auto x = static_cast<std::int32_t>(WholeIn(dx, "dx", -kMaxOffset, kMaxOffset));
    const auto y = static_cast<std::int32_t>(WholeIn(dy, "dy", -kMaxOffset, kMaxOffset));
    Grid().Move(x, y);
    Settle();
}

void CPyGrid::FillRandom(Whole percent, std::optional<py::int_> seed)
{
    const auto p = static_cast<std::int32_t>(WholeIn(percent, "percent", 0, 100));
    // The mask call reduces the seed modulo 2^64, so -1 becomes 2^64 - 1 instead of raising an
    // overflow error.
    if (seed)
        FillRandomSeeded(Grid(), p, PyLong_AsUnsignedLongLongMask(seed->ptr()));
    else
        Grid().FillRandom(p);
}

void CPyGrid::Clear() { Grid().Clear(); }

void CPyGrid::Resize(Whole width, Whole height)
{
    // Checked before Detach, so a refused size does not cut existing views off from the grid.
    CheckSize(width, height);
    if (width.value != Grid().m_width || height.value != Grid().m_height)
        Detach();
    m_pGrid->Resize(static_cast<std::int32_t>(width.value), static_cast<std::int32_t>(height.value));
}

bool CPyGrid::Center()
{
    const bool moved = CenterLiveCells(Grid());
    Settle();
    return moved;
}

std::unique_ptr<CPyGrid> CPyGrid::Clone() const
{
    std::unique_ptr<CCellGrid> copy = Grid().Clone();
    copy->m_density = m_pGrid->m_density;
    return std::make_unique<CPyGrid>(std::move(copy));
}

py::array CPyGrid::Cells()
{
    CCellGrid& grid = Grid();
    // Asked before the new reference below is made, which would itself count as a view. While
    // older views exist, the recorded buffer stays the one they show.
    if (!HasViews())
        m_pHome = grid.Cells().Data();
    m_bViewed = true;
    // The capsule owns one more reference to the CCellGrid; NumPy drops it with the last view.
    auto* keep = new std::shared_ptr<CCellGrid>(m_pGrid);
    py::capsule base(keep, [](void* p) { delete static_cast<std::shared_ptr<CCellGrid>*>(p); });
    // Cell [y, x] lies at x * stride + y bytes from column 0: with a stride of 64, [2, 3] is byte
    // 194.
    const auto stride = static_cast<py::ssize_t>(grid.Cells().Stride());
    return py::array(py::dtype::of<std::uint8_t>(), { py::ssize_t(grid.m_height), py::ssize_t(grid.m_width) },
        { py::ssize_t(1), stride }, grid.Column(0), base);
}

void CPyGrid::CheckViewedCells() const
{
    if (!m_bViewed)
        return;
    const CCellGrid& grid = *m_pGrid;
    // The first column holding a bad state, searched on the step's threads: the check runs
    // before every evolve while views exist, so it must cost little next to one generation.
    std::atomic<std::int32_t> first { grid.m_width };
    ForColumnBands(grid.m_width, grid.m_height, [&](int x0, int x1) {
        // A band stops once a bad column at or before x is known. A stale relaxed read only costs
        // some extra scanning.
        for (int x = x0; x < x1 && x < first.load(std::memory_order_relaxed); ++x) {
            if (HoldsBadState(grid.Column(x), static_cast<std::size_t>(grid.m_height))) {
                std::int32_t seen = first.load();
                // Lowers first to the minimum: if bands find columns 40 and 12, 12 remains in
                // either order. A failed exchange reloads seen, and the loop ends once a smaller
                // column is there.
                while (x < seen && !first.compare_exchange_weak(seen, x)) { }
                return;
            }
        }
    });
    const std::int32_t x = first.load();
    if (x < grid.m_width) {
        const std::uint8_t* column = grid.Column(x);
        const auto y = std::find_if(column, column + grid.m_height, [](std::uint8_t c) {
            return c >= kCellStateCount;
        }) - column;
        throw py::value_error("cell (" + std::to_string(x) + ", " + std::to_string(y) + ") holds "
            + std::to_string(column[y]) + ": cells must be a whole number from 0 to 4 "
            + "(0 empty, 1 newborn, 2 survivor, 3 wall, 4 wall-life)");
    }
    m_bViewed = HasViews();
}

void CPyGrid::Settle()
{
    if (HasViews() && m_pGrid->Cells().Data() != m_pHome)
        m_pGrid->Move(0, 0);
}

void CPyGrid::Detach()
{
    if (!HasViews())
        return;
    // The clone is made while m_pGrid still holds the old grid; replacing the pointer then leaves
    // that grid to the capsules' references alone. The new grid has a single owner, so HasViews()
    // is false until Cells() is called again.
    std::unique_ptr<CCellGrid> copy = m_pGrid->Clone();
    copy->m_density = m_pGrid->m_density;
    m_pGrid = std::move(copy);
    m_pHome = nullptr;
}
