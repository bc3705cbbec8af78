#include "CCellGrid.h"

#include "CopyColumns.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::int32_t ClampSize(std::int32_t v) { return std::clamp(v, CCellGrid::kMinSize, CCellGrid::kMaxSize); }

} // namespace

CCellGrid::CCellGrid()
    : m_cells(AllocColumns(kDefaultSize, kDefaultSize))
    , m_work(AllocColumns(kDefaultSize, kDefaultSize))
{
    m_born[3] = 1;
    m_survive[2] = 1;
    m_survive[3] = 1;
}

CCellGrid::~CCellGrid() = default;

void CCellGrid::Resize(std::int32_t width, std::int32_t height)
{
    width = ClampSize(width);
    height = ClampSize(height);
    m_activity.Invalidate();

    // A resize to the same size (every load of a document of the grid's size) keeps the cells
    // where they are; the rings and the work buffer become Empty, as in new buffers.
    if (width == m_width && height == m_height && m_cells.Width() == width && m_cells.Height() == height
        && m_work.Width() == width && m_work.Height() == height) {
        ClearRing();
        m_work.Fill(Empty);
        return;
    }

    // Everything that can fail comes first, so that a failure leaves the grid as it was. The old
    // work buffer is reused when it is large enough, which keeps a same-size or shrinking resize
    // of a huge grid from needing two more buffers.
    CellBuffer cells = AllocColumns(width, height);
    CellBuffer work;
    if (m_work.Capacity() >= CellBuffer::BytesForEither(width, height)) {
        Swap(work, m_work);
        work.Reshape(width, height);
        work.Fill(Empty);
    } else {
        work = AllocColumns(width, height);
    }

    const int w = std::min(width, m_width);
    const int h = std::min(height, m_height);
    for (int x = 0; x < w; ++x)
        std::memcpy(cells.Column(x), m_cells.Column(x), static_cast<std::size_t>(h));

    m_cells = std::move(cells);
    m_work = std::move(work);
    m_width = width;
    m_height = height;
}

void CCellGrid::Clear()
{
    for (int x = 0; x < m_width; ++x)
        std::memset(m_cells.Column(x), Empty, static_cast<std::size_t>(m_height));
    // The work buffer too, so that the step knows both: an empty grid then costs nothing.
    m_work.Fill(Empty);
    m_activity.Cleared(m_width, m_height, m_topology, m_born, m_survive);
    m_generation = 0;
    m_density = 0.0;
}

std::unique_ptr<CCellGrid> CCellGrid::Clone() const
{
    auto copy = std::make_unique<CCellGrid>();
    copy->Resize(m_width, m_height);
    CopyColumns(copy->m_cells, m_cells);
    copy->m_topology = m_topology;
    copy->m_generation = m_generation;
    std::memcpy(copy->m_born, m_born, sizeof m_born);
    std::memcpy(copy->m_survive, m_survive, sizeof m_survive);
    return copy;
}
