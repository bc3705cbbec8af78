// The tile kernels' report of what changed, which decides the tiles the next generation wakes:
// one changed cell at each place of a tile sets exactly the bits of that place, against the
// source and against the destination's old cells, on every path and in the column kernel.
#include "CellBuffer.h"
#include "StepConfig.h"
#include "StepKernel.h"
#include "StepScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 200;
// Bands of the grid's height as the sparse step cuts it: the last one is wider.
const int kBands[] = { 0, 64, 128, kSize };
// Tile columns of 32 and 64 columns, and a last one at the grid's right edge, whose kernel reads
// the ring column.
struct Columns {
    int x0, x1;
};
const Columns kColumns[] = { { 64, 96 }, { 160, kSize }, { 64, 128 } };

struct Kernel {
    const char* name;
    StepPath path;
    bool column;
};

const Kernel kKernels[] = {
    { "plain", StepPath::Plain, false },
    { "ssse3", StepPath::Ssse3, false },
    { "avx2", StepPath::Avx2, false },
    { "avx2-column", StepPath::Avx2, true },
};

TileCounts RunKernel(
    const Kernel& k, const StepSpan& span, const StepTables& tables, const Columns& tile, int band)
{
    // Through the build's table, so a build without the x86 kernels still links.
    const TileKernels kernels = TileKernelsFor(k.path);
    if (k.column) {
        TileCounts out[3];
        std::vector<std::uint8_t> scratch(TileColumnScratchBytes(span.height, 3) + 32);
        void* aligned = scratch.data() + (32 - reinterpret_cast<std::uintptr_t>(scratch.data()) % 32) % 32;
        kernels.column(span, tables, tile.x0, tile.x1, kBands, 3, out, aligned);
        return out[band];
    }
    return kernels.tile(span, tables, tile.x0, tile.x1, kBands[band], kBands[band + 1]);
}

} // namespace

TEST(TileKernel, ChangedBitsSayWhereTheTileChanged)
{
    // Live cells survive whatever their neighbours, nothing is born: a Newborn becomes a
    // Survivor and nothing else changes, so one Newborn is one changed cell.
    const std::uint8_t born[9] = {};
    const std::uint8_t survive[9] = { 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    StepTables tables;
    MakeStepTables(born, survive, tables);
    for (const Kernel& k : kKernels) {
        if (!StepPathAvailable(k.path))
            continue;
        for (const int band : { 1, 2 })
            for (const Columns& tile : kColumns) {
                const int x0 = tile.x0;
                const int x1 = tile.x1;
                const int y0 = kBands[band];
                const int y1 = kBands[band + 1];
                const int xm = (x0 + x1) / 2;
                const int ym = (y0 + y1) / 2;
                struct Place {
                    int x, y;
                    std::uint16_t bits;
                };
                const Place places[] = {
                    { xm, ym, kChangedAny },
                    { x0, ym, kChangedAny | kChangedLeft },
                    { x1 - 1, ym, kChangedAny | kChangedRight },
                    { xm, y0, kChangedAny | kChangedTop },
                    { xm, y1 - 1, kChangedAny | kChangedBottom },
                    { x0, y0, kChangedAny | kChangedLeft | kChangedTop },
                    { x1 - 1, y1 - 1, kChangedAny | kChangedRight | kChangedBottom },
                    { x1 - 2, y1 - 2, kChangedAny },
                };
                for (const Place& p : places) {
                    const std::string what = std::string(k.name) + " band " + std::to_string(band)
                        + " columns " + std::to_string(x0) + ".." + std::to_string(x1) + " cell ("
                        + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
                    CellBuffer src = AllocColumns(kSize, kSize);
                    CellBuffer dst = AllocColumns(kSize, kSize);
                    // Walls and survivors around, which stay as they are, and in dst already.
                    for (int x = 0; x < kSize; x += 7)
                        for (int y = 0; y < kSize; y += 5) {
                            const CellState s = (x + y) % 2 ? Wall : Survivor;
                            src.Column(x)[y] = s;
                            dst.Column(x)[y] = s;
                        }
                    const StepSpan span { src.Data(), dst.Data(), src.Stride(), kSize };

                    // Against the source: a Newborn turns Survivor; dst held that already.
                    src.Column(p.x)[p.y] = Newborn;
                    dst.Column(p.x)[p.y] = Survivor;
                    TileCounts c = RunKernel(k, span, tables, tile, band);
                    EXPECT_EQ(c.changed, p.bits * kChangedSinceLast) << what << ", against the source";

                    // Against the old destination only: the cell stays a Survivor, dst held Empty.
                    src.Column(p.x)[p.y] = Survivor;
                    dst.Column(p.x)[p.y] = Empty;
                    c = RunKernel(k, span, tables, tile, band);
                    EXPECT_EQ(c.changed, p.bits * kChangedSinceTwoBack) << what << ", against the old cells";

                    int live = 0;
                    int nonWall = 0;
                    for (int x = x0; x < x1; ++x)
                        for (int y = y0; y < y1; ++y) {
                            live += src.Column(x)[y] == Survivor;
                            nonWall += src.Column(x)[y] != Wall;
                        }
                    EXPECT_EQ(c.live, live) << what;
                    EXPECT_EQ(c.nonWall, nonWall) << what;
                }
            }
    }
}

// The blocks kernel on random cells of every state, old destination cells that differ from the
// new ones here and there, and sets of blocks to compute from none to all: the blocks it computes
// hold what the whole tile's kernel gives, the others keep their cells, and its report (the
// blocks, the edges, the live cells gained) is exact for the blocks it computed.
TEST(TileKernel, BlocksKernelComputesJustItsBlocks)
{
    if (!StepPathAvailable(StepPath::Avx2))
        GTEST_SKIP() << "this processor lacks AVX2";
    const TileKernels kernels = TileKernelsFor(StepPath::Avx2);
    ASSERT_NE(kernels.blocks, nullptr);
    const std::uint8_t born[9] = { 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    const std::uint8_t survive[9] = { 0, 0, 1, 1, 0, 0, 0, 0, 0 };
    StepTables tables;
    MakeStepTables(born, survive, tables);
    constexpr int kX0 = 64;
    constexpr int kY0 = 64;
    std::mt19937 rng(7);
    const std::uint32_t sets[]
        = { 0x0000, 0xFFFF, 0x0001, 0x8000, 0x00FF, 0xFF00, 0x0101, 0x8080, 0x5AA5, 0x1E78 };
    for (int round = 0; round < 40; ++round) {
        const std::uint32_t compute = round < 10 ? sets[round] : rng() & 0xFFFF;
        CellBuffer src = AllocColumns(kSize, kSize);
        CellBuffer old = AllocColumns(kSize, kSize);
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y) {
                const unsigned v = rng() % 16;
                src.Column(x)[y] = static_cast<std::uint8_t>(v < 6 ? Empty
                        : v < 10                                   ? Newborn
                        : v < 14                                   ? Survivor
                        : v < 15                                   ? Wall
                                                                   : WallLife);
            }
        // The whole tile's kernel gives the expected cells; the old cells are those with a few
        // changed, the walls kept (they never change).
        CellBuffer whole = AllocColumns(kSize, kSize);
        const TileCounts full = kernels.tile(
            { src.Data(), whole.Data(), src.Stride(), kSize }, tables, kX0, kX0 + 64, kY0, kY0 + 64);
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y) {
                std::uint8_t v = whole.Column(x)[y];
                if (v <= Survivor && rng() % 5 == 0)
                    v = static_cast<std::uint8_t>((v + 1 + rng() % 2) % 3);
                old.Column(x)[y] = v;
            }
        CellBuffer dst = AllocColumns(kSize, kSize);
        for (int x = 0; x < kSize; ++x)
            std::copy(old.Column(x), old.Column(x) + kSize, dst.Column(x));
        const TileBlockCounts got
            = kernels.blocks({ src.Data(), dst.Data(), src.Stride(), kSize }, tables, kX0, kY0, compute);

        std::uint32_t blocks = 0;
        std::uint16_t changed = 0;
        int liveChange = 0;
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y) {
                const bool inTile = x >= kX0 && x < kX0 + 64 && y >= kY0 && y < kY0 + 64;
                const int block
                    = inTile ? (x - kX0) / kTileBlockColumns + 8 * ((y - kY0) / kTileBlockRows) : -1;
                const bool computed = inTile && (compute >> block & 1u);
                const std::uint8_t want = computed ? whole.Column(x)[y] : old.Column(x)[y];
                ASSERT_EQ(dst.Column(x)[y], want)
                    << "cell (" << x << ", " << y << "), blocks " << std::hex << compute;
                if (!computed)
                    continue;
                const std::uint8_t now = whole.Column(x)[y];
                const std::uint16_t where = static_cast<std::uint16_t>(kChangedAny
                    | (x == kX0 ? kChangedLeft : 0) | (x == kX0 + 63 ? kChangedRight : 0)
                    | (y == kY0 ? kChangedTop : 0) | (y == kY0 + 63 ? kChangedBottom : 0));
                if (now != src.Column(x)[y]) {
                    blocks |= 1u << block;
                    changed |= where * kChangedSinceLast;
                }
                if (now != old.Column(x)[y]) {
                    blocks |= 1u << (16 + block);
                    changed |= where * kChangedSinceTwoBack;
                }
                const auto live = [](std::uint8_t s) { return s == Newborn || s == Survivor ? 1 : 0; };
                liveChange += live(now) - live(old.Column(x)[y]);
            }
        EXPECT_EQ(got.blocks, blocks) << std::hex << "blocks " << compute;
        EXPECT_EQ(got.changed, changed) << std::hex << "blocks " << compute;
        EXPECT_EQ(got.liveChange, liveChange) << std::hex << "blocks " << compute;
        if (compute == kAllTileBlocks) {
            EXPECT_EQ(got.changed & kChangedAllSinceLast, full.changed & kChangedAllSinceLast);
        }
    }
}
