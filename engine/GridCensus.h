// What a run watches of each generation: the live cells by state and a 64-bit hash of the grid.
//
// The hash covers every interior cell as one of four classes, Empty, live (Newborn and Survivor
// alike: the next generation does not tell them apart), Wall and WallLife, and the grid's size;
// it depends on where each cell lies, so a moved pattern hashes differently. Equal grids hash
// equal; unequal ones almost never do, and whoever relies on a match compares the cells.
//
// TakeCensus is one pass over the cells on the step's threads; CCellGrid::EvolveCounted takes the
// census of the new generation within the step itself, band by band while the cells are in the
// cache (CensusColumns.h). Neither costs anything unless called.
#pragma once

#include "CellBuffer.h"

#include <cstdint>

class CCellGrid;

struct GridCensus {
    std::int64_t newborn = 0;
    std::int64_t survivor = 0;
    std::int64_t wallLife = 0;
    // The Wall cells, -1 where not counted. They never change in a step, so a step that is
    // given them need not count them.
    std::int64_t wall = -1;
    std::uint64_t hash = 0;

    // The live cells: those that count as neighbours, wall-life included.
    std::int64_t Population() const { return newborn + survivor + wallLife; }
    // The cells that can die: Newborn and Survivor.
    std::int64_t Mortal() const { return newborn + survivor; }
};

// The generation's births, deaths and population, from the census before and after one step.
struct StepChange {
    std::int64_t population = 0;
    std::int64_t births = 0;
    std::int64_t deaths = 0;
};

GridCensus TakeCensus(const CCellGrid& grid);
GridCensus TakeCensus(const CellBuffer& cells);

// One step of the rule: births are the Newborn cells after it (each was Empty before), deaths the
// mortal cells before it that are no Survivor after it.
StepChange ChangeOfStep(const GridCensus& before, const GridCensus& after);
