// Identify on known objects, written by hand, and the speed and direction texts.
#include "Identify.h"

#include "CCellGrid.h"
#include "CEvolvePoller.h"
#include "PatternText.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

namespace {

// Checks Identify against small patterns with known answers, then the ways a run ends without one.
// The first test is table driven: a KnownObject is drawn on a fresh torus, identified and compared
// field by field. The later tests steer a run through the options, a poller or a rectangle and
// read the outcome from the result and its text. The last two pin the wording itself.
struct KnownObject {
    const char* name;
    std::vector<std::string> rows;
    IdentifiedKind kind;
    std::int64_t period;
    std::int32_t dx;
    std::int32_t dy;
    const char* speed;
    const char* direction;
    std::int64_t populationMin;
    std::int64_t populationMax;
    // Takes in the cells of the whole period, not just of the drawn phase: the blinker's row at y
    // 20 and its column at y 19 to 21 together give { 20, 19, 3, 3 }.
    IdentifyRect box; // placed at (20, 20)
};

class IdentifiesKnownObject : public testing::TestWithParam<KnownObject> { };

TEST_P(IdentifiesKnownObject, AsALifeUserNamesIt)
{
    const KnownObject& o = GetParam();
    CCellGrid grid;
    grid.Resize(64, 64);
    grid.m_topology = Torus;
    PlacePattern(grid, 20, 20, o.rows);
    // A start other than 0 shows that the result's from counts from the start of the run: it is
    // expected to be 0 below although the grid stands at generation 5.
    grid.SetGeneration(5);
    auto before = grid.Clone();

    const IdentifyResult r = Identify(grid);
    EXPECT_EQ(r.kind, o.kind) << IdentifyText(r);
    EXPECT_EQ(r.period, o.period);
    EXPECT_EQ(r.dx, o.dx);
    EXPECT_EQ(r.dy, o.dy);
    EXPECT_EQ(r.speed, o.speed);
    EXPECT_EQ(r.direction, o.direction);
    EXPECT_EQ(r.populationMin, o.populationMin);
    EXPECT_EQ(r.populationMax, o.populationMax);
    EXPECT_EQ(r.from, 0);
    EXPECT_EQ(r.box.x, o.box.x);
    EXPECT_EQ(r.box.y, o.box.y);
    EXPECT_EQ(r.box.width, o.box.width);
    EXPECT_EQ(r.box.height, o.box.height);
    EXPECT_EQ(GridDifference(*before, grid), "") << "the grid is not changed";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Objects, IdentifiesKnownObject, testing::Values(
    KnownObject { "Block", { "OO", "OO" }, IdentifiedKind::StillLife, 1, 0, 0, "", "", 4, 4, { 20, 20, 2, 2 } },
    KnownObject { "Beehive", { ".OO.", "O..O", ".OO." }, IdentifiedKind::StillLife, 1, 0, 0, "", "", 6, 6,
        { 20, 20, 4, 3 } },
    KnownObject { "Blinker", { "OOO" }, IdentifiedKind::Oscillator, 2, 0, 0, "", "", 3, 3, { 20, 19, 3, 3 } },
    KnownObject { "Pulsar", {
        "..OOO...OOO..",
        ".............",
        "O....O.O....O",
        "O....O.O....O",
        "O....O.O....O",
        "..OOO...OOO..",
        ".............",
        "..OOO...OOO..",
        "O....O.O....O",
        "O....O.O....O",
        "O....O.O....O",
        ".............",
        "..OOO...OOO.." }, IdentifiedKind::Oscillator, 3, 0, 0, "", "", 48, 72, { 19, 19, 15, 15 } },
    KnownObject { "Pentadecathlon", {
        "..O....O..",
        "OO.OOOO.OO",
        "..O....O.." }, IdentifiedKind::Oscillator, 15, 0, 0, "", "", 12, 40, { 17, 17, 16, 9 } },
    KnownObject { "Glider", { ".O.", "..O", "OOO" }, IdentifiedKind::Spaceship, 4, 1, 1, "c/4",
        "diagonal, south-east", 5, 5, { 20, 20, 4, 4 } },
    KnownObject { "Lwss", { ".O..O", "O....", "O...O", "OOOO." }, IdentifiedKind::Spaceship, 4, -2, 0, "c/2",
        "orthogonal, west", 9, 12, { 18, 20, 7, 5 } }),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Identify, AMethuselahDoesNotRepeatWithinTheLimit)
{
    // This is the R-pentomino, which takes 1103 generations to settle under the Life rule on an
    // open plane, so a limit of 500 ends the run well before that.
    CCellGrid grid;
    grid.Resize(64, 64);
    PlacePattern(grid, 30, 30, { ".OO", "OO.", ".O." });
    IdentifyOptions options;
    options.maxGenerations = 500;
    const IdentifyResult r = Identify(grid, nullptr, options);
    EXPECT_EQ(r.kind, IdentifiedKind::NoRepeat);
    EXPECT_EQ(r.generations, 500);
    EXPECT_EQ(IdentifyText(r), "identify: no repeat within 500 generations\n");
}

class StopAt : public CEvolvePoller {
public:
    explicit StopAt(std::int64_t generation)
        : m_generation(generation)
    {
    }
    // Compares with >= rather than ==, so a caller that polls at wider intervals still gets true
    // at its first poll past the mark. The second argument plays no part.
    bool Poll(std::int64_t done, std::int64_t) override { return done >= m_generation; }

private:
    std::int64_t m_generation;
};

// What grows past the bound, is too large from the start or is stopped by the poller is no repeat.
TEST(Identify, SizeBoundAndPollerEndTheRun)
{
    CCellGrid grid;
    grid.Resize(64, 64);
    PlacePattern(grid, 30, 30, { ".OO", "OO.", ".O." });
    IdentifyOptions options;
    options.maxSize = 40;
    const IdentifyResult grown = Identify(grid, nullptr, options);
    EXPECT_TRUE(grown.grewTooLarge);
    // A run that got going before it hit the bound has a count above zero and the longer text. The
    // bound of 2 further down is already smaller than the 3 x 3 pattern, which gives the other
    // text.
    EXPECT_GT(grown.generations, 0);
    EXPECT_EQ(IdentifyText(grown),
        "identify: no repeat within " + std::to_string(grown.generations)
            + " generations (grew past the size bound)\n");

    options.maxSize = 2;
    EXPECT_EQ(IdentifyText(Identify(grid, nullptr, options)), "identify: too large (past the size bound)\n");

    StopAt poller(32);
    IdentifyOptions polled;
    polled.poller = &poller;
    const IdentifyResult stopped = Identify(grid, nullptr, polled);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.kind, IdentifiedKind::NoRepeat);
    EXPECT_EQ(stopped.generations, 32);
}

// Only the rectangle is looked at; what becomes of it later is named with the generation at
// which it starts to repeat.
TEST(Identify, RectangleAndTransients)
{
    CCellGrid grid;
    grid.Resize(64, 64);
    PlacePattern(grid, 5, 5, { "OOO" });
    // Each of these three cells has two neighbours and survives, and the empty corner has three
    // and is born, so a block stands from generation 1. The blinker at (5, 5) lies outside the
    // rectangle and would make the result an oscillator if it counted.
    PlacePattern(grid, 40, 40, { "OO", "O." });
    const IdentifyRect preBlock { 38, 38, 10, 10 };
    const IdentifyResult block = Identify(grid, &preBlock);
    EXPECT_EQ(block.kind, IdentifiedKind::StillLife);
    EXPECT_EQ(block.from, 1);
    EXPECT_EQ(block.populationMax, 4);

    // Cuts the top row out of the same three cells: two cells with one neighbour each die in the
    // first step, so the emptiness starts at generation 1.
    const IdentifyRect domino { 40, 40, 2, 1 };
    const IdentifyResult gone = Identify(grid, &domino);
    EXPECT_EQ(gone.kind, IdentifiedKind::Empty);
    EXPECT_EQ(gone.from, 1);

    const IdentifyRect outside { 60, 60, 100, 100 };
    EXPECT_EQ(Identify(grid, &outside).kind, IdentifiedKind::Empty) << "nothing there: empty from the start";
}

TEST(Identify, SpeedAndDirectionTexts)
{
    // y grows downwards, so a negative dy is north. Distance and period are reduced, 3 cells in 12
    // generations being c/4. An oblique speed drops the signs and puts the larger distance first:
    // (-1, 2) in 6 becomes (2,1)c/6.
    const struct {
        std::int32_t dx, dy;
        std::int64_t period;
        const char* speed;
        const char* direction;
    } cases[] = {
        { 1, 1, 4, "c/4", "diagonal, south-east" },
        { -2, 0, 4, "c/2", "orthogonal, west" },
        { 0, -2, 5, "2c/5", "orthogonal, north" },
        { 0, 3, 3, "c", "orthogonal, south" },
        { -1, -1, 4, "c/4", "diagonal, north-west" },
        { 2, -1, 6, "(2,1)c/6", "oblique, east-north-east" },
        { -1, 2, 6, "(2,1)c/6", "oblique, south-south-west" },
        { 3, 3, 12, "c/4", "diagonal, south-east" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedText(c.dx, c.dy, c.period), c.speed) << c.dx << ", " << c.dy;
        EXPECT_EQ(DirectionText(c.dx, c.dy), c.direction) << c.dx << ", " << c.dy;
    }
}

TEST(Identify, ResultAsKeyValueLines)
{
    CCellGrid grid;
    PlacePattern(grid, 20, 20, { ".O.", "..O", "OOO" });
    EXPECT_EQ(IdentifyText(Identify(grid)),
        "identify: spaceship\nperiod: 4\ndisplacement: 1 1\nspeed: c/4\ndirection: diagonal, south-east\n"
        "population: 5 5 5\nbox: 20 20 4 4\nfrom: 0\n");
}

} // namespace
