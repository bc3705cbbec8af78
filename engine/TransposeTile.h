// The transposition at the heart of the quarter turns, on one tile of 128 x 128 bytes:
// out[r][c] = from[c][r], where from[c] points at 128 bytes of an old column. Plain data only:
// the AVX2 version's file is built for another instruction set (see StepKernel.h).
#pragma once

#include "StepConfig.h"

#include <cstdint>

constexpr int kTransposeTile = 128;

using TransposeTileFn = void (*)(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile]);

// Any processor; what ARM64 uses too, since the quarter turns there are bound by memory.
void TransposeTilePlain(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile]);
// x86-64 only: SSE2, which every x86-64 has, and AVX2, which is checked at run time.
void TransposeTileSse2(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile]);
void TransposeTileAvx2(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile]);

// The version for a step path (AVX2 for Avx2, else SSE2 on x86-64; the plain one elsewhere).
TransposeTileFn TransposeTileFor(StepPath path);
// The version every processor of this build runs, whatever the step path.
TransposeTileFn BaselineTransposeTile();
