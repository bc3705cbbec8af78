// The most important state of each block of 2^k x 2^k cells, for views that show a block per
// pixel. A live cell wins over a wall, a wall over empty: Newborn, then Survivor, WallLife, Wall,
// Empty (SummaryRank). Blocks are aligned at cell (0, 0); the last block of a row or column may
// be cut short by the grid's edge and summarises only the cells it holds.
//
// The summary keeps levels k = FirstLevel() .. LastLevel(), column-major like the grid, one
// state a block; the first kept level is the finest whose bytes fit kLevelBudget (level 1 up to
// 8192 x 8192, level 3 at 32000 x 32000), so all levels take at most 22 MB (a sixth of the
// grid's two buffers at 4096 x 4096, a hundredth at 32000 x 32000). A finer level is made for
// just the rectangle wanted, by SummarizeGrid. Build reads the whole grid on
// the step's threads; Update(x, y) brings the blocks of one edited cell up to date, UpdateRect
// those of a rectangle.
#pragma once

#include "CellRect.h"
#include "CellTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class CCellGrid;

// Importance of a state: Empty 0, Wall 1, WallLife 2, Survivor 3, Newborn 4; a byte above the
// last state counts as the last state, as the view draws it.
constexpr std::uint8_t SummaryRank(std::uint8_t state)
{
    constexpr std::uint8_t kRanks[kCellStateCount] = { 0, 4, 3, 1, 2 };
    return kRanks[state < kCellStateCount ? state : kCellStateCount - 1];
}

// The state of a rank.
constexpr CellState RankedState(std::uint8_t rank)
{
    constexpr CellState kStates[kCellStateCount] = { Empty, Wall, WallLife, Survivor, Newborn };
    return kStates[rank < kCellStateCount ? rank : kCellStateCount - 1];
}

// The blocks of level `shift` (2^shift cells a side; 0 is the cells themselves, as states)
// in block columns bx .. bx + columns - 1 and block rows by .. by + rows - 1, which must lie
// in the grid, into out[k * stride + j] for block (bx + k, by + j). Large rectangles go on the
// step's threads.
void SummarizeGrid(const CCellGrid& grid, int shift, int bx, int by, int columns, int rows, std::uint8_t* out,
    std::ptrdiff_t stride);

class CCellSummary {
public:
    static constexpr std::size_t kLevelBudget = std::size_t(16) << 20;
    static constexpr int kMaxLevel = 15; // 32768 cells a side: one block for the largest grid

    // Every kept level from the grid, which it must keep its shape until the next Build.
    void Build(const CCellGrid& grid);
    // After cell (x, y) of the grid changed: the blocks holding it, level by level.
    void Update(const CCellGrid& grid, int x, int y) { UpdateRect(grid, CellRect { x, y, x, y }); }
    // After cells of the rectangle changed (a tile a step changed): the blocks that hold any
    // of them, level by level; the part outside the grid is left out.
    void UpdateRect(const CCellGrid& grid, const CellRect& cells);
    // Forgets the levels; IsBuilt is false until the next Build.
    void Reset();
    bool IsBuilt() const { return m_width > 0; }

    int FirstLevel() const { return m_first; }
    int LastLevel() const { return m_first + static_cast<int>(m_levels.size()) - 1; }
    // Blocks of level k across and down (for any k >= 0, kept or not).
    int LevelWidth(int k) const { return BlocksFor(m_width, k); }
    int LevelHeight(int k) const { return BlocksFor(m_height, k); }
    // Column bx of kept level k, at its block row 0; columns are LevelHeight(k) apart.
    const std::uint8_t* Column(int k, int bx) const;
    CellState At(int k, int bx, int by) const { return static_cast<CellState>(Column(k, bx)[by]); }

    // The smallest rectangle holding every live cell (Newborn, Survivor, WallLife) of the grid
    // the summary was built from, or none; it reads the summary and the grid near the edges.
    std::optional<CellRect> LiveBounds(const CCellGrid& grid) const;

    static int BlocksFor(int cells, int k)
    {
        return static_cast<int>((std::int64_t(cells) + (1 << k) - 1) >> k);
    }
    // The first level that Build keeps for a grid of that size.
    static int FirstLevelFor(int width, int height);

private:
    int m_width = 0;
    int m_height = 0;
    int m_first = 1;
    std::vector<std::vector<std::uint8_t>> m_levels; // m_levels[k - m_first]
};
