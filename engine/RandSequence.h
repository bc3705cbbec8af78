// rand() of the GNU C library is an additive lagged generator: draw i is s[i] >> 1, with
// s[i] = s[i - 3] + s[i - 31] (mod 2^32). The sequence is linear, so it can be jumped ahead;
// that lets a large random fill draw its numbers on several threads and many at a time and
// still give exactly the cells one rand() call per cell would give.
#pragma once

#include <array>
#include <cstdint>

constexpr int kRandLongLag = 31;
constexpr int kRandShortLag = 3;

// The last 31 words of the sequence, oldest first: word k is s[i - 31 + k] before draw i.
using RandHistory = std::array<std::uint32_t, kRandLongLag>;

// Coefficients of x^n modulo the sequence's polynomial x^31 - x^28 - 1: word n of a history
// (counting on past its end) is the dot product of them with the history.
using RandJump = std::array<std::uint32_t, kRandLongLag>;
RandJump RandJumpOf(std::uint64_t n);

// The history n draws later.
RandHistory AdvanceRandHistory(const RandHistory& h, const RandJump& jump);
RandHistory AdvanceRandHistory(const RandHistory& h, std::uint64_t n);

// A word s of the sequence as a cell: rand() gives s >> 1, and the cell is Newborn when that
// is below percent modulo 100, that is when (s mod 200) < 2 * percent. With M = ceil(2^39 / 200)
// the low 39 bits of s * M are (s mod 200) * 2^39 / 200 plus less than one such step, so
// comparing them with ceil(percent * 2^39 / 100) decides the cell exactly for every 32-bit s,
// with one multiplication and no division.
constexpr std::uint64_t kRandCellMagic = 2748779070u;
constexpr std::int64_t kRandCellBits = (std::int64_t { 1 } << 39) - 1;

inline std::int64_t RandCellThreshold(std::int32_t percent)
{
    const std::int64_t p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    return (p * (kRandCellBits + 1) + 99) / 100;
}

inline std::uint8_t RandCell(std::uint32_t s, std::int64_t threshold)
{
    return static_cast<std::int64_t>((s * kRandCellMagic) & kRandCellBits) < threshold ? 1 : 0;
}

// Draws `count` cells from h on into out, and moves h past them.
void DrawRandCells(RandHistory& h, std::int32_t percent, std::uint8_t* out, std::size_t count);

// Hands the next n draws of rand() to the caller: on return h is rand()'s history and rand()
// goes on as if it had been called n times. `last` and `beforeLast` are the values the last
// two rand() calls returned; they confirm that the library's state was read right. False, with
// rand() untouched, where the C library keeps its state in another way.
bool ReserveRandDraws(std::uint64_t n, int beforeLast, int last, RandHistory& h);
