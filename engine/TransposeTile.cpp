/*
 * Transposes a tile in portable code and maps a step path to the version that this build has for
 * it.
 */
#include "TransposeTile.h"

void TransposeTilePlain(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile])
{
    // 16 x 16 blocks, so that the sixteen source columns being read stay in L1.
    for (int bc = 0; bc < kTransposeTile; bc += 16) {
        for (int br = 0; br < kTransposeTile; br += 16) {
            for (int r = br; r < br + 16; ++r) {
                for (int c = bc; c < bc + 16; ++c)
                    out[r][c] = from[c][r];
            }
        }
    }
}

TransposeTileFn TransposeTileFor(StepPath path)
{
#if defined(TESSAREL_X86_PATHS)
    return path == StepPath::Avx2 ? TransposeTileAvx2 : TransposeTileSse2;
#else
    (void)path;
    return TransposeTilePlain;
#endif
}

// Plain is not Avx2, so on x86-64 this yields the SSE2 version, not the plain loop.
TransposeTileFn BaselineTransposeTile() { return TransposeTileFor(StepPath::Plain); }
