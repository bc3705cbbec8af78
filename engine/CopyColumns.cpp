#include "CopyColumns.h"

#include "CThreadPool.h"
#include "StepConfig.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void CopyColumns(CellBuffer& dst, const CellBuffer& src)
{
    const int w = src.Width();
    const std::size_t h = static_cast<std::size_t>(src.Height());
    const int set = StepThreadSetting();
    const std::int64_t wanted = set > 0
        ? set
        : std::min<std::int64_t>(StepCoreCount(), (static_cast<std::int64_t>(w) * src.Height()) >> 20);
    const int threads = static_cast<int>(std::clamp<std::int64_t>(wanted, 1, w));
    auto band = [&](int t) {
        const int x1 = static_cast<int>(static_cast<std::int64_t>(w) * (t + 1) / threads);
        for (int x = static_cast<int>(static_cast<std::int64_t>(w) * t / threads); x < x1; ++x)
            std::memcpy(dst.Column(x), src.Column(x), h);
    };
    CThreadPool::Shared().Run(threads, band);
}
