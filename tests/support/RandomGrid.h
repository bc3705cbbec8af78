// Random grids for differential tests and benchmarks, from a seeded std::mt19937 (never rand(),
// which FillRandom owns), and a cell-by-cell comparison of two grids.
#pragma once

#include "CCellGrid.h"

#include <memory>
#include <random>
#include <string>

// Shares of the cell states, in percent; what is left over is Empty.
struct CellMix {
    int newborn = 20;
    int survivor = 15;
    int wall = 5;
    int wallLife = 3;
};

struct RandomGridParams {
    int minWidth = 16;
    int maxWidth = 300;
    int minHeight = 16;
    int maxHeight = 300;
    int topology = -1; // 0..7, or -1 for a random one
    bool randomRule = true; // else B3/S23
    CellMix mix;
};

// Parameters for a grid of exactly w x h (topology -1: random).
RandomGridParams ShapeParams(int width, int height, int topology = -1);

// Every interior cell drawn from the mix.
void RandomizeCells(CCellGrid& grid, std::mt19937& rng, const CellMix& mix = {});

// Each of the eighteen Born/Survive flags set with a chance of one in two (B0 rules included).
void RandomizeRule(CCellGrid& grid, std::mt19937& rng);

// A grid of random size, topology, rule and cells, at a random generation.
std::unique_ptr<CCellGrid> MakeRandomGrid(std::mt19937& rng, const RandomGridParams& params = {});

// An exact copy, density included (Clone drops the density).
std::unique_ptr<CCellGrid> CopyGrid(const CCellGrid& grid);

// Empty when both grids have the same size and interior cells; else a description of the first
// difference ("cell (3, 7): expected 1, got 2").
std::string CellDifference(const CCellGrid& expected, const CCellGrid& actual);

// Like CellDifference, and also the topology, the rule flags, the generation and the density
// (compared exactly: the step must be bit-identical).
std::string GridDifference(const CCellGrid& expected, const CCellGrid& actual);

// "B3/S23" and the like.
std::string RuleText(const CCellGrid& grid);

// Sets the rule flags from text such as "B36/S23" (digits after B are Born counts, after S
// Survive counts); other characters are ignored.
void SetRule(CCellGrid& grid, const std::string& rule);
