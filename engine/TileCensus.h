// The census of one tile of the sparse step: its Newborn cells and its share of the grid's hash
// sum (CensusColumns.h), so that a counted sparse step recounts only the tiles it computed.
//
// Plain data without inline code, like StepKernel.h: the AVX2 file includes it too.
#pragma once

#include "CellBuffer.h"

#include <cstdint>

struct TileCensus {
    std::int32_t newborn;
    std::uint64_t hash; // the sum of the tile's hash terms, before FinishCensusHash
};

// Columns x0..x1-1, rows y0..y1-1 of `cells`; y0 is a multiple of 64.
using CensusTileFn = TileCensus (*)(const CellBuffer& cells, int x0, int x1, int y0, int y1);
TileCensus CensusTilePlain(const CellBuffer& cells, int x0, int x1, int y0, int y1);
// Needs AVX2 at run time.
TileCensus CensusTileAvx2(const CellBuffer& cells, int x0, int x1, int y0, int y1);
// The one of the current step path.
CensusTileFn CurrentCensusTile();
