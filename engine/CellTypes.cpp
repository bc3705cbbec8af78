/*
 * Maps topologies to and from text, finds the topology a grid has after a quarter turn, and wraps
 * coordinates into a range.
 */
#include "CellTypes.h"

#include <cstring>

const char* const kTopologyKeywords[kTopologyCount] = {
    "PLAIN",
    "PILLERLR",
    "PILLERUD",
    "TORUS",
    "MOBIUSLR",
    "MOBIUSUD",
    "KLEINLR",
    "KLEINUD",
};

const char* const kTopologyNames[kTopologyCount] = {
    "Plain",
    "Piller(LR)",
    "Piller(UD)",
    "Torus",
    "Mobius(LR)",
    "Mobius(UD)",
    "Klein(LR)",
    "Klein(UD)",
};

const char* const kTopologyLabels[kTopologyCount] = {
    "Plain",
    "Piller(connect LR)",
    "Piller(connect UD)",
    "Torus",
    "Mobius(connect LR)",
    "Mobius(connect UD)",
    "Klein(torsion LR)",
    "Klein(tosion UD)",
};

Topology TurnedTopology(Topology t)
{
    if (t < 0 || t >= kTopologyCount)
        return t;
    // The left-right join becomes the up-down one and the other way round, flips included.
    const TopologyEdges& e = kTopologyEdges[t];
    for (int i = 0; i < kTopologyCount; ++i) {
        const TopologyEdges& turned = kTopologyEdges[i];
        if (turned.joinsLeftRight == e.joinsUpDown && turned.flipsLeftRight == e.flipsUpDown
            && turned.joinsUpDown == e.joinsLeftRight && turned.flipsUpDown == e.flipsLeftRight)
            return static_cast<Topology>(i);
    }
    return t;
}

int TopologyFromKeyword(const char* keyword)
{
    // The match is exact and case-sensitive, so "TORUS" gives 3 and "Torus" gives -1. The keyword
    // must not be null.
    for (int i = 0; i < kTopologyCount; ++i) {
        if (std::strcmp(keyword, kTopologyKeywords[i]) == 0)
            return i;
    }
    return -1;
}

std::int32_t WrapIndex(std::int32_t a, std::int32_t n, std::int32_t* parity)
{
    // The cast selects the 64-bit overload; without it this would call itself.
    return WrapIndex(static_cast<std::int64_t>(a), n, parity);
}

std::int32_t WrapIndex(std::int64_t a, std::int32_t n, std::int32_t* parity)
{
    // With no range to wrap into, the result is 0 and parity is not written.
    if (n <= 0)
        return 0;
    std::int64_t q = a / n;
    std::int64_t r = a % n;
    // Division truncates towards zero, so a negative remainder moves up and the quotient down: for
    // a = -1 and n = 10, r goes from -1 to 9 and q from 0 to -1, which gives parity 1.
    if (r < 0) {
        r += n;
        --q;
    }
    if (parity)
        *parity = static_cast<std::int32_t>(q & 1);
    return static_cast<std::int32_t>(r);
}
