// The transposition at the heart of the quarter turns, on one tile of 128 x 128 bytes:
// out[r][c] = from[c][r], where from[c] points at 128 bytes of an old column. Plain data only:
// the AVX2 version's file is built for another instruction set (see StepKernel.h).
#pragma once

#include <cstdint>

constexpr int kTransposeTile = 128;

using TransposeTileFn = void (*)(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile]);

// SSE2, which every x86-64 has.
void TransposeTileSse2(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile]);
// Needs AVX2 at run time.
void TransposeTileAvx2(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile]);
