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
    switch (t) {
    case Plain:
        return Plain;
    case Torus:
        return Torus;
    case PillerLR:
        return PillerUD;
    case PillerUD:
        return PillerLR;
    case MobiusLR:
        return MobiusUD;
    case MobiusUD:
        return MobiusLR;
    case KleinLR:
        return KleinUD;
    case KleinUD:
        return KleinLR;
    }
    return t;
}

int TopologyFromKeyword(const char* keyword)
{
    for (int i = 0; i < kTopologyCount; ++i) {
        if (std::strcmp(keyword, kTopologyKeywords[i]) == 0)
            return i;
    }
    return -1;
}

std::int32_t WrapIndex(std::int32_t a, std::int32_t n, std::int32_t* parity)
{
    if (n <= 0)
        return 0;
    // 64-bit arithmetic keeps the most negative 32-bit value exact.
    std::int64_t q = a / n;
    std::int64_t r = a % n;
    if (r < 0) {
        r += n;
        --q;
    }
    if (parity)
        *parity = static_cast<std::int32_t>(q & 1);
    return static_cast<std::int32_t>(r);
}
