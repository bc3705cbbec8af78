#include "CSettlementDetector.h"

#include "CCellGrid.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

CSettlementDetector::HashHook& Hook()
{
    static CSettlementDetector::HashHook hook;
    return hook;
}

// The four classes a repeat compares: Empty, live (Newborn or Survivor), Wall, WallLife.
constexpr std::uint8_t kClassOf[8] = { 0, 1, 1, 2, 3, 0, 0, 0 };

// Every interior cell's class, two bits each, column by column.
std::vector<std::uint8_t> PackClasses(const CCellGrid& grid)
{
    const std::int64_t cells = std::int64_t(grid.m_width) * grid.m_height;
    std::vector<std::uint8_t> packed(static_cast<std::size_t>((cells + 3) / 4));
    std::int64_t k = 0;
    for (int x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (int y = 0; y < grid.m_height; ++y, ++k)
            packed[static_cast<std::size_t>(k >> 2)]
                |= static_cast<std::uint8_t>(kClassOf[column[y] & 7] << ((k & 3) * 2));
    }
    return packed;
}

struct Cell {
    std::int32_t x;
    std::int32_t y;
};

std::vector<Cell> MortalCells(const CCellGrid& grid)
{
    std::vector<Cell> cells;
    for (int x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (int y = 0; y < grid.m_height; ++y)
            if (column[y] == Newborn || column[y] == Survivor)
                cells.push_back({ x, y });
    }
    return cells;
}

bool IsMortal(const CCellGrid& grid, std::int32_t x, std::int32_t y)
{
    const std::uint8_t s = grid.Column(x)[y];
    return s == Newborn || s == Survivor;
}

std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Grids with more mortal cells than this are watched for unmoved repeats only: a moved repeat of
// a whole grid is a few ships, and the hash below reads every live cell's block.
constexpr std::int64_t kMovingCells = 1 << 16;

// A hash of a torus grid that does not change when the whole grid is shifted: the sum, over the
// mortal cells, of a key for the three-by-three block around each.
std::uint64_t ShiftFreeHash(const CCellGrid& grid, std::int64_t mortal)
{
    const int w = grid.m_width;
    const int h = grid.m_height;
    std::uint64_t sum = Mix(static_cast<std::uint64_t>(mortal));
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* columns[3]
            = { grid.Column((x + w - 1) % w), grid.Column(x), grid.Column((x + 1) % w) };
        for (int y = 0; y < h; ++y) {
            if (columns[1][y] != Newborn && columns[1][y] != Survivor)
                continue;
            const int rows[3] = { y == 0 ? h - 1 : y - 1, y, y + 1 == h ? 0 : y + 1 };
            std::uint64_t code = 0;
            for (const std::uint8_t* column : columns)
                for (const int row : rows)
                    code = code * 4 + kClassOf[column[row] & 7];
            sum += Mix(code + 0x9e3779b97f4a7c15ull);
        }
    }
    return sum;
}

bool HasWalls(const CCellGrid& grid)
{
    for (int x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (int y = 0; y < grid.m_height; ++y)
            if (column[y] >= Wall)
                return true;
    }
    return false;
}

// Whether a moved repeat counts for this grid: on a torus, without walls, and not too crowded.
bool WatchesMoves(const CCellGrid& grid, const GridCensus& census)
{
    return grid.m_topology == Torus && census.wallLife == 0 && census.Mortal() <= kMovingCells
        && !HasWalls(grid);
}

// The packed classes of the grid against a copy made by PackClasses.
bool SameClasses(const CCellGrid& grid, const std::vector<std::uint8_t>& packed)
{
    std::int64_t k = 0;
    for (int x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (int y = 0; y < grid.m_height; ++y, ++k)
            if (((packed[static_cast<std::size_t>(k >> 2)] >> ((k & 3) * 2)) & 3) != kClassOf[column[y] & 7])
                return false;
    }
    return true;
}

// The shortest representative of d modulo n: -n/2 < d <= n/2.
std::int32_t Nearest(std::int32_t d, std::int32_t n)
{
    d = WrapIndex(d, n);
    return d > n / 2 ? d - n : d;
}

} // namespace

struct CSettlementDetector::Snapshot {
    std::int64_t generation;
    std::int64_t period;
    std::uint64_t hash;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> classes; // unmoved repeats
    std::vector<Cell> mortal; // moving repeats
};

CSettlementDetector::CSettlementDetector(int maxPeriod, bool moving)
    : m_maxPeriod(std::max(1, maxPeriod))
    , m_moving(moving)
{
}

CSettlementDetector::~CSettlementDetector() = default;

void CSettlementDetector::SetHashHook(HashHook hook) { Hook() = std::move(hook); }

void CSettlementDetector::Reset()
{
    m_history.clear();
    m_lastSeen.clear();
    m_candidate.reset();
    m_result = Settlement {};
}

std::uint64_t CSettlementDetector::HashOf(const CCellGrid& grid, const GridCensus& census) const
{
    std::uint64_t hash
        = m_moving && WatchesMoves(grid, census) ? ShiftFreeHash(grid, census.Mortal()) : census.hash;
    if (Hook())
        hash = Hook()(hash, grid.m_generation);
    return hash;
}

bool CSettlementDetector::Feed(const CCellGrid& grid, const GridCensus& census)
{
    if (Settled())
        return true;
    const std::int64_t g = grid.m_generation;
    if (!m_history.empty() && m_history.back().generation + 1 != g)
        Reset();
    const std::uint64_t hash = HashOf(grid, census);

    if (m_candidate && g == m_candidate->generation + m_candidate->period) {
        if (hash == m_candidate->hash && Confirm(grid)) {
            const std::int64_t p = m_candidate->period;
            Remember(g, hash);
            m_result.period = p;
            m_result.from = FirstOfCycle(m_candidate->generation, p);
            m_result.kind = p > 1 || m_result.dx != 0 || m_result.dy != 0 ? SettledKind::Periodic
                : census.Mortal() == 0                                    ? SettledKind::Empty
                                                                          : SettledKind::Still;
            m_candidate.reset();
            return true;
        }
        m_candidate.reset();
    }
    if (!m_candidate) {
        const auto seen = m_lastSeen.find(hash);
        if (seen != m_lastSeen.end() && g - seen->second >= 1 && g - seen->second <= m_maxPeriod) {
            auto snapshot = std::make_unique<Snapshot>();
            snapshot->generation = g;
            snapshot->period = g - seen->second;
            snapshot->hash = hash;
            snapshot->width = grid.m_width;
            snapshot->height = grid.m_height;
            if (m_moving && WatchesMoves(grid, census))
                snapshot->mortal = MortalCells(grid);
            else
                snapshot->classes = PackClasses(grid);
            m_candidate = std::move(snapshot);
        }
    }
    Remember(g, hash);
    return false;
}

bool CSettlementDetector::Confirm(const CCellGrid& grid)
{
    const Snapshot& s = *m_candidate;
    if (grid.m_width != s.width || grid.m_height != s.height)
        return false;
    if (s.mortal.empty() && !s.classes.empty())
        return SameClasses(grid, s.classes);

    // A moved repeat: the same mortal cells, all shifted alike. The first cell of the copy must
    // land on some mortal cell of the grid; the unmoved place is tried first.
    const std::vector<Cell> now = MortalCells(grid);
    if (now.size() != s.mortal.size())
        return false;
    if (now.empty()) {
        m_result.dx = m_result.dy = 0;
        return true;
    }
    const auto fits = [&](std::int32_t dx, std::int32_t dy) {
        for (const Cell& c : s.mortal)
            if (!IsMortal(grid, WrapIndex(c.x + dx, s.width), WrapIndex(c.y + dy, s.height)))
                return false;
        return true;
    };
    if (fits(0, 0)) {
        m_result.dx = m_result.dy = 0;
        return true;
    }
    for (const Cell& c : now) {
        const std::int32_t dx = c.x - s.mortal.front().x;
        const std::int32_t dy = c.y - s.mortal.front().y;
        if (fits(dx, dy)) {
            m_result.dx = Nearest(dx, s.width);
            m_result.dy = Nearest(dy, s.height);
            return true;
        }
    }
    return false;
}

std::int64_t CSettlementDetector::FirstOfCycle(std::int64_t confirmedAt, std::int64_t period) const
{
    // From the generation whose repeat the cells confirmed, back while each generation's hash
    // equals that of the one a period later.
    const std::int64_t first = m_history.front().generation;
    const auto hashAt = [&](std::int64_t g) { return m_history[static_cast<std::size_t>(g - first)].hash; };
    std::int64_t g = confirmedAt;
    while (g - 1 >= first && hashAt(g - 1) == hashAt(g - 1 + period))
        --g;
    return g;
}

void CSettlementDetector::Remember(std::int64_t generation, std::uint64_t hash)
{
    m_history.push_back({ generation, hash });
    m_lastSeen[hash] = generation;
    const std::size_t keep = static_cast<std::size_t>(m_maxPeriod) * 3 + 4;
    while (m_history.size() > keep) {
        const Seen old = m_history.front();
        m_history.pop_front();
        const auto it = m_lastSeen.find(old.hash);
        if (it != m_lastSeen.end() && it->second == old.generation)
            m_lastSeen.erase(it);
    }
}
