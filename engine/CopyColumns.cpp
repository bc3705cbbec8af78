/*
 * Chooses thread counts for whole-grid work and copies cell columns in parallel bands.
 */
#include "CopyColumns.h"

#include "StepConfig.h"

#include <algorithm>
#include <cstring>

int GridThreads(int width, int height, int parts)
{
    const int set = StepThreadSetting();
    // 4096 x 4096 cells want 2^24 >> 20 = 16 threads; under 2^20 cells the shift gives 0, which
    // the clamp raises to 1.
    const std::int64_t wanted = set > 0
        ? set
        : std::min<std::int64_t>(StepCoreCount(), (static_cast<std::int64_t>(width) * height) >> 20);
    return static_cast<int>(std::clamp<std::int64_t>(wanted, 1, std::max(1, parts)));
}

void CopyColumns(CellBuffer& dst, const CellBuffer& src)
{
    const std::size_t h = static_cast<std::size_t>(src.Height());
    ForColumnBands(src.Width(), src.Height(), [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            std::memcpy(dst.Column(x), src.Column(x), h);
    });
}
