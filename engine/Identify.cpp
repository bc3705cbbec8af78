/*
 * Runs a copy of a pattern generation by generation until it repeats, possibly at another place,
 * and names what it is. Work holds the copy on a roomy plain grid and tracks where that grid lies,
 * so positions stay comparable when the grid is rebuilt. Identify turns each generation into a
 * Shape, hashes it and looks for an earlier equal hash; a match only opens a Candidate, whose
 * cells must recur one period later before Describe builds the result. The text functions then put
 * displacement, period and kind into words.
 */
#include "Identify.h"

#include "CCellGrid.h"
#include "CEvolvePoller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace {

// Empty cells kept around the pattern, at least; two are enough for one generation.
constexpr std::int32_t kMinMargin = 2;
// Wider than kMinMargin, so that a pattern creeping outwards does not force a new grid at every
// generation.
constexpr std::int32_t kMargin = 8;
constexpr std::int64_t kPollEvery = 16;

// Newborn and Survivor share class 1 because the next generation does not depend on which of them
// a cell is; patterns differing only in that count as equal.
constexpr std::uint8_t kClassOf[8] = { 0, 1, 1, 2, 3, 0, 0, 0 };

std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

struct Box {
    std::int32_t x0, y0, x1, y1; // inclusive; x1 < x0 when there is nothing
    bool Empty() const { return x1 < x0; }
    std::int32_t Width() const { return Empty() ? 0 : x1 - x0 + 1; }
    std::int32_t Height() const { return Empty() ? 0 : y1 - y0 + 1; }
};

// One generation as the comparison sees it: the classes of the cells in the bounding box of the
// non-empty cells, with the box's corner in pattern coordinates.
struct Shape {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> classes;
};

// The pattern on a plain grid of its own; grid cell (0, 0) is cell (m_ox, m_oy) of the pattern.
class Work {
public:
    Work(const CCellGrid& source, const IdentifyRect& r)
    {
        m_grid = std::make_unique<CCellGrid>();
        std::memcpy(m_grid->m_born, source.m_born, sizeof source.m_born);
        std::memcpy(m_grid->m_survive, source.m_survive, sizeof source.m_survive);
        m_grid->m_topology = Plain;
        Place(source, r.x, r.y, r.width, r.height, r.x, r.y);
    }

    CCellGrid& Grid() { return *m_grid; }

    // The non-empty cells' box, in grid coordinates; empty stretches are skipped eight cells at a time.
    Box Bounds() const
    {
        // The starting values make the first non-empty cell set all four sides, and leave x1 < x0,
        // hence Empty(), when there is none.
        Box b { INT32_MAX, INT32_MAX, -1, -1 };
        const std::int32_t h = m_grid->m_height;
        for (std::int32_t x = 0; x < m_grid->m_width; ++x) {
            const std::uint8_t* c = m_grid->Column(x);
            std::int32_t y = 0;
            // Comparing whole words with 0 works because Empty is 0. The loop stops at the start
            // of the first word that holds something, or at the last h % 8 rows, and the cell-wise
            // loop goes on from there.
            for (; y + 8 <= h; y += 8) {
                std::uint64_t word;
                std::memcpy(&word, c + y, 8);
                if (word != 0)
                    break;
            }
            std::int32_t first = -1;
            for (; y < h; ++y) {
                if (c[y] != Empty) {
                    first = y;
                    break;
                }
            }
            if (first < 0)
                continue;
            std::int32_t last = h - 1;
            // Needs no lower bound: the column has a non-empty cell at `first`, where the loop
            // ends at the latest.
            while (c[last] == Empty)
                --last;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, first);
            b.y1 = std::max(b.y1, last);
        }
        return b;
    }

    // Gives the pattern its margin back when it has come near an edge.
    void KeepMargin(const Box& b)
    {
        if (b.Empty()
            || (b.x0 >= kMinMargin && b.y0 >= kMinMargin && b.x1 < m_grid->m_width - kMinMargin
                && b.y1 < m_grid->m_height - kMinMargin))
            return;
        // The old grid has to outlive the Place call below, which reads the cells from it while
        // filling the new one.
        auto old = std::move(m_grid);
        m_grid = std::make_unique<CCellGrid>();
        std::memcpy(m_grid->m_born, old->m_born, sizeof old->m_born);
        std::memcpy(m_grid->m_survive, old->m_survive, sizeof old->m_survive);
        m_grid->m_generation = old->m_generation;
        // The corner is passed in pattern coordinates, worked out from the old origin before Place
        // overwrites it, so the pattern keeps its position across the rebuild.
        Place(*old, b.x0, b.y0, b.Width(), b.Height(), m_ox + b.x0, m_oy + b.y0);
    }

    Shape ShapeOf(const Box& b) const
    {
        Shape s;
        if (b.Empty())
            return s;
        // The corner is independent of the current grid; Describe subtracts two such corners to
        // get the displacement, even when the grid was rebuilt between them.
        s.x = m_ox + b.x0;
        s.y = m_oy + b.y0;
        s.width = b.Width();
        s.height = b.Height();
        s.classes.reserve(static_cast<std::size_t>(s.width) * s.height);
        // Column by column, so the cell at (i, j) of the box has index i * height + j; equal lists
        // mean equal shapes only when the sizes agree too.
        for (std::int32_t x = b.x0; x <= b.x1; ++x) {
            const std::uint8_t* c = m_grid->Column(x);
            for (std::int32_t y = b.y0; y <= b.y1; ++y)
                s.classes.push_back(kClassOf[c[y] & 7]);
        }
        return s;
    }

    std::int32_t OriginX() const { return m_ox; }
    std::int32_t OriginY() const { return m_oy; }

private:
    // Cells x..x+w-1, y..y+h-1 of `from` into a fresh grid with margins; (px, py) is that
    // rectangle's corner in pattern coordinates.
    void Place(const CCellGrid& from, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
        std::int32_t px, std::int32_t py)
    {
        // Growing the margin with the pattern keeps rebuilds rare for large ones: a 40 x 10 box
        // gets a margin of 20 and an 80 x 50 grid, while a 3 x 3 box gets the minimum of 8.
        const std::int32_t margin = std::max(kMargin, std::max(w, h) / 2);
        m_grid->Resize(w + 2 * margin, h + 2 * margin);
        m_grid->Clear();
        for (std::int32_t i = 0; i < w; ++i)
            for (std::int32_t j = 0; j < h; ++j)
                m_grid->SetCell(margin + i, margin + j, from.GetCell(x + i, y + j));
        // A corner at 100 with margin 8 gives origin 92, so grid column 8 is pattern column 100
        // again.
        m_ox = px - margin;
        m_oy = py - margin;
    }

    std::unique_ptr<CCellGrid> m_grid;
    std::int32_t m_ox = 0;
    std::int32_t m_oy = 0;
};

std::uint64_t HashOf(const Shape& s, bool inPlace)
{
    // Starting from the size separates shapes with the same list of classes, such as a 1 x 3 and a
    // 3 x 1 row of live cells.
    std::uint64_t h = Mix((static_cast<std::uint64_t>(s.width) << 32) | static_cast<std::uint32_t>(s.height));
    // With the corner mixed in, only a return to the same place matches; without it, a moved copy
    // hashes the same, which is how spaceships are found.
    if (inPlace)
        h = Mix(h
            ^ ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.x)) << 32)
                | static_cast<std::uint32_t>(s.y)));
    // Index and class together form a distinct number for each pair, since a class fits in the two
    // low bits. Class 0 adds nothing, so empty cells inside the box cost no mixing.
    for (std::size_t i = 0; i < s.classes.size(); ++i)
        if (s.classes[i] != 0)
            h += Mix((static_cast<std::uint64_t>(i) << 2 | s.classes[i]) + 0x9e3779b97f4a7c15ull);
    return h;
}

bool HasWalls(const Shape& s)
{
    return std::any_of(s.classes.begin(), s.classes.end(), [](std::uint8_t c) { return c >= 2; });
}

// Rows count downwards, so a negative dy is north. Zero would read as south; DirectionText returns
// before it could pass one.
const char* Vertical(std::int32_t dy) { return dy < 0 ? "north" : "south"; }
const char* Horizontal(std::int32_t dx) { return dx < 0 ? "west" : "east"; }

IdentifyRect Clip(const CCellGrid& grid, const IdentifyRect* rect)
{
    if (!rect)
        return { 0, 0, grid.m_width, grid.m_height };
    // Both ends are clamped separately, in 64 bits so that x + width cannot overflow. For x = -3
    // and width 10 the ends are 0 and 7, giving width 7; a rectangle wholly outside or with a
    // negative width becomes empty.
    const std::int64_t x0 = std::clamp<std::int64_t>(rect->x, 0, grid.m_width);
    const std::int64_t y0 = std::clamp<std::int64_t>(rect->y, 0, grid.m_height);
    const std::int64_t x1
        = std::clamp<std::int64_t>(std::int64_t(rect->x) + std::max(0, rect->width), 0, grid.m_width);
    const std::int64_t y1
        = std::clamp<std::int64_t>(std::int64_t(rect->y) + std::max(0, rect->height), 0, grid.m_height);
    return { static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
        static_cast<std::int32_t>(y1 - y0) };
}

// The small record kept for every generation, indexed by its number; the cells themselves are not
// kept, which limits the memory of a long run.
struct Generation {
    std::uint64_t hash;
    std::int64_t population;
    Box box; // pattern coordinates
};

// A suspected repeat: `generation` had the same hash as the one `period` before it, and `shape`
// holds its cells for the exact comparison one period later.
struct Candidate {
    std::int64_t generation;
    std::int64_t period;
    Shape shape;
};

// The result once generation `start` + `period` (`now`) has been seen to repeat `start` (`then`).
IdentifyResult Describe(const std::vector<Generation>& seen, std::int64_t start, std::int64_t period,
    const Shape& now, const Shape& then, std::int64_t generations)
{
    IdentifyResult result;
    const std::int64_t p = period;
    // Back while each generation's hash equals that of the one a period later.
    std::int64_t from = start;
    // A blinker matches at generation 2 and is confirmed at 4, so start is 2 with p = 2;
    // generations 1 and 0 equal 3 and 2, and from ends at 0. The later index stays below start +
    // p, so it is always recorded.
    while (from > 0
        && seen[static_cast<std::size_t>(from - 1)].hash == seen[static_cast<std::size_t>(from - 1 + p)].hash)
        --from;
    result.from = from;
    result.period = p;
    result.dx = now.x - then.x;
    result.dy = now.y - then.y;
    result.generations = generations;
    // The upper sides start at INT32_MIN, not -1 as in Bounds, because pattern coordinates can be
    // negative.
    Box box { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
    std::int64_t total = 0;
    result.populationMin = INT64_MAX;
    // Over the period from the first generation that repeats.
    for (std::int64_t k = from; k < from + p; ++k) {
        const Generation& gen = seen[static_cast<std::size_t>(k)];
        result.populationMin = std::min(result.populationMin, gen.population);
        result.populationMax = std::max(result.populationMax, gen.population);
        total += gen.population;
        if (!gen.box.Empty())
            box = { std::min(box.x0, gen.box.x0), std::min(box.y0, gen.box.y0), std::max(box.x1, gen.box.x1),
                std::max(box.y1, gen.box.y1) };
    }
    result.populationAverage = static_cast<double>(total) / static_cast<double>(p);
    // When every generation of the period was empty, the starting values are still there and the
    // result's box keeps its default.
    if (box.x1 >= box.x0)
        result.box = { box.x0, box.y0, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1 };
    // Only Newborn and Survivor count here, so a repeating shape without them is reported as Empty
    // even if walls remain.
    const bool mortal
        = std::any_of(now.classes.begin(), now.classes.end(), [](std::uint8_t c) { return c == 1; });
    // Displacement decides before the period does: a shape that comes back moved after a single
    // generation is a spaceship, not a still life.
    if (result.dx != 0 || result.dy != 0) {
        result.kind = IdentifiedKind::Spaceship;
        result.speed = SpeedText(result.dx, result.dy, p);
        result.direction = DirectionText(result.dx, result.dy);
    } else {
        result.kind = !mortal ? IdentifiedKind::Empty
            : p == 1          ? IdentifiedKind::StillLife
                              : IdentifiedKind::Oscillator;
    }
    return result;
}

} // namespace

IdentifyResult Identify(const CCellGrid& grid, const IdentifyRect* rect, const IdentifyOptions& options)
{
    IdentifyResult result;
    const IdentifyRect r = Clip(grid, rect);
    Work work(grid, r);

    std::vector<Generation> seen;
    std::unordered_map<std::uint64_t, std::int64_t> lastSeen;
    std::unique_ptr<Candidate> candidate;
    bool inPlace = false;

    // Each round measures and compares generation g before it tests the limits and steps, so the
    // last allowed generation can still confirm a repeat. One record is pushed per round, which
    // keeps seen[g] equal to generation g.
    for (std::int64_t g = 0;; ++g) {
        const Box b = work.Bounds();
        const Shape shape = work.ShapeOf(b);
        // Walls stay where they are, so with them only a repeat in place counts. This is settled
        // once, because hashes with and without the corner could not be compared.
        if (g == 0)
            inPlace = HasWalls(shape);
        const std::uint64_t hash = HashOf(shape, inPlace);
        const Box inPattern = b.Empty() ? b
                                        : Box { b.x0 + work.OriginX(), b.y0 + work.OriginY(),
                                              b.x1 + work.OriginX(), b.y1 + work.OriginY() };
        // Classes 1 and 3 are the live ones: Newborn and Survivor, WallLife.
        const auto population = std::count_if(
            shape.classes.begin(), shape.classes.end(), [](std::uint8_t c) { return c == 1 || c == 3; });
        seen.push_back({ hash, static_cast<std::int64_t>(population), inPattern });

        if (candidate && g == candidate->generation + candidate->period) {
            const Shape& old = candidate->shape;
            // Equal hashes could be a coincidence, so the size and all classes are compared as
            // well.
            if (hash == seen[static_cast<std::size_t>(candidate->generation)].hash && shape.width == old.width
                && shape.height == old.height && shape.classes == old.classes)
                return Describe(seen, candidate->generation, candidate->period, shape, old, g);
            // After a failed check the same generation may open a new candidate just below.
            candidate.reset();
        }
        if (!candidate) {
            const auto it = lastSeen.find(hash);
            // The map holds the latest generation with this hash, so the distance is the shortest
            // one. While a candidate is pending no other is considered.
            if (it != lastSeen.end() && g - it->second <= options.maxPeriod)
                candidate = std::make_unique<Candidate>(Candidate { g, g - it->second, shape });
        }
        // Has to follow the lookup; otherwise the generation would find itself, with period 0.
        lastSeen[hash] = g;

        // Comes before KeepMargin, so no new grid is built for an oversized pattern. One that is
        // too large from the start ends with generations at 0.
        if (b.Width() > options.maxSize || b.Height() > options.maxSize) {
            result.grewTooLarge = true;
            result.generations = g;
            return result;
        }
        if (g >= options.maxGenerations) {
            result.generations = g;
            return result;
        }
        // Generation 0 is a multiple of 16 too, so the poller is asked before the first step.
        if (options.poller && g % kPollEvery == 0 && options.poller->Poll(g, options.maxGenerations)) {
            result.stopped = true;
            result.generations = g;
            return result;
        }
        // The margin must be there before the step, or cells due to be born past the edge would be
        // lost.
        work.KeepMargin(b);
        work.Grid().Evolve(1);
    }
}

std::string SpeedText(std::int32_t dx, std::int32_t dy, std::int64_t period)
{
    const std::int64_t a = std::max(std::llabs(dx), std::llabs(dy));
    const std::int64_t b = std::min(std::llabs(dx), std::llabs(dy));
    if (a == 0 || period <= 0)
        return "";
    // Oblique moves keep the plain numbers: 2 and 1 cells in 6 generations give "(2,1)c/6".
    if (b != 0 && b != a)
        return "(" + std::to_string(a) + "," + std::to_string(b) + ")c/" + std::to_string(period);
    // Orthogonal and diagonal speeds are reduced: 2 cells in 4 generations give "c/2", 2 in 5 give
    // "2c/5" and 1 in 1 gives just "c".
    const std::int64_t g = std::gcd(a, period);
    const std::int64_t num = a / g;
    const std::int64_t den = period / g;
    return (num == 1 ? std::string() : std::to_string(num)) + "c"
        + (den == 1 ? std::string() : "/" + std::to_string(den));
}

std::string DirectionText(std::int32_t dx, std::int32_t dy)
{
    const std::int64_t ax = std::llabs(dx);
    const std::int64_t ay = std::llabs(dy);
    if (ax == 0 && ay == 0)
        return "";
    if (ax == 0)
        return std::string("orthogonal, ") + Vertical(dy);
    if (ay == 0)
        return std::string("orthogonal, ") + Horizontal(dx);
    const std::string diagonal = std::string(Vertical(dy)) + "-" + Horizontal(dx);
    if (ax == ay)
        return "diagonal, " + diagonal;
    // The longer axis is named first, as on a compass: dx = 2, dy = -1 gives "oblique,
    // east-north-east", dx = 1, dy = -2 "oblique, north-north-east".
    return "oblique, " + std::string(ax > ay ? Horizontal(dx) : Vertical(dy)) + "-" + diagonal;
}

const char* IdentifiedKindName(IdentifiedKind kind)
{
    switch (kind) {
    case IdentifiedKind::Empty:
        return "empty";
    case IdentifiedKind::StillLife:
        return "still life";
    case IdentifiedKind::Oscillator:
        return "oscillator";
    case IdentifiedKind::Spaceship:
        return "spaceship";
    case IdentifiedKind::NoRepeat:
        // Leaves the switch for the shared return, which also covers a value outside the enum.
        break;
    }
    return "no repeat";
}

std::string IdentifyText(const IdentifyResult& r)
{
    std::string text = "identify: ";
    if (r.kind == IdentifiedKind::NoRepeat) {
        // Zero generations means the starting pattern was already over the bound, so "no repeat
        // within 0 generations" would mislead.
        if (r.grewTooLarge && r.generations == 0)
            return text + "too large (past the size bound)\n";
        text += "no repeat within " + std::to_string(r.generations) + " generations";
        if (r.grewTooLarge)
            text += " (grew past the size bound)";
        else if (r.stopped)
            text += " (stopped)";
        return text + "\n";
    }
    text += std::string(IdentifiedKindName(r.kind)) + "\n";
    if (r.kind == IdentifiedKind::Empty)
        return text + "from: " + std::to_string(r.from) + "\n";
    text += "period: " + std::to_string(r.period) + "\n";
    if (r.kind == IdentifiedKind::Spaceship) {
        text += "displacement: " + std::to_string(r.dx) + " " + std::to_string(r.dy) + "\n";
        text += "speed: " + r.speed + "\n";
        text += "direction: " + r.direction + "\n";
    }
    char average[32];
    // Six significant digits drop trailing zeros, so 5.0 prints as "5" and 4.5 as "4.5"; the
    // longest such text fits the buffer easily.
    std::snprintf(average, sizeof average, "%.6g", r.populationAverage);
    text += "population: " + std::to_string(r.populationMin) + " " + std::to_string(r.populationMax) + " "
        + average + "\n";
    text += "box: " + std::to_string(r.box.x) + " " + std::to_string(r.box.y) + " "
        + std::to_string(r.box.width) + " " + std::to_string(r.box.height) + "\n";
    text += "from: " + std::to_string(r.from) + "\n";
    return text;
}
