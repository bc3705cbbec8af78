// Cell states and edge topologies shared by the engine, the file formats and the window.
#pragma once

#include <cstdint>

enum CellState : std::uint8_t {
    Empty = 0,
    Newborn = 1,
    Survivor = 2,
    Wall = 3,
    WallLife = 4,
};

constexpr int kCellStateCount = 5;

// Newborn, Survivor and WallLife count as live neighbours.
constexpr bool IsLive(int state) { return state == Newborn || state == Survivor || state == WallLife; }

enum Topology : std::int32_t {
    Plain = 0,
    PillerLR = 1,
    PillerUD = 2,
    Torus = 3,
    MobiusLR = 4,
    MobiusUD = 5,
    KleinLR = 6,
    KleinUD = 7,
};

constexpr int kTopologyCount = 8;

// Texts of each topology, indexed by its value: the document keyword, the status-bar name and
// the label of the property dialog's radio button.
extern const char* const kTopologyKeywords[kTopologyCount];
extern const char* const kTopologyNames[kTopologyCount];
extern const char* const kTopologyLabels[kTopologyCount];

// Which pairs of opposite edges a topology joins, and whether a join flips: the left and right
// edges meet row y against row H - 1 - y when the left-right join flips, the top and bottom edges
// column x against column W - 1 - x when the up-down join flips. The step's border ring, Move and
// the blocked pass all read it from here.
struct TopologyEdges {
    bool joinsLeftRight;
    bool flipsLeftRight;
    bool joinsUpDown;
    bool flipsUpDown;
};

// Indexed by the topology's value, like the texts.
inline constexpr TopologyEdges kTopologyEdges[kTopologyCount] = {
    { false, false, false, false }, // Plain
    { true, false, false, false }, // PillerLR
    { false, false, true, false }, // PillerUD
    { true, false, true, false }, // Torus
    { true, true, false, false }, // MobiusLR
    { false, false, true, true }, // MobiusUD
    { true, true, true, false }, // KleinLR
    { true, false, true, true }, // KleinUD
};

// A value outside the enum joins nothing, like Plain.
constexpr const TopologyEdges& EdgesOf(Topology t)
{
    return kTopologyEdges[t >= 0 && t < kTopologyCount ? t : Plain];
}

// The topology after a quarter turn: the left-right and up-down variants trade places.
Topology TurnedTopology(Topology t);

// The topology whose keyword is exactly `keyword`, or -1 when none matches.
int TopologyFromKeyword(const char* keyword);

// Reduces a into 0..n-1 (the mathematical remainder) and, when parity is given, stores 1 there
// if floor(a / n) is odd, else 0. For n <= 0 it returns 0 and leaves parity untouched. The 64-bit
// form takes sums of two 32-bit offsets exactly.
std::int32_t WrapIndex(std::int32_t a, std::int32_t n, std::int32_t* parity = nullptr);
std::int32_t WrapIndex(std::int64_t a, std::int32_t n, std::int32_t* parity = nullptr);
