#include "CChangedTiles.h"

#include <utility>

void CChangedTiles::Reshape(int tilesX, int tilesY)
{
    if (tilesX == m_nTilesX && tilesY == m_nTilesY)
        return;
    m_nTilesX = tilesX;
    m_nTilesY = tilesY;
    m_marks.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0);
    m_list.clear();
    m_repeating.clear();
    m_bAll = true;
}

bool CChangedTiles::Take(std::vector<std::int32_t>& tiles)
{
    tiles.clear();
    // The repeating tiles wait for the next generation, however often it is asked before; a
    // look at everything names them all again.
    if (m_bAll)
        m_repeating.clear();
    for (const std::int32_t t : m_list)
        m_marks[static_cast<std::size_t>(t)] = 0;
    const bool some = !m_bAll;
    if (some)
        std::swap(tiles, m_list);
    m_list.clear();
    // Before the first shape nothing can be told apart.
    m_bAll = m_nTilesX < 0;
    return some;
}
