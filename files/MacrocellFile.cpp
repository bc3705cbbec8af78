/*
 * Turns Macrocell quadtree text into a cell grid and back. Reading makes each leaf or node line an
 * entry in a table. Children must already be in that table, so the box of live cells is worked out
 * bottom up as lines arrive. The last entry is the root: its box is checked against the size
 * limit, and only then is the grid allocated and painted from the top down. Writing descends from
 * the smallest root that covers the live cells, puts children out before their parent, and looks
 * up each square in intern tables so that a repeated one gets its earlier number.
 */
#include "MacrocellFile.h"

#include "CPatternLines.h"
#include "PatternGrid.h"
#include "PatternLoss.h"
#include "PatternText.h"
#include "TextPicture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// A leaf is 8 = 2^3 cells a side, so the levels of nodes built on leaves start at 4.
constexpr int kLeafLevel = 3;
constexpr int kMaxLevel = 63; // coordinates of a root of level 63 still fit in 64 bits

using patterntext::IsBlank;
using patterntext::TagText;
using patterntext::Trimmed;
using patterntext::WriteTagLines;

// Both ends are inclusive: the width is maxX - minX + 1, and a single cell has minX == maxX.
struct Box {
    std::int64_t minX, minY, maxX, maxY;
    bool Empty() const { return minX > maxX; }
};
constexpr Box kEmptyBox { 1, 1, 0, 0 };

// A node line of the file: its level, its four children (top left, top right, bottom left, bottom
// right) and the box of its live cells measured from its top-left corner (minX > maxX when
// nothing lives).
struct Inner {
    // Child ids in reading order, 0 for an empty quadrant. In index i, bit 0 means right and bit 1
    // means down; the loops that compute offsets rely on this.
    std::uint32_t child[4];
    std::int32_t level;
    Box box;
};

// The box of a leaf's cells, bit r * 8 + c the cell in row r, column c.
Box LeafBox(std::uint64_t bits)
{
    // Must come first: the count-zeros builtins below are undefined for 0.
    if (bits == 0)
        return kEmptyBox;
    // Projects the cells onto both axes, and the lowest and highest set bits are then the box's
    // edges. A lone cell in row 2, column 5 gives columns 0x20 and rows 0x04, so the box is (5, 2)
    // to (5, 2).
    unsigned columns = 0, rows = 0;
    for (int r = 0; r < 8; ++r) {
        const unsigned row = bits >> (r * 8) & 0xff;
        columns |= row;
        rows |= (row != 0) << r;
    }
    return Box { __builtin_ctz(columns), __builtin_ctz(rows), 31 - __builtin_clz(columns),
        31 - __builtin_clz(rows) };
}

class MacrocellReader {
public:
    MacrocellReader(CArchive& ar, const std::string& name, std::int32_t maxSide)
        : m_lines(ar, name)
        , m_limit(maxSide)
    {
        // Takes up id 0 so that the first leaf or node line gets id 1, as the format numbers them.
        // Its value is only a filler that looks like index 0 of m_inner, so id 0 has to be tested
        // for before its slot is used.
        m_slots.push_back(0); // the empty node
    }

    ReadPattern Read();

private:
    [[noreturn]] void Fail(const std::string& fault) const
    {
        throw CPatternError(m_lines.Name(), m_lines.Line(), fault);
    }
    void ReadMeta(std::string_view line, ReadPattern& result);
    void ReadLeaf(std::string_view line);
    void ReadNode(std::string_view line);
    std::uint64_t Number(std::string_view line, std::size_t& pos, const char* what) const;
    void Paint(std::uint32_t id, std::int64_t x, std::int64_t y, CCellGrid& grid) const;

    CPatternLines m_lines;
    std::int32_t m_limit;
    // Node ids in line order, each kLeaf | an index into m_leaves or an index into m_inner: a leaf
    // line costs 12 bytes, a node line 60.
    static constexpr std::uint32_t kLeaf = 0x80000000u;
    // Not for id 0, whose filler slot would give the level of an unrelated node or read past an
    // empty m_inner.
    int Level(std::uint32_t id) const
    {
        return m_slots[id] & kLeaf ? kLeafLevel : m_inner[m_slots[id]].level;
    }
    // A leaf's box is worked out from its bits at each call instead of being stored, which keeps
    // leaf entries small; an inner node's box was computed once in ReadNode.
    Box BoxOf(std::uint32_t id) const
    {
        if (id == 0)
            return kEmptyBox;
        const std::uint32_t slot = m_slots[id];
        return slot & kLeaf ? LeafBox(m_leaves[slot & ~kLeaf]) : m_inner[slot].box;
    }
    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint64_t> m_leaves;
    std::vector<Inner> m_inner;
    // Line of the latest leaf or node. After the last line it is the root's, and a box that is too
    // large is reported there.
    int m_nRootLine = 0;
};

// Skips blanks, then reads one run of digits and leaves pos just behind it. ReadNode's error
// messages depend on that position to find the digits again.
std::uint64_t MacrocellReader::Number(std::string_view line, std::size_t& pos, const char* what) const
{
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos == line.size() || line[pos] < '0' || line[pos] > '9')
        Fail(std::string("expected ") + what + " (a node line is \"level a b c d\")");
    std::uint64_t value = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        // The cap keeps a long run of digits from wrapping round to a small, plausible value: 2^40
        // * 10 + 9 still fits in 64 bits. A capped value stays above the highest level and above
        // any node id, so the caller's range checks reject it.
        value = std::min<std::uint64_t>(
            value * 10 + static_cast<unsigned>(line[pos++] - '0'), std::uint64_t(1) << 40);
    }
    // Digits must end at a blank or the end of the line, so "12x" fails instead of being read as
    // 12.
    if (pos < line.size() && !IsBlank(line[pos]))
        Fail(std::string(what) + " is not a whole number");
    return value;
}

void MacrocellReader::ReadMeta(std::string_view line, ReadPattern& result)
{
    // A lone "#" gets the tag '\0' and is ignored; for the other tags the size test also makes
    // substr(2) valid. A repeated R, G, N or O line replaces the earlier one, while comments add
    // up.
    const char tag = line.size() >= 2 ? line[1] : '\0';
    if (tag == 'R') {
        result.strRule = Trimmed(line.substr(2));
        result.nRuleLine = m_lines.Line();
    } else if (tag == 'G') {
        const auto text = Trimmed(line.substr(2));
        std::int64_t g = 0;
        bool ok = !text.empty();
        for (char c : text) {
            // Tested before the multiplication, so that g * 10 + 9 cannot pass INT64_MAX.
            if (c < '0' || c > '9' || g > (INT64_MAX - 9) / 10) {
                ok = false;
                break;
            }
            g = g * 10 + (c - '0');
        }
        if (!ok)
            Fail("generation \"" + std::string(text) + "\" is not a whole number of at most 18 digits");
        result.generation = g;
    } else if (tag == 'N') {
        result.info.name = TagText(line);
    } else if (tag == 'O') {
        result.info.author = TagText(line);
    } else if (tag == 'C' || tag == 'c') {
        result.info.comments.emplace_back(TagText(line));
    }
}

// Packs the rows into 64 bits, row r in byte r with column 0 lowest. "*.*$.*$" sets bits 0, 2 and
// 9, which is 0x205. Cells left out at the end of a row or of the leaf stay 0, that is dead.
void MacrocellReader::ReadLeaf(std::string_view line)
{
    std::uint64_t bits = 0;
    int c = 0, r = 0;
    for (const char ch : Trimmed(line)) {
        if (ch == '$') {
            ++r;
            c = 0;
            continue;
        }
        if (ch != '.' && ch != '*')
            Fail(CharacterName(ch) + " in a leaf line (only '.', '*' and '$')");
        // Checked at a cell and not at '$', so the '$' that ends the eighth row is accepted.
        if (r >= 8)
            Fail("a leaf line has more than 8 rows");
        if (c >= 8)
            Fail("a row of a leaf line has more than 8 cells");
        if (ch == '*')
            bits |= std::uint64_t(1) << (r * 8 + c);
        ++c;
    }
    // The slot takes the index the leaf is about to get, so this has to precede the push into
    // m_leaves. A leaf without live cells gets an id too, since later lines count it.
    m_slots.push_back(kLeaf | static_cast<std::uint32_t>(m_leaves.size()));
    m_leaves.push_back(bits);
}

// Checks the level and the four children, then derives the node's box from theirs. Nothing is
// stored until the whole line has passed.
void MacrocellReader::ReadNode(std::string_view line)
{
    std::size_t pos = 0;
    const std::uint64_t level = Number(line, pos, "a level");
    // The number as written, for messages (Number caps what it returns).
    auto written = [&line](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9')
            --start;
        return std::string(line.substr(start, end - start));
    };
    if (level < 4 && level > 0)
        Fail("a node of level " + std::to_string(level)
            + ": this is a multi-state Macrocell pattern, and only two-state ones (8 x 8 leaves of '.' and "
              "'*') can be read");
    if (level == 0 || level > kMaxLevel)
        Fail("level " + written(pos) + " is out of range (4 to " + std::to_string(kMaxLevel) + ")");
    Inner node {};
    node.level = static_cast<std::int32_t>(level);
    static const char* const kNames[4]
        = { "the top-left child", "the top-right child", "the bottom-left child", "the bottom-right child" };
    // Also the id this line will get. Requiring id < count rules out references to itself or to
    // later lines, so the nodes cannot form a cycle and Paint's recursion ends.
    const std::size_t count = m_slots.size();
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t id = Number(line, pos, kNames[i]);
        if (id >= count)
            Fail(std::string(kNames[i]) + ", node " + written(pos)
                + ", is not defined yet (this line defines node " + std::to_string(count) + ")");
        // Id 0 is let through at any level, and has no level to look up. For the others, a step of
        // exactly one level is what makes the half-side offsets right, and it limits the recursion
        // to 60 steps, from level 63 down to 3.
        if (id != 0 && Level(static_cast<std::uint32_t>(id)) != node.level - 1)
            Fail(std::string(kNames[i]) + ", node " + std::to_string(id) + ", has level "
                + std::to_string(Level(static_cast<std::uint32_t>(id))) + ", not "
                + std::to_string(level - 1));
        node.child[i] = static_cast<std::uint32_t>(id);
    }
    if (!Trimmed(line.substr(pos)).empty())
        Fail("unexpected text after the four children of a node line");
    // Quadrant i lies half a side right of the corner for i = 1, 3 and half a side down for 2, 3.
    const std::int64_t half = std::int64_t(1) << (level - 1);
    Box box = kEmptyBox;
    for (int i = 0; i < 4; ++i) {
        const Box b = BoxOf(node.child[i]);
        if (b.Empty())
            continue;
        const std::int64_t dx = (i & 1) ? half : 0;
        const std::int64_t dy = (i & 2) ? half : 0;
        // A child's box is relative to the child's own corner, so a shared child can be moved
        // differently by each parent. In a level 4 node, a cell at (0, 0) of the top-right leaf
        // moves to (8, 0).
        const Box moved { b.minX + dx, b.minY + dy, b.maxX + dx, b.maxY + dy };
        box = box.Empty() ? moved
                          : Box { std::min(box.minX, moved.minX), std::min(box.minY, moved.minY),
                                std::max(box.maxX, moved.maxX), std::max(box.maxY, moved.maxY) };
    }
    // The index again equals the size before the push. Without the kLeaf bit it means m_inner.
    node.box = box;
    m_slots.push_back(static_cast<std::uint32_t>(m_inner.size()));
    m_inner.push_back(node);
}

ReadPattern MacrocellReader::Read()
{
    ReadPattern result;
    result.bPositioned = true;
    std::string_view line;
    if (!m_lines.Next(line) || line.substr(0, 4) != "[M2]")
        throw CPatternError(
            m_lines.Name(), 1, "not a Macrocell file: the first line must start with \"[M2]\"");
    while (m_lines.Next(line)) {
        if (line.empty())
            continue;
        // The first character alone decides the kind of line. A leaf or node line must therefore
        // start in the first column; one that begins with a blank is accepted only if nothing but
        // blanks follow.
        const char first = line.front();
        if (first == '#') {
            ReadMeta(line, result);
        } else if (first == '.' || first == '*' || first == '$') {
            ReadLeaf(line);
            m_nRootLine = m_lines.Line();
        } else if (first >= '0' && first <= '9') {
            ReadNode(line);
            m_nRootLine = m_lines.Line();
        } else if (!Trimmed(line).empty()) {
            Fail("not a leaf line ('.', '*', '$'), a node line (\"level a b c d\") or a '#' line");
        }
        // Keeps indices below 2^31, so that the top bit of a slot stays free for kLeaf.
        if (m_slots.size() >= kLeaf)
            Fail("too many nodes");
    }

    const auto root = static_cast<std::uint32_t>(m_slots.size() - 1);
    const Box box = BoxOf(root);
    // No leaf or node line, or a root in which nothing lives: the result is a 0 x 0 grid that
    // still carries the rule, generation and info read so far.
    if (root == 0 || box.Empty()) {
        result.pGrid = NewPatternGrid(0, 0);
        return result;
    }
    // The 1 is added after the conversion to unsigned, because a root of level 63 can be 2^63
    // cells wide, one more than a signed 64-bit number holds.
    const auto width = static_cast<std::uint64_t>(box.maxX - box.minX) + 1;
    const auto height = static_cast<std::uint64_t>(box.maxY - box.minY) + 1;
    // Has to come before the allocation: a few short lines can describe a box far larger than
    // memory.
    CheckPatternBox(m_lines.Name(), m_nRootLine, width, height, m_limit);
    result.pGrid = NewPatternGrid(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
    // The shift puts the live box's top-left cell at (0, 0) of the grid, so empty space around the
    // pattern costs no memory.
    Paint(root, -box.minX, -box.minY, *result.pGrid);

    // Converts from the root's corner to file coordinates, where rows start one further down than
    // columns do. In a level 4 root half is 8, so a live box starting at (7, 7) gets left = -8 + 7
    // = -1 and top = -8 + 1 + 7 = 0.
    const std::int64_t half = std::int64_t(1) << (Level(root) - 1);
    result.left = -half + box.minX;
    result.top = -half + 1 + box.minY;
    result.width = static_cast<std::int64_t>(width);
    result.height = static_cast<std::int64_t>(height);
    return result;
}

// Sets the live cells of node id, whose top-left corner lies at (x, y) of the grid. Only nodes
// with live cells are entered, and all of those lie inside the box the grid was made for.
void MacrocellReader::Paint(std::uint32_t id, std::int64_t x, std::int64_t y, CCellGrid& grid) const
{
    const std::uint32_t slot = m_slots[id];
    if (slot & kLeaf) {
        // One pass per live cell, as bits & (bits - 1) clears the lowest set bit. Bit 13 is column
        // 13 % 8 = 5, row 13 / 8 = 1. Corners may be negative or beyond 32 bits, but a live cell's
        // own position fits the grid, so the narrowing loses nothing.
        for (std::uint64_t bits = m_leaves[slot & ~kLeaf]; bits != 0; bits &= bits - 1) {
            const int bit = __builtin_ctzll(bits);
            grid.SetCell(
                static_cast<std::int32_t>(x + bit % 8), static_cast<std::int32_t>(y + bit / 8), Newborn);
        }
        return;
    }
    const Inner& node = m_inner[slot];
    const std::int64_t half = std::int64_t(1) << (node.level - 1);
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t child = node.child[i];
        // Skipping dead subtrees matters for time as well as bounds: nodes may share children, so
        // n levels of dead nodes could otherwise take 4^n visits although the file has only a few
        // lines.
        if (child != 0 && !BoxOf(child).Empty())
            Paint(child, x + ((i & 1) ? half : 0), y + ((i & 2) ? half : 0), grid);
    }
}

// Gives each distinct key an id once: open addressing over a power-of-two table, id 0 marking a
// free slot.
template <class Key, class Hash> class InternTable {
public:
    // The id the key already has, or 0 after giving it `id`.
    std::uint32_t Intern(const Key& key, std::uint32_t id)
    {
        // At most half the slots are in use, so the probe below is sure to reach a free one. It
        // also makes the first table: with no slots, 2 > 0 holds and Grow runs before the mask is
        // computed from the size.
        if ((m_count + 1) * 2 > m_ids.size())
            Grow();
        std::size_t slot = Hash {}(key) & (m_ids.size() - 1);
        while (m_ids[slot] != 0) {
            if (m_keys[slot] == key)
                return m_ids[slot];
            // Tries the next slot, wrapping at the end. Keys are not removed, so a free slot
            // proves that the key is absent.
            slot = (slot + 1) & (m_ids.size() - 1);
        }
        m_keys[slot] = key;
        m_ids[slot] = id;
        ++m_count;
        return 0;
    }

private:
    void Grow()
    {
        // Sizes run 1024, 2048, 4096 and so on, powers of two as the masks require. A table of
        // 1024 takes 512 keys before it doubles.
        std::vector<Key> keys(std::max<std::size_t>(m_ids.size() * 2, 1024));
        std::vector<std::uint32_t> ids(keys.size(), 0);
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] == 0)
                continue;
            // The mask is wider now, so each key has to be placed afresh. The keys are already
            // distinct, and only a free slot is looked for.
            std::size_t slot = Hash {}(m_keys[i]) & (ids.size() - 1);
            while (ids[slot] != 0)
                slot = (slot + 1) & (ids.size() - 1);
            keys[slot] = m_keys[i];
            ids[slot] = m_ids[i];
        }
        m_keys.swap(keys);
        m_ids.swap(ids);
    }

    std::vector<Key> m_keys;
    std::vector<std::uint32_t> m_ids;
    std::size_t m_count = 0;
};

// Spreads the input over the low bits, the only ones the table's mask keeps; without it, leaves
// that differ only in their lower rows would collide. The steps are reversible, so different
// inputs give different results.
std::uint64_t Mix(std::uint64_t v)
{
    v ^= v >> 30;
    v *= 0xbf58476d1ce4e5b9ull;
    v ^= v >> 27;
    v *= 0x94d049bb133111ebull;
    return v ^ (v >> 31);
}

struct LeafHash {
    std::size_t operator()(std::uint64_t bits) const { return Mix(bits); }
};
using Children = std::array<std::uint32_t, 4>;
struct ChildrenHash {
    std::size_t operator()(const Children& c) const
    {
        // The second pair is mixed before the xor. A plain xor would give 0 whenever the two pairs
        // are equal, as in {1, 2, 1, 2}, and would not tell the pairs' order apart.
        return Mix((std::uint64_t(c[0]) << 32 | c[1]) ^ Mix(std::uint64_t(c[2]) << 32 | c[3]));
    }
};

// Single use: Write is called once. Three coordinate systems meet here: grid cells, file
// coordinates (grid minus m_ox, m_oy) and squares of the tree, whose corners are given in file
// coordinates.
class MacrocellWriter {
public:
    MacrocellWriter(CArchive& ar, const CCellGrid& grid, const CellRect& live)
        : m_ar(ar)
        , m_grid(grid)
        , m_live(live)
        , m_ox(grid.m_width / 2)
        , m_oy(grid.m_height / 2)
    {
    }

    void Write()
    {
        // The smallest root, of level 4 at least (other programs read a lone leaf as empty),
        // that holds the live cells at their file coordinates.
        const std::int64_t left = m_live.left - m_ox, right = m_live.right - m_ox;
        const std::int64_t top = m_live.top - m_oy, bottom = m_live.bottom - m_oy;
        int level = 4;
        for (;; ++level) {
            const std::int64_t half = std::int64_t(1) << (level - 1);
            // The bounds are lopsided because a root covers columns -half to half - 1 but rows
            // -half + 1 to half. At level 4 a cell in row 8 still fits, while one in column 8
            // needs level 5.
            if (left >= -half && right < half && top > -half && bottom <= half)
                break;
        }
        const std::int64_t half = std::int64_t(1) << (level - 1);
        Build(level, -half, -half + 1);
        // Emitted writes only when the buffer is large, so the last lines are still waiting here.
        Flush();
    }

private:
    // The id of the square of that level whose top-left corner is at file coordinates (x, y),
    // written out before it when new; 0 when no cell of it lives.
    std::uint32_t Build(int level, std::int64_t x, std::int64_t y)
    {
        const std::int64_t side = std::int64_t(1) << level;
        const std::int64_t gx = x + m_ox, gy = y + m_oy;
        // Leaves out squares that miss the live box, so empty space costs almost nothing. What
        // gets past overlaps the box, which is why the corner can be narrowed to 32 bits for Leaf.
        if (gx > m_live.right || gx + side <= m_live.left || gy > m_live.bottom || gy + side <= m_live.top)
            return 0;
        if (level == kLeafLevel)
            return Leaf(static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy));
        const std::int64_t half = side / 2;
        Children c {};
        // Children come first: their lines must precede this one, and their ids are the key it is
        // looked up by.
        for (int i = 0; i < 4; ++i)
            c[static_cast<std::size_t>(i)]
                = Build(level - 1, x + ((i & 1) ? half : 0), y + ((i & 2) ? half : 0));
        // A square can overlap the live box and still hold no live cell; it becomes id 0 and gets
        // no line.
        if (c == Children {})
            return 0;
        // The level need not be in the key: at least one child is not 0, and an id belongs to a
        // square of one level only. Intern has recorded m_nNext for a new key, so the line must be
        // written and Emitted called before anything else takes a number.
        if (const std::uint32_t id = m_nodeIds.Intern(c, m_nNext))
            return id;
        m_strOut += std::to_string(level);
        for (const std::uint32_t child : c) {
            m_strOut += ' ';
            m_strOut += std::to_string(child);
        }
        m_strOut += '\n';
        return Emitted();
    }

    std::uint32_t Leaf(std::int32_t gx, std::int32_t gy)
    {
        std::uint64_t bits = 0;
        // The whole leaf lies in the live box, so eight rows can be read at once from each column,
        // whose cells lie one after another in memory.
        if (gx >= m_live.left && gx + 7 <= m_live.right && gy >= m_live.top && gy + 7 <= m_live.bottom) {
            // Inside the live box (most leaves of a dense grid): no bounds to check.
            for (int c = 0; c < 8; ++c) {
                const std::uint8_t* column = m_grid.Column(gx + c) + gy;
                std::uint64_t eight;
                std::memcpy(&eight, column, 8);
                if (eight == 0)
                    continue; // all Empty: what most of a sparse grid is
                for (int r = 0; r < 8; ++r)
                    bits |= std::uint64_t(IsLive(column[r])) << (r * 8 + c);
            }
        } else {
            for (int c = 0; c < 8; ++c) {
                const std::int32_t x = gx + c;
                // A leaf may stick out over the grid's edge, as with gx = -3, so the column is
                // tested before it is fetched.
                if (x < m_live.left || x > m_live.right)
                    continue;
                const std::uint8_t* column = m_grid.Column(x);
                for (int r = 0; r < 8; ++r) {
                    const std::int32_t y = gy + r;
                    if (y >= m_live.top && y <= m_live.bottom && IsLive(column[y]))
                        bits |= std::uint64_t(1) << (r * 8 + c);
                }
            }
        }
        if (bits == 0)
            return 0;
        // Leaves and nodes have separate tables but draw on the same counter, so their ids do not
        // clash.
        if (const std::uint32_t id = m_leafIds.Intern(bits, m_nNext))
            return id;
        // Room for eight rows of eight cells and a '$', 72 characters, and the line feed.
        char line[8 * 9 + 2];
        std::size_t n = 0;
        int lastRow = 7;
        // Ends because bits is not 0 here.
        while ((bits >> (lastRow * 8) & 0xff) == 0)
            --lastRow;
        for (int r = 0; r <= lastRow; ++r) {
            const unsigned row = bits >> (r * 8) & 0xff;
            // Stops once no live cell remains to the right: a row of 0b101 becomes "*.*$" and a
            // dead row just "$".
            for (int c = 0; c < 8 && (row >> c) != 0; ++c)
                line[n++] = (row >> c & 1) ? '*' : '.';
            line[n++] = '$';
        }
        line[n++] = '\n';
        m_strOut.append(line, n);
        return Emitted();
    }

    // To be called once for each line added. It returns the number that line has in the file, the
    // one Intern was given, and moves the counter on.
    std::uint32_t Emitted()
    {
        // Keeps the text held in memory near 64 KB however large the pattern is.
        if (m_strOut.size() >= 64 * 1024)
            Flush();
        return m_nNext++;
    }

    void Flush()
    {
        m_ar.WriteString(m_strOut);
        m_strOut.clear();
    }

    CArchive& m_ar;
    const CCellGrid& m_grid;
    CellRect m_live;
    std::int64_t m_ox, m_oy;
    std::uint32_t m_nNext = 1;
    InternTable<std::uint64_t, LeafHash> m_leafIds;
    InternTable<Children, ChildrenHash> m_nodeIds;
    std::string m_strOut;
};

} // namespace

ReadPattern ReadMacrocell(CArchive& ar, const std::string& name, std::int32_t maxSide)
{
    return MacrocellReader(ar, name, maxSide).Read();
}

std::string MacrocellGridSuffix(const CCellGrid& grid)
{
    // No suffix names the cylinders and Moebius strips, and Macrocell has no other place for
    // them: they go as the plain grid of that size (MacrocellLoss says so).
    const std::string suffix = RuleGridSuffix(grid.m_width, grid.m_height, grid.m_topology);
    return suffix.empty() ? RuleGridSuffix(grid.m_width, grid.m_height, Plain) : suffix;
}

// The '#' lines go before the nodes. A grid without live cells gets no node line, which
// ReadMacrocell turns into an empty pattern.
void WriteMacrocell(CArchive& ar, const CCellGrid& grid, const PatternInfo& info)
{
    ar.WriteString("[M2] (Tessarel)\n");
    ar.WriteString("#R " + RuleString(grid.m_born, grid.m_survive) + MacrocellGridSuffix(grid) + "\n");
    if (grid.m_generation > 0)
        ar.WriteString("#G " + std::to_string(grid.m_generation) + "\n");
    if (!info.name.empty())
        WriteTagLines(ar, "#N ", info.name);
    if (!info.author.empty())
        WriteTagLines(ar, "#O ", info.author);
    for (const auto& comment : info.comments)
        WriteTagLines(ar, "#C ", comment);
    if (const auto live = LiveRect(grid))
        MacrocellWriter(ar, grid, *live).Write();
}

std::string MacrocellLoss(const CCellGrid& grid)
{
    std::string text = WallLoss(grid);
    switch (grid.m_topology) {
    case PillerLR:
    case PillerUD:
    case MobiusLR:
    case MobiusUD:
        // A separator is needed only when WallLoss has already reported something.
        text += text.empty() ? "" : "; ";
        text += std::string("the joins of the ") + kTopologyNames[grid.m_topology]
            + " edges would be lost (written as a plain grid)";
        break;
    // RuleGridSuffix has a form for these four, so their joins survive.
    case Plain:
    case Torus:
    case KleinLR:
    case KleinUD:
        break;
    }
    return text;
}
