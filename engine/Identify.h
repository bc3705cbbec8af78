// Identify: what a pattern is, as a Life user would name it. A copy of the pattern (the whole
// grid or a rectangle of it) runs on a plain grid of its own, kept at least two cells larger
// than the pattern on every side and moved along with it, so it evolves as on an endless plane;
// the grid handed in is not changed. Each generation's live cells are compared with those of
// earlier ones relative to their bounding box, so a pattern that comes back moved is found too;
// a repeat is confirmed on the cells, not on the hash alone.
//
// Walls and wall-life cells in the pattern are copied and stay where they are; with any of them
// only a repeat in place counts.
#pragma once

#include <cstdint>
#include <string>

class CCellGrid;
class CEvolvePoller;

enum class IdentifiedKind {
    Empty, // dies out
    StillLife,
    Oscillator,
    Spaceship,
    NoRepeat, // within the generation limit and the size bound
};

struct IdentifyRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct IdentifyOptions {
    std::int64_t maxGenerations = 10000;
    std::int64_t maxPeriod = 1000;
    // The side of the live cells' bounding box past which the run stops without a repeat.
    std::int32_t maxSize = 1024;
    // Asked every few generations with (generations run, maxGenerations); true stops the run.
    CEvolvePoller* poller = nullptr;
};

struct IdentifyResult {
    IdentifiedKind kind = IdentifiedKind::NoRepeat;
    std::int64_t from = 0; // generations after the start at which the repeating state begins
    std::int64_t period = 0; // 1 for a still life and for Empty
    std::int32_t dx = 0; // the move per period (x to the right, y down)
    std::int32_t dy = 0;
    std::int64_t populationMin = 0; // live cells over one period
    std::int64_t populationMax = 0;
    double populationAverage = 0.0;
    IdentifyRect box; // the live cells' bounding box over one period, in grid coordinates
    std::string speed; // spaceships: "c/4", "c/2", "2c/5", "(2,1)c/6"
    std::string direction; // spaceships: "orthogonal, north", "diagonal, south-east", ...
    std::int64_t generations = 0; // generations run
    bool grewTooLarge = false; // NoRepeat because the pattern outgrew maxSize (at 0: was too large)
    bool stopped = false; // NoRepeat because the poller stopped the run
};

// The whole grid when rect is null; a rectangle is clipped to the grid.
IdentifyResult Identify(
    const CCellGrid& grid, const IdentifyRect* rect = nullptr, const IdentifyOptions& options = {});

// The speed of a pattern that moves (dx, dy) every `period` generations, as Life users write it:
// "c/4", "c/2", "2c/5", "c" for orthogonal and diagonal moves (the fraction reduced), "(2,1)c/6"
// for oblique ones (the larger move first).
std::string SpeedText(std::int32_t dx, std::int32_t dy, std::int64_t period);
// "orthogonal, north", "diagonal, south-east", "oblique, east-north-east"; y grows downwards.
std::string DirectionText(std::int32_t dx, std::int32_t dy);
// The result as "key: value" lines, as tessarel-cli's identify prints it.
std::string IdentifyText(const IdentifyResult& result);
// "still life", "oscillator", ...
const char* IdentifiedKindName(IdentifiedKind kind);
