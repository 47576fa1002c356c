// Scene grid: light-map rectangles packed into one atlas (exact places for
// small cases, the growth direction, and no overlaps for random sizes),
// entries' running triangle counts, and a build without triangles.

#include "fwd/raytrace/SceneGrid.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Tessarine::Fwd::SceneGrid;

// Rectangles are added to a SceneGrid, PackAtlas places them, and the places are read back from
// the entries. This test compares small cases with exact positions and sizes, the next one checks
// only the rules that hold for any packing. Neither needs a graphics device, as the pointers
// passed in are null. Sizes and texture coordinates are read after PackAtlas, since they depend on
// the finished atlas.
TEST(SceneGridTest, TheAtlasPlacesRectanglesAndGrowsRightOnATie)
{
    struct Place {
        // w and h go in, x and y are the place expected for them.
        int32_t w, h, x, y;
    };
    struct Case {
        const char* name;
        std::vector<Place> entries;
        int32_t width, height;
    } cases[] = {
        {"one entry", {{64, 32, 0, 0}}, 64, 32},
        {"a second entry of the same size grows right", {{64, 32, 0, 0}, {64, 32, 64, 0}}, 128, 32},
        {"small entries share a strip", {{64, 64, 0, 0}, {32, 32, 64, 0}, {32, 32, 64, 32}}, 96, 64},
        {"a wide entry grows down", {{64, 64, 0, 0}, {128, 16, 0, 64}}, 128, 80},
        {"the free rest of a strip takes a later entry", {{64, 64, 0, 0}, {32, 16, 0, 64}, {32, 16, 32, 64}}, 64, 80},
    };
    for (const Case& c : cases) {
        SceneGrid grid;
        uint32_t triangles = 0;
        for (const Place& p : c.entries) {
            grid.AddEntry(nullptr, p.w, p.h, 0, 0, 10);
            triangles += 10;
        }
        grid.PackAtlas();
        EXPECT_EQ(grid.GetAtlasWidth(), c.width) << c.name;
        EXPECT_EQ(grid.GetAtlasHeight(), c.height) << c.name;
        EXPECT_EQ(grid.GetTriangleCount(), triangles) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const SceneGrid::Entry& e = grid.GetEntries()[i];
            EXPECT_EQ(e.m_atlasX, c.entries[i].x) << c.name << ", entry " << i;
            EXPECT_EQ(e.m_atlasY, c.entries[i].y) << c.name << ", entry " << i;
            // Entries keep the order they were added in, and each starts where the triangles of
            // those before it end: entry 2 starts at 20.
            EXPECT_EQ(e.m_firstTriangle, 10u * i);
            // Coordinates are fractions of the final atlas: x 64 in a width of 128 gives 0.5.
            EXPECT_FLOAT_EQ(e.m_u, float(e.m_atlasX) / float(c.width));
            EXPECT_FLOAT_EQ(e.m_dv, float(e.m_height) / float(c.height));
        }
    }
}

TEST(SceneGridTest, RandomRectanglesLandInsideTheAtlasWithoutOverlapping)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int32_t> side(1, 200);
    for (int run = 0; run < 4; ++run) {
        SceneGrid grid;
        // The order in which the two side calls run is unspecified, so width and height may swap
        // between compilers; the checks below hold for any sizes.
        for (int i = 0; i < 60; ++i) grid.AddEntry(nullptr, side(random), side(random), 0, 0, 0);
        grid.AddEntry(nullptr, 0, -5, 0, 0, 0); // taken as 1 x 1
        grid.PackAtlas();
        const auto& entries = grid.GetEntries();
        int64_t area = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& a = entries[i];
            area += int64_t(a.m_width) * a.m_height;
            ASSERT_GE(a.m_atlasX, 0) << "entry " << i;
            ASSERT_GE(a.m_atlasY, 0) << "entry " << i;
            EXPECT_LE(a.m_atlasX + a.m_width, grid.GetAtlasWidth());
            EXPECT_LE(a.m_atlasY + a.m_height, grid.GetAtlasHeight());
            for (size_t j = 0; j < i; ++j) {
                const auto& b = entries[j];
                // Touching edges count as apart: a rectangle ending at x 64 and one starting there
                // share no texel.
                const bool apart = a.m_atlasX + a.m_width <= b.m_atlasX || b.m_atlasX + b.m_width <= a.m_atlasX ||
                                   a.m_atlasY + a.m_height <= b.m_atlasY || b.m_atlasY + b.m_height <= a.m_atlasY;
                EXPECT_TRUE(apart) << "entries " << j << " and " << i;
            }
        }
        EXPECT_LE(area, int64_t(grid.GetAtlasWidth()) * grid.GetAtlasHeight());
    }

    // Nothing gathered: no atlas, and a build without an effect or triangles
    // does nothing.
    SceneGrid empty;
    const float box[6] = {0, 0, 0, 1, 1, 1};
    empty.GatherObjects(nullptr, nullptr, box);
    EXPECT_EQ(empty.GetAtlasWidth(), 0);
    // With a null context and manager, this passes only if the build returns before using either.
    empty.BuildTriangles(nullptr, nullptr, 32);
    EXPECT_EQ(empty.GetTriangleBuffer(), nullptr);
}

} // namespace
