/*
 * Computes generations in two ringed buffers and touches the grid's cells only at the start and
 * the end. Each step refreshes the ring of the current buffer from its own interior, so that
 * neighbour counting needs no edge cases, writes the results to the other buffer and swaps the
 * two. The ring has to be filled before any cell is counted, because it mirrors the cells of that
 * same generation.
 */
#include "ReferenceStep.h"

#include <cstdint>
#include <vector>

namespace {

// The grid with a one-cell border ring: cell (x, y) for x in -1..W and y in -1..H.
class RingedCells {
public:
    RingedCells(int width, int height)
        : m_w(width)
        , m_h(height)
        , m_cells(static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(height + 2), Empty)
    {
    }

    // Cells are stored column by column, with both coordinates shifted by one for the ring. With W
    // = 4 and H = 3 a column takes 5 entries: (-1, -1) is index 0, (0, 0) is 6 and (4, 3) is 29,
    // the last of 30.
    std::uint8_t& At(int x, int y)
    {
        return m_cells[static_cast<std::size_t>(x + 1) * static_cast<std::size_t>(m_h + 2)
            + static_cast<std::size_t>(y + 1)];
    }

    // FillRing writes only joined edges, so the open ones must already read as Empty, which counts
    // as no neighbour.
    void ClearRing()
    {
        for (int y = -1; y <= m_h; ++y) {
            At(-1, y) = Empty;
            At(m_w, y) = Empty;
        }
        for (int x = -1; x <= m_w; ++x) {
            At(x, -1) = Empty;
            At(x, m_h) = Empty;
        }
    }

    // Reads interior cells only, so the order of the two loops does not matter. A flip reverses
    // the position along the edge: with H = 5, ring row 1 takes row 3 from the opposite side.
    void FillRing(int topology)
    {
        const int W = m_w;
        const int H = m_h;
        const bool lr = topology == PillerLR || topology == Torus || topology == KleinUD;
        const bool lrFlip = topology == MobiusLR || topology == KleinLR;
        const bool ud = topology == PillerUD || topology == Torus || topology == KleinLR;
        const bool udFlip = topology == MobiusUD || topology == KleinUD;
        for (int y = 0; y < H; ++y) {
            if (lr) {
                At(-1, y) = At(W - 1, y);
                At(W, y) = At(0, y);
            }
            if (lrFlip) {
                At(-1, y) = At(W - 1, H - 1 - y);
                At(W, y) = At(0, H - 1 - y);
            }
        }
        for (int x = 0; x < W; ++x) {
            if (ud) {
                At(x, -1) = At(x, H - 1);
                At(x, H) = At(x, 0);
            }
            if (udFlip) {
                At(x, -1) = At(W - 1 - x, H - 1);
                At(x, H) = At(W - 1 - x, 0);
            }
        }
        // Corners only where both pairs of edges are joined: the cell reached by crossing both.
        switch (topology) {
        case Torus:
            At(-1, -1) = At(W - 1, H - 1);
            At(W, -1) = At(0, H - 1);
            At(-1, H) = At(W - 1, 0);
            At(W, H) = At(0, 0);
            break;
        // Crossing the left edge at y = -1 mirrors the row to H, which wraps to 0; hence (W - 1,
        // 0) for the first corner.
        case KleinLR:
            At(-1, -1) = At(W - 1, 0);
            At(W, -1) = At(0, 0);
            At(-1, H) = At(W - 1, H - 1);
            At(W, H) = At(0, H - 1);
            break;
        case KleinUD:
            At(-1, -1) = At(0, H - 1);
            At(W, -1) = At(W - 1, H - 1);
            At(-1, H) = At(0, 0);
            At(W, H) = At(W - 1, 0);
            break;
        default:
            break;
        }
    }

private:
    int m_w;
    int m_h;
    std::vector<std::uint8_t> m_cells;
};

// WallLife counts as a live neighbour here, although the density leaves it out as a wall.
bool IsLiveState(std::uint8_t s) { return s == Newborn || s == Survivor || s == WallLife; }

constexpr int kNeighbours[8][2] = {
    { -1, -1 },
    { 0, -1 },
    { 1, -1 },
    { -1, 0 },
    { 1, 0 },
    { -1, 1 },
    { 0, 1 },
    { 1, 1 },
};

} // namespace

void ReferenceEvolve(CCellGrid& grid, int steps)
{
    if (steps <= 0)
        return;
    const int W = grid.m_width;
    const int H = grid.m_height;
    RingedCells cur(W, H);
    RingedCells next(W, H);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            cur.At(x, y) = grid.GetCell(x, y);

    std::int64_t live = 0;
    std::int64_t nonWall = 0;
    for (int step = 0; step < steps; ++step) {
        cur.ClearRing();
        cur.FillRing(grid.m_topology);
        live = 0;
        nonWall = 0;
        for (int x = 0; x < W; ++x) {
            for (int y = 0; y < H; ++y) {
                // n ends up in 0..8 and indexes the rule flags directly. Joined edges may bring
                // the same cell in more than once: on a 1 x 1 torus a live cell counts itself
                // eight times.
                int n = 0;
                for (const auto& d : kNeighbours)
                    n += IsLiveState(cur.At(x + d[0], y + d[1])) ? 1 : 0;
                const std::uint8_t self = cur.At(x, y);
                std::uint8_t out = self;
                switch (self) {
                case Empty:
                    out = grid.m_born[n] ? Newborn : Empty;
                    break;
                case Newborn:
                case Survivor:
                    out = grid.m_survive[n] ? Survivor : Empty;
                    break;
                default: // Wall and WallLife never change
                    break;
                }
                // Results go to the other buffer, so that later cells still count neighbours of
                // the old generation.
                next.At(x, y) = out;
                if (out == Empty || out == Newborn || out == Survivor)
                    ++nonWall;
                if (out == Newborn || out == Survivor)
                    ++live;
            }
        }
        // cur now holds the newest generation; the old one left in next is wholly overwritten in
        // the interior by the following step.
        std::swap(cur, next);
    }

    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            grid.SetCell(x, y, static_cast<CellState>(cur.At(x, y)));
    // The 64-bit count stops at its maximum.
    grid.m_generation = grid.m_generation > INT64_MAX - steps ? INT64_MAX : grid.m_generation + steps;
    // For example, 3 live cells among 12 that are not walls give 0.25.
    grid.m_density = nonWall ? static_cast<double>(live) / static_cast<double>(nonWall) : 0.0;
}
