#include "RandSequence.h"

#include <cstdlib>
#include <mutex>

namespace {

constexpr int kTail = kRandLongLag - kRandShortLag; // x^31 = x^28 + 1

RandJump MulMod(const RandJump& a, const RandJump& b)
{
    std::uint32_t t[2 * kRandLongLag - 1] = {};
    for (int i = 0; i < kRandLongLag; ++i)
        for (int j = 0; j < kRandLongLag; ++j)
            t[i + j] += a[i] * b[j];
    for (int d = 2 * kRandLongLag - 2; d >= kRandLongLag; --d) {
        t[d - kRandShortLag] += t[d];
        t[d - kRandLongLag] += t[d];
    }
    RandJump r;
    for (int i = 0; i < kRandLongLag; ++i)
        r[i] = t[i];
    return r;
}

// glibc's setstate() hands back the state array in use: a word holding 5 * (read position) +
// type, then the type's words. Type 3, the default, is the 31-word generator; its write
// position is 3 words after the read position and holds the oldest word.
constexpr int kTypeCount = 5;
constexpr int kType3 = 3;

bool Decode(const std::int32_t* words, RandHistory& h)
{
    const std::int32_t tag = words[0];
    if (tag < 0 || tag % kTypeCount != kType3 || tag / kTypeCount >= kRandLongLag)
        return false;
    const int oldest = (tag / kTypeCount + kRandShortLag) % kRandLongLag;
    for (int k = 0; k < kRandLongLag; ++k)
        h[k] = static_cast<std::uint32_t>(words[1 + (oldest + k) % kRandLongLag]);
    return true;
}

void Encode(std::int32_t* words, const RandHistory& h)
{
    words[0] = kType3; // read position 0, so the oldest word goes 3 words in
    for (int k = 0; k < kRandLongLag; ++k)
        words[1 + (kRandShortLag + k) % kRandLongLag] = static_cast<std::int32_t>(h[k]);
}

} // namespace

RandJump RandJumpOf(std::uint64_t n)
{
    RandJump result {};
    result[0] = 1;
    RandJump power {};
    power[1] = 1;
    for (; n; n >>= 1) {
        if (n & 1)
            result = MulMod(result, power);
        if (n > 1)
            power = MulMod(power, power);
    }
    return result;
}

RandHistory AdvanceRandHistory(const RandHistory& h, const RandJump& jump)
{
    RandJump c = jump;
    RandHistory out;
    for (int k = 0; k < kRandLongLag; ++k) {
        std::uint32_t sum = 0;
        for (int j = 0; j < kRandLongLag; ++j)
            sum += c[j] * h[j];
        out[k] = sum;
        // c * x: the top coefficient wraps round as x^31 = x^28 + 1.
        const std::uint32_t top = c[kRandLongLag - 1];
        for (int j = kRandLongLag - 1; j > 0; --j)
            c[j] = c[j - 1];
        c[0] = top;
        c[kTail] += top;
    }
    return out;
}

RandHistory AdvanceRandHistory(const RandHistory& h, std::uint64_t n)
{
    return AdvanceRandHistory(h, RandJumpOf(n));
}

void DrawRandCells(RandHistory& h, std::int32_t percent, std::uint8_t* out, std::size_t count)
{
    // A ring over the history: ring[oldest] is s[i - 31], 28 words on is s[i - 3].
    std::uint32_t ring[kRandLongLag];
    for (int k = 0; k < kRandLongLag; ++k)
        ring[k] = h[k];
    const std::int64_t threshold = RandCellThreshold(percent);
    int oldest = 0;
    int recent = kTail;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t s = ring[oldest] + ring[recent];
        ring[oldest] = s;
        out[i] = RandCell(s, threshold);
        oldest = oldest + 1 == kRandLongLag ? 0 : oldest + 1;
        recent = recent + 1 == kRandLongLag ? 0 : recent + 1;
    }
    for (int k = 0; k < kRandLongLag; ++k)
        h[k] = ring[(oldest + k) % kRandLongLag];
}

bool ReserveRandDraws(std::uint64_t n, int beforeLast, int last, RandHistory& h)
{
    // rand() runs on this parked array for the moment the library's own one is read and
    // rewritten; the lock keeps two fills from parking at once.
    static std::mutex lock;
    static std::int32_t parked[1 + kRandLongLag] = { kType3 };
    std::lock_guard<std::mutex> hold(lock);
    char* const inUse = setstate(reinterpret_cast<char*>(parked));
    if (inUse == nullptr)
        return false;
    std::int32_t* const words = reinterpret_cast<std::int32_t*>(inUse);
    const bool known = Decode(words, h) && static_cast<int>(h[kRandLongLag - 2] >> 1) == beforeLast
        && static_cast<int>(h[kRandLongLag - 1] >> 1) == last;
    if (known)
        Encode(words, AdvanceRandHistory(h, n));
    setstate(inUse);
    return known;
}
