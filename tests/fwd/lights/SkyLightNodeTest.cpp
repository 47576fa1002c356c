// The sky light's sample directions and the grid of its depth atlas.
#include "fwd/lights/SkyLightNode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine;

namespace {

TEST(SkyLightNodeTest, TheAtlasGridGrowsColumnsFirstUntilEveryDirectionHasACell)
{
    // Cases off a perfect square show the order of growth. For 17 directions 4 x 4 is one cell
    // short, so a column is added and 5 x 4 = 20 suffices; for 128, 11 x 11 = 121 grows to 12 x 11
    // = 132.
    const struct {
        uint32_t directions, columns, rows;
    } cases[] = {{256, 16, 16}, {128, 12, 11}, {16, 4, 4}, {17, 5, 4}, {1, 1, 1}};
    for (const auto& c : cases) {
        uint32_t columns = 0, rows = 0;
        Fwd::SkyLightNode::AtlasGrid(c.directions, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.directions;
        EXPECT_EQ(rows, c.rows) << c.directions;
    }
}

TEST(SkyLightNodeTest, DirectionsAreUnitVectorsOverTheUpperHemisphereAndAtLeastSixteen)
{
    Fwd::SkyLightNode node;
    // A request for 8 is raised to the minimum of 16, while larger counts are kept as asked.
    for (const auto& [asked, kept] : {std::pair{8u, 16u}, std::pair{64u, 64u}, std::pair{256u, 256u}}) {
        node.SetNumDirections(asked);
        EXPECT_EQ(node.GetNumDirections(), kept);
        ASSERT_EQ(node.GetDirections().size(), kept);
        double meanUp = 0.0;
        for (const Core::Vector3& d : node.GetDirections()) {
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-5);
            EXPECT_GE(d.y, 0.0f);
            meanUp += d.y / kept;
        }
        // Cosine-weighted about the pole: the mean height is 2/3.
        EXPECT_NEAR(meanUp, 2.0 / 3.0, 0.05) << asked;
    }
}

} // namespace
