// The tiles of a grid whose cells changed since the view last took them, so that it repaints
// only those. The step adds each tile it computed and found changed, an edit the tile of its
// cell; whatever may change cells without saying where (the dense step, a write through a
// writable column, a transform, a new shape) makes it "all". A byte and at most one list
// entry a tile; nothing here walks the tiles but Take, which walks only its own list.
#pragma once

#include <cstdint>
#include <vector>

class CChangedTiles {
public:
    // tilesX x tilesY tiles, index tx * tilesY + ty. A new count makes everything changed; the
    // same count keeps what is known.
    void Reshape(int tilesX, int tilesY);
    void SetAll() { m_bAll = true; }
    bool IsAll() const { return m_bAll; }
    void Add(std::int32_t tile)
    {
        if (m_bAll || m_marks[static_cast<std::size_t>(tile)])
            return;
        m_marks[static_cast<std::size_t>(tile)] = 1;
        m_list.push_back(tile);
    }
    // Moves the changed tiles (in the order they were added) into `tiles` and forgets them;
    // false, with `tiles` empty, when everything counts as changed. The caller then names with
    // AddRepeating those of them that change in every generation without the step looking at
    // them (all such tiles, after "everything").
    bool Take(std::vector<std::int32_t>& tiles);
    // A tile that counts as changed from the next generation on (Stepped).
    void AddRepeating(std::int32_t tile) { m_repeating.push_back(tile); }
    // A generation is being computed: the repeating tiles change in it. Costs one test but in
    // the first generation after Take.
    void Stepped()
    {
        if (m_repeating.empty())
            return;
        for (const std::int32_t t : m_repeating)
            Add(t);
        m_repeating.clear();
    }

private:
    bool m_bAll = true;
    int m_nTilesX = -1;
    int m_nTilesY = -1;
    std::vector<std::uint8_t> m_marks;
    std::vector<std::int32_t> m_list;
    std::vector<std::int32_t> m_repeating;
};
