// Random sequences of grid operations against a plain model of the grid. Buffers are reused and
// reshaped across Resize, the turns, Move and the step, so faults show up in the interplay of
// operations rather than in any one of them.
#include "CCellGrid.h"
#include "ReferenceMove.h"
#include "ReferenceStep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The grid as a value: every operation written directly from its definition.
struct Model {
    // These defaults must equal the state of a new CCellGrid, because the test starts both sides
    // without any setup and compares them after the first operation.
    int w = 64, h = 64;
    int topology = Plain;
    // The index is the number of live neighbours, 0 to 8: birth on 3, survival on 2 or 3.
    std::uint8_t born[9] = { 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    std::uint8_t survive[9] = { 0, 0, 1, 1, 0, 0, 0, 0, 0 };
    std::int32_t generation = 0;
    double density = 0.0;
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(64 * 64, Empty);

    // Cells lie column after column, so the stride is h: with h = 64, cell (2, 3) is at 2 * 64 + 3
    // = 131. Whoever changes h must lay the cells out anew.
    std::uint8_t& At(int x, int y) { return cells[static_cast<std::size_t>(x) * h + y]; }
    std::uint8_t At(int x, int y) const { return cells[static_cast<std::size_t>(x) * h + y]; }
};

// Resize comes first so that the cells exist before SetCell. Generation and density are written
// last, so they hold the model's values whatever the calls before did to them.
std::unique_ptr<CCellGrid> ToGrid(const Model& m)
{
    auto g = std::make_unique<CCellGrid>();
    g->Resize(m.w, m.h);
    for (int x = 0; x < m.w; ++x)
        for (int y = 0; y < m.h; ++y)
            g->SetCell(x, y, static_cast<CellState>(m.At(x, y)));
    g->m_topology = static_cast<Topology>(m.topology);
    std::memcpy(g->m_born, m.born, 9);
    std::memcpy(g->m_survive, m.survive, 9);
    g->m_generation = m.generation;
    g->m_density = m.density;
    return g;
}

Model FromGrid(const CCellGrid& g)
{
    Model m;
    m.w = g.m_width;
    m.h = g.m_height;
    m.topology = g.m_topology;
    std::memcpy(m.born, g.m_born, 9);
    std::memcpy(m.survive, g.m_survive, 9);
    m.generation = g.m_generation;
    m.density = g.m_density;
    m.cells.assign(static_cast<std::size_t>(m.w) * m.h, Empty);
    for (int x = 0; x < m.w; ++x)
        for (int y = 0; y < m.h; ++y)
            m.At(x, y) = g.GetCell(x, y);
    return m;
}

// Sizes are clamped to 16 to 32000, so -100 becomes 16. The overlap at the top left is kept, added
// cells are Empty, and the copy carries the rule, topology, generation and density over.
void ModelResize(Model& m, std::int64_t w, std::int64_t h)
{
    const int nw = static_cast<int>(w < 16 ? 16 : w > 32000 ? 32000 : w);
    const int nh = static_cast<int>(h < 16 ? 16 : h > 32000 ? 32000 : h);
    Model n = m;
    n.w = nw;
    n.h = nh;
    n.cells.assign(static_cast<std::size_t>(nw) * nh, Empty);
    for (int x = 0; x < std::min(nw, m.w); ++x)
        for (int y = 0; y < std::min(nh, m.h); ++y)
            n.At(x, y) = m.At(x, y);
    m = n;
}

// Finds the source of each target cell. For a 3 x 2 grid turned left, the top right cell (2, 0)
// lands at (0, 0); turned right, (0, 0) lands at (1, 0). The cell count stays the same, so the
// copied vector needs no new size, only the new stride.
void ModelTurn(Model& m, bool left)
{
    Model n = m;
    n.w = m.h;
    n.h = m.w;
    for (int x = 0; x < n.w; ++x)
        for (int y = 0; y < n.h; ++y)
            n.At(x, y) = left ? m.At(m.w - 1 - y, x) : m.At(y, m.h - 1 - x);
    n.topology = TurnedTopology(static_cast<Topology>(m.topology));
    m = n;
}

// Reads from m and writes to a copy, since in place the first half would overwrite cells the
// second half still has to read.
void ModelMirror(Model& m, bool leftRight)
{
    Model n = m;
    for (int x = 0; x < m.w; ++x)
        for (int y = 0; y < m.h; ++y)
            n.At(x, y) = leftRight ? m.At(m.w - 1 - x, y) : m.At(x, m.h - 1 - y);
    m = n;
}

void ModelMove(Model& m, std::int32_t dx, std::int32_t dy)
{
    m = FromGrid(*ReferenceMove(*ToGrid(m), dx, dy));
}

void ModelEvolve(Model& m, int steps)
{
    auto g = ToGrid(m);
    ReferenceEvolve(*g, steps);
    m = FromGrid(*g);
}

// rand() % 100 gives 0 to 99, so 0 percent fills nothing and 100 everything. The order, one draw
// per cell down each column, has to match FillRandom's or the same seed gives other cells.
void ModelFillRandom(Model& m, int percent)
{
    for (int x = 0; x < m.w; ++x)
        for (int y = 0; y < m.h; ++y)
            m.At(x, y) = std::rand() % 100 < percent ? Newborn : Empty;
}

// One draw in eight lies below the minimum of 16 and one is exactly 16; the rest stay at 90 or
// less, which keeps 200 operations quick.
std::int64_t AnySize(std::mt19937& rng)
{
    switch (rng() % 8) {
    case 0:
        return std::uniform_int_distribution<int>(-100, 15)(rng);
    case 1:
        return 16;
    default:
        return std::uniform_int_distribution<int>(17, 90)(rng);
    }
}

class OperationSequence : public testing::TestWithParam<unsigned> { };

} // namespace

TEST_P(OperationSequence, MatchesTheModelAfterEveryOperation)
{
    std::mt19937 rng(GetParam());
    Model model;
    auto grid = std::make_unique<CCellGrid>();
    std::string history;
    for (int i = 0; i < 200; ++i) {
        const int op = static_cast<int>(rng() % 13);
        switch (op) {
        case 0: {
            // Two declarators fix the order of the draws, which function arguments would not, so a
            // seed replays the same sizes.
            const std::int64_t w = AnySize(rng), h = AnySize(rng);
            history += "Resize(" + std::to_string(w) + "," + std::to_string(h) + ") ";
            grid->Resize(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
            ModelResize(model, w, h);
            break;
        }
        case 1:
            history += "TurnLeft ";
            grid->TurnLeft();
            ModelTurn(model, true);
            break;
        case 2:
            history += "TurnRight ";
            grid->TurnRight();
            ModelTurn(model, false);
            break;
        case 3:
            history += "ReverseLR ";
            grid->ReverseLR();
            ModelMirror(model, true);
            break;
        case 4:
            history += "ReverseUD ";
            grid->ReverseUD();
            ModelMirror(model, false);
            break;
        case 5: {
            // Up to three grid lengths either way, so moves well past the edge are covered too.
            const auto dx = std::uniform_int_distribution<std::int32_t>(-3 * model.w, 3 * model.w)(rng);
            const auto dy = std::uniform_int_distribution<std::int32_t>(-3 * model.h, 3 * model.h)(rng);
            history += "Move(" + std::to_string(dx) + "," + std::to_string(dy) + ") ";
            grid->Move(dx, dy);
            ModelMove(model, dx, dy);
            break;
        }
        case 6:
        case 7: {
            const int steps = static_cast<int>(rng() % 4);
            history += "Evolve(" + std::to_string(steps) + ") ";
            grid->Evolve(steps);
            ModelEvolve(model, steps);
            break;
        }
        case 8: {
            history += "SetCells ";
            // The model takes over the grid's new cells here; the operation supplies fresh input
            // for the ones that follow.
            RandomizeCells(*grid, rng, { 15, 10, 8, 4 });
            model = FromGrid(*grid);
            break;
        }
        case 9:
            history += "Clone ";
            grid = grid->Clone();
            // A clone is expected to start with density 0 while the rest carries over. The
            // following operations then run on the clone's own buffers.
            model.density = 0.0;
            break;
        case 10:
            history += "Clear ";
            grid->Clear();
            std::fill(model.cells.begin(), model.cells.end(), Empty);
            model.generation = 0;
            model.density = 0.0;
            break;
        case 11: {
            const int percent = static_cast<int>(rng() % 101);
            const unsigned seed = rng();
            history += "FillRandom(" + std::to_string(percent) + ") ";
            // Both fills draw from rand(), so it is seeded again before the second to give them
            // the same sequence.
            std::srand(seed);
            grid->FillRandom(percent);
            std::srand(seed);
            ModelFillRandom(model, percent);
            break;
        }
        case 12:
            history += "Settings ";
            grid->m_topology = static_cast<Topology>(rng() % kTopologyCount);
            RandomizeRule(*grid, rng);
            model.topology = grid->m_topology;
            std::memcpy(model.born, grid->m_born, 9);
            std::memcpy(model.survive, grid->m_survive, 9);
            break;
        }
        // Stops at the first mismatch, so the last entry of the history is the operation that
        // caused it. The work buffer's size is checked as well, even after operations that leave
        // the cells where they were.
        ASSERT_EQ(GridDifference(*ToGrid(model), *grid), "") << history;
        ASSERT_EQ(grid->Cells().Width(), grid->m_width) << history;
        ASSERT_EQ(grid->Cells().Height(), grid->m_height) << history;
        ASSERT_EQ(grid->Work().Width(), grid->m_width) << history;
        ASSERT_EQ(grid->Work().Height(), grid->m_height) << history;
    }
}

// The upper end is excluded: seeds 1 to 12.
INSTANTIATE_TEST_SUITE_P(Seeds, OperationSequence, testing::Range(1u, 13u));
