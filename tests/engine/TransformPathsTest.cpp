// The block-wise turns, the byte-reversing mirror and the mirrored Move against the cell-by-cell
// formulas, on sizes that take both the tiled bulk and the leftover strips.
#include "RandomGrid.h"
#include "StepConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Shape {
    int width;
    int height;
};

std::string ShapeName(const testing::TestParamInfo<Shape>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class TransformPathsTest : public testing::TestWithParam<Shape> {
protected:
    void SetUp() override
    {
        std::mt19937 rng(static_cast<unsigned>(GetParam().width * 1000 + GetParam().height));
        RandomGridParams params;
        params.minWidth = params.maxWidth = GetParam().width;
        params.minHeight = params.maxHeight = GetParam().height;
        m_grid = MakeRandomGrid(rng, params);
        m_old = CopyGrid(*m_grid);
    }

    // The first cell of the transformed grid (W' x H') that differs from old(source(x, y)).
    std::string Check(int w, int h, const std::function<CellState(int, int)>& expected) const
    {
        if (m_grid->m_width != w || m_grid->m_height != h)
            return "size " + std::to_string(m_grid->m_width) + " x " + std::to_string(m_grid->m_height);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (m_grid->GetCell(x, y) != expected(x, y))
                    return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return "";
    }

    CellState Old(int x, int y) const { return m_old->GetCell(x, y); }

    std::unique_ptr<CCellGrid> m_grid;
    std::unique_ptr<CCellGrid> m_old;
};

// Both instruction-set paths of the tile transposition, on one thread and on several.
TEST_P(TransformPathsTest, TurnsMoveEveryCell)
{
    const int w = GetParam().width;
    const int h = GetParam().height;
    for (const auto& [path, threads] : { std::pair { StepPath::Plain, 1 }, std::pair { StepPath::Avx2, 1 },
             std::pair { StepPath::Avx2, 3 } }) {
        if (!StepPathAvailable(path))
            continue;
        SetStepPath(path);
        SetStepThreads(threads);
        m_grid = CopyGrid(*m_old);
        m_grid->TurnLeft();
        EXPECT_EQ(Check(h, w, [&](int x, int y) { return Old(w - 1 - y, x); }), "")
            << "TurnLeft, " << StepPathName(path) << ", " << threads << " threads";
        m_grid = CopyGrid(*m_old);
        m_grid->TurnRight();
        EXPECT_EQ(Check(h, w, [&](int x, int y) { return Old(y, h - 1 - x); }), "")
            << "TurnRight, " << StepPathName(path) << ", " << threads << " threads";
    }
    SetStepPath(StepPath::Auto);
    SetStepThreads(0);
}

TEST_P(TransformPathsTest, MirrorsAndFlippedMovesReverseColumns)
{
    const int w = GetParam().width;
    const int h = GetParam().height;
    // On three threads; the move test has one and three.
    SetStepThreads(3);
    m_grid->ReverseUD();
    EXPECT_EQ(Check(w, h, [&](int x, int y) { return Old(x, h - 1 - y); }), "") << "ReverseUD";

    // MobiusLR, one column right: the old last column comes in mirrored at column 0.
    m_grid = CopyGrid(*m_old);
    m_grid->m_topology = MobiusLR;
    m_grid->Move(1, 0);
    EXPECT_EQ(Check(w, h, [&](int x, int y) { return x == 0 ? Old(w - 1, h - 1 - y) : Old(x - 1, y); }), "")
        << "MobiusLR Move(1, 0)";

    // KleinLR, a whole width and a few rows down: every column mirrored, rows wrapped.
    m_grid = CopyGrid(*m_old);
    m_grid->m_topology = KleinLR;
    m_grid->Move(w, 5);
    EXPECT_EQ(Check(w, h, [&](int x, int y) { return Old(x, h - 1 - ((y - 5 + h) % h)); }), "")
        << "KleinLR Move(W, 5)";
    m_grid = CopyGrid(*m_old);
    m_grid->ReverseLR();
    EXPECT_EQ(Check(w, h, [&](int x, int y) { return Old(w - 1 - x, y); }), "") << "ReverseLR";
    SetStepThreads(0);
}

// Clone copies on the step's threads when told to.
TEST_P(TransformPathsTest, CloneCopiesEveryCellOnSeveralThreads)
{
    SetStepThreads(3);
    const auto copy = m_old->Clone();
    SetStepThreads(0);
    EXPECT_EQ(CellDifference(*m_old, *copy), "");
}

// Move on every topology against the table of copies, written out cell by cell, with stale
// cells in the work buffer that must not show through.
TEST_P(TransformPathsTest, MoveMatchesTheTableOfCopies)
{
    const int w = GetParam().width;
    const int h = GetParam().height;
    const auto wrap = [](std::int64_t v, int n, bool& odd) {
        std::int64_t q = v / n, r = v % n;
        if (r < 0) {
            r += n;
            --q;
        }
        odd = (q & 1) != 0;
        return static_cast<int>(r);
    };
    const std::pair<std::int64_t, std::int64_t> offsets[] = { { 0, 0 }, { 1, 0 }, { -3, 2 }, { w, 0 },
        { 0, -h }, { w + 5, h - 1 }, { -2 * w - 1, 7 }, { 37, -1000 }, { 32000, -32000 } };
    for (int c = 0; c < 2 * kTopologyCount; ++c) {
        // Every topology on one thread, then on three.
        const int t = c % kTopologyCount;
        SetStepThreads(c < kTopologyCount ? 1 : 3);
        const bool colsWrap = t != Plain && t != PillerUD && t != MobiusUD;
        const bool rowsWrap = t == PillerUD || t == Torus || t == MobiusUD || t == KleinLR || t == KleinUD;
        const bool colsFlip = t == MobiusLR || t == KleinLR;
        const bool rowsFlip = t == MobiusUD || t == KleinUD;
        for (const auto& [dx, dy] : offsets) {
            std::vector<CellState> expected(static_cast<std::size_t>(w) * h, Empty);
            for (int x = 0; x < w; ++x) {
                for (int y = 0; y < h; ++y) {
                    bool oddX = false, oddY = false;
                    const std::int64_t tx = x + dx, ty = y + dy;
                    if ((!colsWrap && (tx < 0 || tx >= w)) || (!rowsWrap && (ty < 0 || ty >= h)))
                        continue;
                    const int nx = colsWrap ? wrap(tx, w, oddX) : static_cast<int>(tx);
                    const int ny = rowsWrap ? wrap(ty, h, oddY) : static_cast<int>(ty);
                    const int sx = rowsFlip && oddY ? w - 1 - x : x;
                    const int sy = colsFlip && oddX ? h - 1 - y : y;
                    expected[static_cast<std::size_t>(nx) * h + ny] = m_old->GetCell(sx, sy);
                }
            }
            m_grid = CopyGrid(*m_old);
            // Mirrored twice: the cells are back, the work buffer holds the mirror image.
            m_grid->ReverseLR();
            m_grid->ReverseLR();
            m_grid->m_topology = static_cast<Topology>(t);
            m_grid->Move(static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
            EXPECT_EQ(
                Check(w, h, [&](int x, int y) { return expected[static_cast<std::size_t>(x) * h + y]; }), "")
                << "topology " << t << ", Move(" << dx << ", " << dy << "), " << StepThreadSetting()
                << " threads";
        }
    }
    SetStepThreads(0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TransformPathsTest,
    testing::Values(Shape { 16, 16 }, Shape { 128, 128 }, Shape { 256, 384 }, Shape { 300, 130 },
        Shape { 131, 257 }, Shape { 16, 1030 }, Shape { 1030, 16 }, Shape { 1153, 1031 }),
    ShapeName);

} // namespace
