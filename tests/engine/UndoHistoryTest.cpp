// The undo history: every kind of step gives back exact grids both ways, the compressed copy
// codes every mix of states and is small for soups, the byte limit drops the oldest steps, and
// the clean point follows undo and redo.
#include "CCellGrid.h"
#include "CGridSnapshot.h"
#include "CUndoHistory.h"
#include "CUndoStep.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

// Runs `step` forward on a copy of `before` via `change`, then undo, redo and undo again.
void ExpectRoundTrip(
    const CCellGrid& before, const std::function<std::unique_ptr<CUndoStep>(CCellGrid&)>& change)
{
    std::unique_ptr<CCellGrid> grid = CopyGrid(before);
    std::unique_ptr<CUndoStep> step = change(*grid);
    const std::unique_ptr<CCellGrid> after = CopyGrid(*grid);
    step->Undo(*grid);
    EXPECT_EQ(GridDifference(before, *grid), "") << "after undo of " << step->Label();
    step->Redo(*grid);
    EXPECT_EQ(GridDifference(*after, *grid), "") << "after redo of " << step->Label();
    step->Undo(*grid);
    EXPECT_EQ(GridDifference(before, *grid), "") << "after the second undo of " << step->Label();
}

std::unique_ptr<CCellGrid> Grid(std::mt19937& rng, int w, int h, int topology, CellMix mix = {})
{
    auto grid = MakeRandomGrid(rng, ShapeParams(w, h, topology));
    RandomizeCells(*grid, rng, mix);
    return grid;
}

} // namespace

TEST(UndoStepTest, StrokeRestoresCellsChangedTwice)
{
    std::mt19937 rng(1);
    auto before = Grid(rng, 40, 30, Plain);
    ExpectRoundTrip(*before, [](CCellGrid& g) {
        auto step = CUndoStep::Cells("Stroke");
        const int path[][2] = { { 3, 4 }, { 4, 4 }, { 5, 4 }, { 4, 4 }, { 3, 4 }, { 39, 29 } };
        CellState paint = Newborn;
        for (const auto& p : path) {
            step->AddCell(p[0], p[1], g.GetCell(p[0], p[1]));
            g.SetCell(p[0], p[1], paint);
            paint = paint == Newborn ? Wall : Newborn;
        }
        return step;
    });
}

TEST(UndoStepTest, CopiesRestoreGridsAndSettingsOnEveryTopology)
{
    std::mt19937 rng(2);
    for (int topology = 0; topology < kTopologyCount; ++topology) {
        SCOPED_TRACE(kTopologyNames[topology]);
        auto before = Grid(rng, 70 + topology, 129 + topology * 7, topology);
        before->m_generation = 1000 + topology;
        before->m_density = 0.25;
        // A run: cells, generation and density change.
        ExpectRoundTrip(*before, [](CCellGrid& g) {
            auto step = CUndoStep::Grid("Evolution", g);
            g.Evolve(13);
            return step;
        });
        // A Property change: size, topology and rule; the cells cut off come back.
        ExpectRoundTrip(*before, [](CCellGrid& g) {
            auto step = CUndoStep::Grid("Property", g);
            g.Resize(17, 300);
            g.m_topology = Torus;
            SetRule(g, "B36/S125");
            return step;
        });
        // An edit of a rectangle: only its cells are kept.
        ExpectRoundTrip(*before, [&rng](CCellGrid& g) {
            auto step = CUndoStep::Area("Clear", g, 5, 60, 30, 65);
            for (int x = 5; x < 35; ++x)
                for (int y = 60; y < 125; ++y)
                    g.SetCell(x, y, static_cast<CellState>(rng() % kCellStateCount));
            return step;
        });
    }
}

TEST(UndoStepTest, InverseOperationsRestoreGrids)
{
    std::mt19937 rng(3);
    const GridOp ops[] = { GridOp::ReverseLR, GridOp::ReverseUD, GridOp::TurnLeft, GridOp::TurnRight };
    for (int topology = 0; topology < kTopologyCount; ++topology) {
        auto before = Grid(rng, 50, 23, topology);
        for (GridOp op : ops) {
            SCOPED_TRACE(testing::Message() << kTopologyNames[topology] << " op " << int(op));
            ASSERT_TRUE(CUndoStep::IsExactInverse(op, Topology(topology)));
            ExpectRoundTrip(*before, [op](CCellGrid& g) {
                switch (op) {
                case GridOp::ReverseLR:
                    g.ReverseLR();
                    break;
                case GridOp::ReverseUD:
                    g.ReverseUD();
                    break;
                case GridOp::TurnLeft:
                    g.TurnLeft();
                    break;
                default:
                    g.TurnRight();
                    break;
                }
                return CUndoStep::Inverse("Turn", op);
            });
        }
    }
}

// Move's inverse is taken only where it is exact; where the table says so, any offset (the
// extremes too) comes back, and where it says not, some grid really loses cells.
TEST(UndoStepTest, MoveInverseExactWhereClaimed)
{
    std::mt19937 rng(4);
    const int offsets[][2]
        = { { 3, -5 }, { -70, 130 }, { INT_MIN, INT_MAX }, { INT_MAX, INT_MIN }, { 0, 0 } };
    for (int topology = 0; topology < kTopologyCount; ++topology) {
        SCOPED_TRACE(kTopologyNames[topology]);
        auto before = Grid(rng, 33, 47, topology);
        const bool exact = CUndoStep::IsExactInverse(GridOp::Move, Topology(topology));
        if (exact) {
            for (const auto& o : offsets)
                ExpectRoundTrip(*before, [&o](CCellGrid& g) {
                    g.Move(o[0], o[1]);
                    return CUndoStep::Inverse("Move", GridOp::Move, o[0], o[1]);
                });
        } else {
            // Moving back by the negated offset does not give the grid back.
            bool lost = false;
            for (const auto& o : offsets) {
                if (o[0] == 0 && o[1] == 0)
                    continue;
                auto g = CopyGrid(*before);
                g->Move(o[0] == INT_MIN ? 5 : o[0], o[1] == INT_MIN ? 5 : o[1]);
                g->Move(o[0] == INT_MIN ? -5 : -o[0], o[1] == INT_MIN ? -5 : -o[1]);
                lost = lost || !CellDifference(*before, *g).empty();
            }
            EXPECT_TRUE(lost);
        }
    }
    EXPECT_TRUE(CUndoStep::IsExactInverse(GridOp::Move, Torus));
    EXPECT_FALSE(CUndoStep::IsExactInverse(GridOp::Move, Plain));
}

TEST(GridSnapshotTest, CodesEveryMixExactly)
{
    std::mt19937 rng(5);
    const CellMix mixes[] = { {}, { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 50, 0, 0, 0 }, { 0, 0, 100, 0 },
        { 3, 2, 0, 0 }, { 25, 25, 25, 25 }, { 0, 0, 0, 2 } };
    const int heights[] = { 16, 63, 64, 65, 200, 4000 };
    for (const CellMix& mix : mixes) {
        for (int h : heights) {
            SCOPED_TRACE(testing::Message() << "mix " << mix.newborn << "/" << mix.survivor << "/" << mix.wall
                                            << "/" << mix.wallLife << " height " << h);
            auto before = Grid(rng, 19, h, -1, mix);
            CGridSnapshot copy(*before);
            EXPECT_TRUE(copy.Matches(*before));
            CCellGrid restored;
            copy.Restore(restored);
            EXPECT_EQ(GridDifference(*before, restored), "");
            // One changed cell, the last one, is seen.
            before->SetCell(18, h - 1, before->GetCell(18, h - 1) == Empty ? Wall : Empty);
            EXPECT_FALSE(copy.Matches(*before));
        }
    }
}

TEST(GridSnapshotTest, SoupCopiesAreMuchSmallerThanTheGrid)
{
    CCellGrid grid;
    grid.Resize(4096, 4096);
    const double cells = 4096.0 * 4096.0;
    EXPECT_LT(CGridSnapshot(grid).Bytes(), cells / 1000) << "empty";
    std::srand(6);
    grid.FillRandom(50);
    const std::size_t soup = CGridSnapshot(grid).Bytes();
    EXPECT_LT(soup, cells / 6) << "fresh soup: about a bit a cell";
    grid.Evolve(30);
    const std::size_t evolved = CGridSnapshot(grid).Bytes();
    EXPECT_LT(evolved, cells / 4) << "evolved soup";
}

TEST(UndoHistoryTest, UndoRedoAndLabels)
{
    CUndoHistory history;
    CCellGrid grid;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.UndoLabel(), "");
    auto step = CUndoStep::Grid("Evolution", grid);
    grid.SetCell(1, 1, Newborn);
    grid.Evolve(1);
    history.Push(std::move(step));
    grid.ReverseLR();
    history.Push(CUndoStep::Inverse("Reverse LR", GridOp::ReverseLR));
    EXPECT_EQ(history.UndoLabel(), "Reverse LR");
    history.Undo(grid);
    EXPECT_EQ(history.UndoLabel(), "Evolution");
    EXPECT_EQ(history.RedoLabel(), "Reverse LR");
    history.Undo(grid);
    EXPECT_EQ(grid.m_generation, 0);
    EXPECT_EQ(grid.GetCell(1, 1), Empty);
    EXPECT_FALSE(history.CanUndo());
    history.Redo(grid);
    EXPECT_EQ(grid.m_generation, 1);
    // A new step forgets what was undone.
    history.Push(CUndoStep::Inverse("Reverse UD", GridOp::ReverseUD));
    EXPECT_FALSE(history.CanRedo());
}

TEST(UndoHistoryTest, LimitDropsOldestStepsButKeepsTheNewest)
{
    // Four strokes of the same size, each painting its own row; room for two and a half.
    CCellGrid grid;
    auto stroke = [&grid](int row) {
        auto step = CUndoStep::Cells("Stroke");
        for (int x = 0; x < 50; ++x) {
            step->AddCell(x, row, grid.GetCell(x, row));
            grid.SetCell(x, row, Newborn);
        }
        return step;
    };
    CUndoHistory history;
    history.SetLimit(stroke(63)->Bytes() * 5 / 2);
    int dropped = 0;
    for (int row = 0; row < 4; ++row)
        dropped += history.Push(stroke(row));
    EXPECT_EQ(history.UndoCount(), 2u);
    EXPECT_EQ(dropped, 2);
    EXPECT_LE(history.Bytes(), history.Limit());
    // The two kept steps go back to rows 0 and 1 painted, no further.
    history.Undo(grid);
    history.Undo(grid);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(grid.GetCell(49, 1), Newborn);
    EXPECT_EQ(grid.GetCell(0, 2), Empty);
    // Setting a lower limit drops at once; a step larger than the whole limit is kept, alone.
    history.Redo(grid);
    history.Redo(grid);
    history.SetLimit(1);
    EXPECT_EQ(history.UndoCount(), 1u);
    history.Push(CUndoStep::Grid("Big", grid));
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(history.UndoLabel(), "Big");
    EXPECT_GT(CUndoHistory::DefaultLimit(), 0u);
    EXPECT_LE(CUndoHistory::DefaultLimit(), std::size_t(2) << 30);
}

TEST(UndoHistoryTest, CleanPointFollowsUndoRedoAndDrops)
{
    CCellGrid grid;
    CUndoHistory history;
    EXPECT_TRUE(history.IsClean());
    grid.ReverseLR();
    history.Push(CUndoStep::Inverse("A", GridOp::ReverseLR));
    EXPECT_FALSE(history.IsClean());
    history.MarkClean(); // saved after A
    grid.ReverseUD();
    history.Push(CUndoStep::Inverse("B", GridOp::ReverseUD));
    EXPECT_FALSE(history.IsClean());
    history.Undo(grid);
    EXPECT_TRUE(history.IsClean());
    history.Undo(grid);
    EXPECT_FALSE(history.IsClean());
    history.Redo(grid);
    EXPECT_TRUE(history.IsClean());
    // A new branch never reaches the saved point again.
    history.Undo(grid);
    history.Push(CUndoStep::Inverse("C", GridOp::ReverseUD));
    history.Undo(grid);
    EXPECT_FALSE(history.IsClean());

    // Saved with nothing done; once the oldest step is dropped, undoing all that is left does
    // not reach the saved grid.
    CUndoHistory dropping;
    auto soup = std::make_unique<CCellGrid>();
    soup->FillRandom(50);
    dropping.SetLimit(CUndoStep::Grid("x", *soup)->Bytes() * 5 / 2);
    for (int i = 0; i < 3; ++i) {
        auto step = CUndoStep::Grid("Evolution", *soup);
        soup->Evolve(1);
        dropping.Push(std::move(step));
    }
    ASSERT_LT(dropping.UndoCount(), 3u);
    while (dropping.CanUndo())
        dropping.Undo(*soup);
    EXPECT_FALSE(dropping.IsClean());
    dropping.Clear();
    EXPECT_TRUE(dropping.IsClean());
}
