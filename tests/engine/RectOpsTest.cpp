// The selection's edits and the patterns cut out and pasted: every operation on a small hand-drawn
// grid, at the grid's edges, on odd and non-square rectangles, and the paste modes cell by cell.
#include "RectOps.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Picture = std::vector<std::string>;

// Right and bottom are inclusive, hence the minus one: a 16 x 16 grid gives { 0, 0, 15, 15 }.
CellRect Whole(int width, int height) { return CellRect { 0, 0, width - 1, height - 1 }; }

// '.' Empty, 'o' Newborn, 's' Survivor, 'W' Wall, 'L' WallLife.
constexpr char kLetters[] = ".osWL";

// The index of the letter in kLetters is the state's value, so the string must keep the order of
// the CellState values; Read relies on the same order in the other direction.
CellState StateOf(char c)
{
    for (int s = 0; s < kCellStateCount; ++s)
        if (kLetters[s] == c)
            return static_cast<CellState>(s);
    // ADD_FAILURE marks the test failed but lets it run on, which is why a state still has to be
    // returned.
    ADD_FAILURE() << "no state is drawn as " << c;
    return Empty;
}

// A '.' is written as Empty too, so drawing replaces what was there rather than adding to it. Rows
// may differ in length.
void Draw(CCellGrid& grid, int x0, int y0, const Picture& rows)
{
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            grid.SetCell(x0 + x, y0 + y, StateOf(rows[y][x]));
}

// The rectangle is inclusive and is not clipped here, so callers pass one that lies inside the
// grid.
Picture Read(const CCellGrid& grid, const CellRect& rect)
{
    Picture rows;
    for (int y = rect.top; y <= rect.bottom; ++y) {
        std::string row;
        for (int x = rect.left; x <= rect.right; ++x)
            row += kLetters[grid.GetCell(x, y)];
        rows.push_back(row);
    }
    return rows;
}

Picture Read(const CellPattern& pattern)
{
    Picture rows;
    for (int y = 0; y < pattern.height; ++y) {
        std::string row;
        for (int x = 0; x < pattern.width; ++x)
            row += kLetters[pattern.At(x, y)];
        rows.push_back(row);
    }
    return rows;
}

// The first row sets the width, and the other rows must be at least as long because they are
// indexed up to it. An empty picture gives a 0 x 0 pattern without touching rows[0].
CellPattern PatternOf(const Picture& rows)
{
    CellPattern pattern(int(rows.empty() ? 0 : rows[0].size()), int(rows.size()));
    for (int y = 0; y < pattern.height; ++y)
        for (int x = 0; x < pattern.width; ++x)
            pattern.Set(x, y, StateOf(rows[y][x]));
    return pattern;
}

// A 16 x 16 grid: the picture at the top left, a wall in the far corner, and counters to keep.
const Picture kFixture = {
    "o.....",
    ".oW...",
    ".L.s..",
    "....o.",
    "......",
};
const CellRect kRegion { 0, 0, 5, 4 };
// Three columns by two rows over the middle of the picture.
const CellRect kSel { 1, 1, 3, 2 };

// Topology, generation and density get recognisable values so that RectInPlace can tell whether an
// operation disturbed them. The returned grid belongs to the caller, and each call builds a new
// one.
std::unique_ptr<CCellGrid> Fixture()
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(16, 16);
    grid->m_topology = Torus;
    grid->SetGeneration(7);
    grid->m_density = 0.25;
    Draw(*grid, 0, 0, kFixture);
    // Far from kRegion, this cell shows whether an operation reaches beyond its rectangle, or, for
    // ClearOutside, whether it reaches the far end of the grid.
    grid->SetCell(15, 15, Wall);
    return grid;
}

struct InPlaceCase {
    const char* name;
    std::function<void(CCellGrid&)> op;
    Picture region; // kRegion afterwards
    bool cornerKept; // the wall at (15, 15)
};

class RectInPlace : public testing::TestWithParam<InPlaceCase> { };

// Three checks cover the whole grid: the region against its picture, the corner wall, and the
// remaining cells, which must still be Empty. The members set by Fixture must come through
// unchanged.
TEST_P(RectInPlace, ChangesOnlyWhatItShould)
{
    const InPlaceCase& c = GetParam();
    auto grid = Fixture();
    c.op(*grid);
    EXPECT_EQ(Read(*grid, kRegion), c.region);
    EXPECT_EQ(grid->GetCell(15, 15), c.cornerKept ? Wall : Empty);
    // Nothing else anywhere.
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            if (!kRegion.Contains(x, y) && !(x == 15 && y == 15)) {
                // ASSERT ends the test at the first wrong cell; EXPECT could print a failure for
                // hundreds of them.
                ASSERT_EQ(grid->GetCell(x, y), Empty) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(grid->m_width, 16);
    EXPECT_EQ(grid->m_topology, Torus);
    EXPECT_EQ(grid->m_generation, 7);
    EXPECT_EQ(grid->m_density, 0.25);
}

// kSel holds "oW." above "L.s". Mirrored left to right that is ".Wo" above "s.L"; turned left, its
// right column becomes the top row, giving ".s", "W.", "oL".
const InPlaceCase kInPlaceCases[] = {
    { "ClearInside", [](CCellGrid& g) { ClearInside(g, kSel); },
        { "o.....", "......", "......", "....o.", "......" }, true },
    { "ClearOutside", [](CCellGrid& g) { ClearOutside(g, kSel); },
        { "......", ".oW...", ".L.s..", "......", "......" }, false },
    { "FlipLR", [](CCellGrid& g) { FlipInsideLR(g, kSel); },
        { "o.....", "..Wo..", ".s.L..", "....o.", "......" }, true },
    { "FlipUD", [](CCellGrid& g) { FlipInsideUD(g, kSel); },
        { "o.....", ".L.s..", ".oW...", "....o.", "......" }, true },
    // 3 x 2 turns into 2 x 3 at (1, 1): the old rectangle emptied, the new one written whole,
    // so the Empty turned cells cover what row 3 held there.
    { "RotateLeft", [](CCellGrid& g) { RotateInside(g, kSel, true); },
        { "o.....", "..s...", ".W....", ".oL.o.", "......" }, true },
    { "RotateRight", [](CCellGrid& g) { RotateInside(g, kSel, false); },
        { "o.....", ".Lo...", "..W...", ".s..o.", "......" }, true },
    // Rectangles reaching past the grid work on their part inside it.
    { "ClearInsideOffTheGrid",
        [](CCellGrid& g) {
            // Clipped, this is { 0, 0, 1, 1 }, so the cells at (0, 0) and (1, 1) go and the wall
            // at (2, 1) stays.
            ClearInside(g, { -3, -3, 1, 1 });
        },
        { "......", "..W...", ".L.s..", "....o.", "......" }, true },
    { "ClearOutsideOffTheGrid",
        [](CCellGrid& g) {
            ClearOutside(g, { -3, -3, 1, 1 });
        },
        { "o.....", ".o....", "......", "......", "......" }, false },
    { "ClearOutsideNothingInside",
        [](CCellGrid& g) {
            // With no part of the rectangle in the grid, every cell counts as outside and the grid
            // ends up empty, the corner wall included.
            ClearOutside(g, { 20, 20, 30, 30 });
        },
        { "......", "......", "......", "......", "......" }, false },
    { "FlipLROffTheGrid",
        [](CCellGrid& g) {
            // Clipping has to come before mirroring: columns 0 and 1 swap, moving the cell from 0
            // to 1. Mirrored about the middle of -5 to 1, column 0 would land on -4 and be lost.
            FlipInsideLR(g, { -5, 0, 1, 0 });
        },
        { ".o....", ".oW...", ".L.s..", "....o.", "......" }, true },
    { "FlipUDOneRow",
        [](CCellGrid& g) {
            FlipInsideUD(g, { 0, 3, 5, 3 });
        },
        { "o.....", ".oW...", ".L.s..", "....o.", "......" }, true },
    { "FlipLROddWidthKeepsMiddle",
        [](CCellGrid& g) {
            // Columns 0 to 4 mirror about column 2, so the wall at (2, 1) stays put while the cell
            // at (0, 0) moves to (4, 0).
            FlipInsideLR(g, { 0, 0, 4, 3 });
        },
        { "....o.", "..Wo..", ".s.L..", "o.....", "......" }, true },
};

INSTANTIATE_TEST_SUITE_P(Ops, RectInPlace, testing::ValuesIn(kInPlaceCases),
    [](const testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

TEST(RectRotate, TurnedRectangleAndCut)
{
    // The centre stays; odd differences round towards zero, so one turn and back is the start.
    EXPECT_EQ(TurnedRect({ 1, 1, 3, 2 }), (CellRect { 1, 1, 2, 3 }));
    EXPECT_EQ(TurnedRect({ 1, 1, 2, 3 }), (CellRect { 1, 1, 3, 2 }));
    // Width 4 and height 1 differ by 3, and half of that rounds to 1: the left edge moves one to
    // the right and the top one up. Turning the result again moves both back.
    EXPECT_EQ(TurnedRect({ 0, 0, 3, 0 }), (CellRect { 1, -1, 1, 2 }));
    EXPECT_EQ(TurnedRect({ 4, 4, 8, 8 }), (CellRect { 4, 4, 8, 8 }));

    // A bar of four along the top edge stands up across it: one cell goes above the grid.
    auto grid = Fixture();
    ClearInside(*grid, kRegion);
    Draw(*grid, 0, 0, { "oWsL" });
    // A left turn puts the right end on top, so the column reads L, s, W, o from row -1 down and
    // the L is the cell that is cut.
    const RotateResult turned = RotateInside(*grid, { 0, 0, 3, 0 }, true);
    EXPECT_EQ(turned.cut, 1);
    // The returned rectangle is the part inside the grid, not the { 1, -1, 1, 2 } that TurnedRect
    // gives.
    EXPECT_EQ(turned.rect, (CellRect { 1, 0, 1, 2 }));
    EXPECT_EQ(Read(*grid, { 0, 0, 3, 2 }), (Picture { ".s..", ".W..", ".o.." }));

    // At the bottom right corner a 1 x 5 bar turned right loses the cells past the right edge.
    grid = Fixture();
    ClearInside(*grid, Whole(16, 16));
    Draw(*grid, 15, 11, { "o", "s", "W", "L", "o" });
    // The turned bar covers columns 13 to 17 of row 13 and reads "oLWso", since a right turn
    // brings the bottom cell to the left. Columns 16 and 17 do not exist, so the last two cells
    // are cut.
    const RotateResult right = RotateInside(*grid, { 15, 11, 15, 15 }, false);
    EXPECT_EQ(right.rect, (CellRect { 13, 13, 15, 13 }));
    EXPECT_EQ(right.cut, 2);
    EXPECT_EQ(Read(*grid, { 13, 11, 15, 15 }), (Picture { "...", "...", "oLW", "...", "..." }));
}

TEST(RectRotate, BackAndForthAndAgainstTheGridsTurns)
{
    std::mt19937 rng(5);
    // The sizes cover a single cell, a square, and odd differences between width and height in
    // both directions, where the rounding of the turned rectangle matters.
    const struct {
        int w, h;
    } sizes[] = { { 1, 1 }, { 1, 6 }, { 2, 3 }, { 4, 7 }, { 5, 5 }, { 8, 3 } };
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        for (bool left : { true, false }) {
            auto grid = std::make_unique<CCellGrid>();
            grid->Resize(24, 24);
            // Placed far enough from the edges that no turned rectangle leaves the grid: 8 x 3
            // turns into rows 6 to 13, and 1 x 6 into columns 5 to 10. This is why a cut of 0 can
            // be expected.
            const CellRect rect { 7, 8, 7 + s.w - 1, 8 + s.h - 1 };
            CCellGrid source;
            source.Resize(24, 24);
            RandomizeCells(source, rng);
            // Only the rectangle is copied out of the random source, so its surroundings start
            // Empty and a cell left behind by a turn can be noticed.
            PastePattern(*grid, ExtractPattern(source, rect), rect.left, rect.top, PasteMode::Copy);
            const CellPattern before = ExtractPattern(*grid, rect);

            const RotateResult once = RotateInside(*grid, rect, left);
            EXPECT_EQ(once.cut, 0);
            EXPECT_EQ(once.rect, TurnedRect(rect));
            EXPECT_EQ(ExtractPattern(*grid, once.rect), RotatePattern(before, left));
            // The way back starts from the rectangle the first turn returned, as the cells no
            // longer fill the original one.
            const RotateResult back = RotateInside(*grid, once.rect, !left);
            EXPECT_EQ(back.rect, rect);
            EXPECT_EQ(ExtractPattern(*grid, rect), before);
            // Nothing left outside the rectangle.
            ClearInside(*grid, rect);
            // A newly made 24 x 24 pattern is all Empty, so this compares the entire grid with an
            // empty one.
            EXPECT_EQ(ExtractPattern(*grid, Whole(24, 24)), CellPattern(24, 24));
        }
    }
    // The whole of a square grid turns as the grid's own turns turn it.
    CCellGrid a;
    a.Resize(20, 20);
    RandomizeCells(a, rng);
    auto b = CopyGrid(a);
    RotateInside(a, Whole(20, 20), true);
    b->TurnLeft();
    EXPECT_EQ(CellDifference(*b, a), "");
    // After the left turn above, two right turns leave a single right turn of the starting cells,
    // so both directions are compared with the grid's.
    RotateInside(a, Whole(20, 20), false);
    RotateInside(a, Whole(20, 20), false);
    b->TurnRight();
    b->TurnRight();
    EXPECT_EQ(CellDifference(*b, a), "");
}

TEST(RectMirror, PatternMirrorsMatchTheGrids)
{
    std::mt19937 rng(9);
    CCellGrid grid;
    grid.Resize(17, 19);
    RandomizeCells(grid, rng);
    // Both sides are odd, so column 6 and row 7 are the axes and must keep their cells in place.
    const CellRect rect { 3, 2, 9, 12 }; // 7 x 11
    const CellPattern before = ExtractPattern(grid, rect);
    FlipInsideLR(grid, rect);
    EXPECT_EQ(ExtractPattern(grid, rect), FlipPatternLR(before));
    FlipInsideUD(grid, rect);
    EXPECT_EQ(ExtractPattern(grid, rect), FlipPatternUD(FlipPatternLR(before)));
    // Both mirrors are a half turn.
    EXPECT_EQ(FlipPatternUD(FlipPatternLR(before)), RotatePattern(RotatePattern(before, true), true));
}

TEST(RectFillRandom, OneDrawPerCellOfTheRectangleInColumnOrder)
{
    const struct {
        CellRect rect;
        int percent;
    } cases[] = {
        { { 2, 3, 4, 4 }, 50 },
        { { 0, 0, 0, 15 }, 30 },
        { { 10, -4, 40, 5 }, 70 }, // clipped to the grid
        { { 5, 7, 304, 268 }, 37 }, // 300 x 262: the threaded path
        { { 0, 0, 319, 299 }, 0 },
        { { 0, 0, 319, 299 }, 100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << " " << c.percent << "%");
        CCellGrid grid;
        grid.Resize(320, 300);
        // No cell starts Empty or Newborn, so a cell the fill misses keeps a state that the
        // expected rectangle cannot contain.
        for (int x = 0; x < 320; ++x)
            for (int y = 0; y < 300; ++y)
                grid.SetCell(x, y, (x + y) % 3 ? Wall : Survivor);
        auto before = CopyGrid(grid);
        std::srand(4242);
        FillRandomInside(grid, c.rect, c.percent);
        // The draw that follows the fill shows how far the fill advanced the generator; it is
        // compared with the replay's next draw below.
        const int next = std::rand();

        // The same seed replays the same sequence, which the loops hand out one draw per cell,
        // down a column and then on to the next. Swapping the loops would give the draws to other
        // cells.
        std::srand(4242);
        // Cells clipped away take no draw: { 10, -4, 40, 5 } leaves 31 columns by 6 rows, so 186
        // draws.
        const CellRect r = ClipRect(c.rect, 320, 300);
        for (int x = r.left; x <= r.right; ++x)
            for (int y = r.top; y <= r.bottom; ++y)
                before->SetCell(x, y, std::rand() % 100 < c.percent ? Newborn : Empty);
        EXPECT_EQ(CellDifference(*before, grid), "");
        EXPECT_EQ(next, std::rand());
    }
}

TEST(RectShrink, LiveCellsOnlyAndNoneAtAll)
{
    auto grid = Fixture();
    EXPECT_EQ(LiveRectInside(*grid, Whole(16, 16)), (CellRect { 0, 0, 4, 3 }));
    // The wall at (2, 1) and in the corner count for nothing; WallLife and Survivor do.
    EXPECT_EQ(LiveRectInside(*grid, { 1, 1, 15, 15 }), (CellRect { 1, 1, 4, 3 }));
    EXPECT_EQ(LiveRectInside(*grid, { 2, 1, 3, 2 }), (CellRect { 3, 2, 3, 2 }));
    EXPECT_EQ(LiveRectInside(*grid, { -4, -4, 0, 0 }), (CellRect { 0, 0, 0, 0 }));
    // The wall at (2, 1) is the one cell here that is not Empty, so there is no live rectangle and
    // the result tests false.
    EXPECT_FALSE(LiveRectInside(*grid, { 2, 0, 15, 1 }));
    EXPECT_FALSE(LiveRectInside(*grid, { 12, 12, 40, 40 }));
}

TEST(RectPattern, ExtractIsClippedAndPastesBackExactly)
{
    auto grid = Fixture();
    EXPECT_EQ(Read(ExtractPattern(*grid, kSel)), (Picture { "oW.", "L.s" }));
    const CellPattern corner = ExtractPattern(*grid, { 14, 14, 20, 20 });
    EXPECT_EQ(Read(corner), (Picture { "..", ".W" }));
    // Column 16 is one past the last, so nothing is left after clipping and the pattern has no
    // cells.
    EXPECT_EQ(ExtractPattern(*grid, { 16, 0, 20, 3 }).cells.size(), 0u);

    const CellPattern whole = ExtractPattern(*grid, kRegion);
    CCellGrid other;
    other.Resize(16, 16);
    EXPECT_EQ(PastePattern(other, whole, 9, 10, PasteMode::Copy), 0);
    EXPECT_EQ(Read(other, { 9, 10, 14, 14 }), kFixture);
    // The live rectangle { 0, 0, 4, 3 } of the fixture, moved by the paste position (9, 10).
    EXPECT_EQ(LiveRectInside(other, Whole(16, 16)), (CellRect { 9, 10, 13, 13 }));
}

// Where both cells are filled the modes differ: Or takes the pattern's state, And keeps the one
// below, and Xor leaves Empty. A wall counts as filled like any other state.
TEST(RectPattern, ModesCellByCell)
{
    // Below, pattern: Empty on Empty, a cell on Empty, Empty on a cell, a cell on a cell, and
    // walls either way.
    const Picture below { "..ooWWo" };
    const Picture pattern { ".o.o.oW" };
    const struct {
        PasteMode mode;
        const char* result;
    } cases[] = {
        { PasteMode::Copy, ".o.o.oW" },
        { PasteMode::Or, ".oooWoW" },
        { PasteMode::Xor, ".oo.W.." },
        { PasteMode::And, "...o.Wo" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        auto grid = Fixture();
        ClearInside(*grid, kRegion);
        Draw(*grid, 4, 6, below);
        EXPECT_EQ(PastePattern(*grid, PatternOf(pattern), 4, 6, c.mode), 0);
        // One cell more is read on each side of the seven pasted ones, to show that the paste
        // stays within the pattern's width and height.
        EXPECT_EQ(Read(*grid, { 3, 5, 11, 7 }),
            (Picture { ".........", std::string(".") + c.result + ".", "........." }));
        EXPECT_EQ(grid->GetCell(15, 15), Wall);
    }
}

TEST(RectPattern, PastedPastTheEdgesIsCutAndCounted)
{
    // No cell of the block is Empty, so each one that falls outside adds to the cut: at (-1, -1)
    // four of the nine land and 5 are cut.
    const CellPattern block = PatternOf({ "oso", "sWs", "oso" });
    const struct {
        // The extreme positions check that the paste does not overflow: INT_MAX plus an offset
        // inside the block no longer fits an int.
        int x, y;
        std::int64_t cut;
        CellRect changed; // the cells that take the block, in the grid
    } cases[] = {
        { -1, -1, 5, { 0, 0, 1, 1 } },
        { 14, -2, 7, { 14, 0, 15, 0 } },
        { 15, 15, 8, { 15, 15, 15, 15 } },
        { 16, 4, 9, {} },
        { -3, 4, 9, {} },
        { INT_MAX, INT_MIN, 9, {} },
        { INT_MIN, INT_MAX, 9, {} },
        { 6, 6, 0, { 6, 6, 8, 8 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        CCellGrid grid;
        grid.Resize(16, 16);
        EXPECT_EQ(PastePattern(grid, block, c.x, c.y, PasteMode::Or), c.cut);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y) {
                // The subtraction runs only for cells inside the changed rectangle. With INT_MIN
                // as a position it would overflow, and those cases rely on {} containing no cell.
                const CellState want = c.changed.Contains(x, y) ? block.At(x - c.x, y - c.y) : Empty;
                ASSERT_EQ(grid.GetCell(x, y), want) << x << ", " << y;
            }
    }
    // An empty pattern changes and cuts nothing.
    CCellGrid grid;
    grid.Resize(16, 16);
    EXPECT_EQ(PastePattern(grid, CellPattern(), 3, 3, PasteMode::Copy), 0);
    // Twelve of these sixteen cells fall outside, but they are Empty, and the cut counts only
    // filled cells.
    EXPECT_EQ(PastePattern(grid, CellPattern(4, 4), -2, -2, PasteMode::Copy), 0);
}

TEST(RectPattern, TurnsOfAPattern)
{
    // The picture has no symmetry, so a turn in the wrong direction or a mirror on the wrong axis
    // gives a different result. Turned left, the s at (2, 0) goes to (0, 0); turned right, the L
    // at (0, 1) does.
    const CellPattern p = PatternOf({ "oWs", "L.." });
    EXPECT_EQ(Read(RotatePattern(p, true)), (Picture { "s.", "W.", "oL" }));
    EXPECT_EQ(Read(RotatePattern(p, false)), (Picture { "Lo", ".W", ".s" }));
    EXPECT_EQ(Read(FlipPatternLR(p)), (Picture { "sWo", "..L" }));
    EXPECT_EQ(Read(FlipPatternUD(p)), (Picture { "L..", "oWs" }));
    EXPECT_EQ(RotatePattern(RotatePattern(p, true), false), p);
    EXPECT_EQ(Read(RotatePattern(PatternOf({ "oso" }), true)), (Picture { "o", "s", "o" }));
}

} // namespace
