/*
 * Sums a tile's census column by column in portable code, and picks between that and the AVX2
 * version by the current step path.
 */
#include "TileCensus.h"

#include "CensusColumns.h"
#include "StepConfig.h"

TileCensus CensusTilePlain(const CellBuffer& cells, int x0, int x1, int y0, int y1)
{
    // Two key words serve each chunk of 64 rows: a tile from row 128 starts at key 4.
    const std::uint64_t* keys = CensusKeys() + 2 * (y0 / 64);
    const std::uint64_t* columnKeys = ColumnKeys();
    ColumnCensus c {};
    std::uint64_t hash = 0;
    for (int x = x0; x < x1; ++x) {
        CensusColumnPlain(cells.Column(x) + y0, y1 - y0, keys, columnKeys[x], c);
        hash += c.hash;
    }
    return { static_cast<std::int32_t>(c.newborn), hash };
}

CensusTileFn CurrentCensusTile()
{
#if defined(TESSAREL_X86_PATHS)
    if (CurrentStepPath() == StepPath::Avx2)
        return CensusTileAvx2;
#endif
    return CensusTilePlain;
}
