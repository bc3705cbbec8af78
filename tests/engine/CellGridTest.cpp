#include "CCellGrid.h"

#include <gtest/gtest.h>

TEST(CellGrid, NewGridHasDefaults)
{
    CCellGrid g;
    EXPECT_EQ(g.m_width, 64);
    EXPECT_EQ(g.m_height, 64);
    EXPECT_EQ(g.m_topology, Plain);
    EXPECT_EQ(g.m_generation, 0);
    EXPECT_EQ(g.m_density, 0.0);
    for (int n = 0; n <= 8; ++n) {
        EXPECT_EQ(g.m_born[n], n == 3);
        EXPECT_EQ(g.m_survive[n], n == 2 || n == 3);
    }
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(g.GetCell(x, y), Empty);
}
