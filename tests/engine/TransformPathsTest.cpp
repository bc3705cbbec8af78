// The block-wise turns, the byte-reversing mirror and the mirrored Move against the cell-by-cell
// formulas, on sizes that take both the tiled bulk and the leftover strips.
#include "RandomGrid.h"
#include "StepConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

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

// Both instruction-set paths of the tile transposition.
TEST_P(TransformPathsTest, TurnsMoveEveryCell)
{
    const int w = GetParam().width;
    const int h = GetParam().height;
    for (const StepPath path : { StepPath::Plain, StepPath::Avx2 }) {
        if (!StepPathAvailable(path))
            continue;
        SetStepPath(path);
        m_grid = CopyGrid(*m_old);
        m_grid->TurnLeft();
        EXPECT_EQ(Check(h, w, [&](int x, int y) { return Old(w - 1 - y, x); }), "")
            << "TurnLeft, " << StepPathName(path);
        m_grid = CopyGrid(*m_old);
        m_grid->TurnRight();
        EXPECT_EQ(Check(h, w, [&](int x, int y) { return Old(y, h - 1 - x); }), "")
            << "TurnRight, " << StepPathName(path);
    }
    SetStepPath(StepPath::Auto);
}

TEST_P(TransformPathsTest, MirrorsAndFlippedMovesReverseColumns)
{
    const int w = GetParam().width;
    const int h = GetParam().height;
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
}

INSTANTIATE_TEST_SUITE_P(Shapes, TransformPathsTest,
    testing::Values(Shape { 16, 16 }, Shape { 128, 128 }, Shape { 256, 384 }, Shape { 300, 130 }, Shape { 131, 257 },
        Shape { 16, 1030 }, Shape { 1030, 16 }, Shape { 1153, 1031 }),
    ShapeName);

} // namespace
