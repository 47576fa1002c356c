// What the final-gathering node keeps of its document and its lights: the
// bounce count clamped to 0..16, the light cache's layout ("Lightmap Size"
// points a side, a square block a triangle) and the gather's resolution
// ("Grid Size" 16, 32 or 64), and the area-light records of the "Lights"
// links (colour x brightness, position, the world matrix's diagonal, the
// attenuation distances raised to 0.0001), at most four, other nodes
// skipped.
#include "fwd/postfx/FinalGatheringNode.h"
#include "scenegraph/lights/LightNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

using Tessarine::Fwd::FinalGatheringNode;

TEST(FinalGatheringLightsTest, BounceCountsAreClampedToSixteen)
{
    const struct {
        int64_t in;
        int32_t out;
    } cases[] = {{-3, 0}, {0, 0}, {5, 5}, {16, 16}, {20, 16}, {int64_t(1) << 40, 16}};
    for (const auto& c : cases) EXPECT_EQ(FinalGatheringNode::ClampBounces(c.in), c.out) << c.in;
}

TEST(FinalGatheringLightsTest, TheCacheGivesEveryTriangleASquareBlockOfTheAtlas)
{
    const struct {
        int32_t lightmapSize;
        uint32_t triangles, size, block, perRow;
    } cases[] = {
            {256, 0, 256, 0, 0},        // nothing to cache
            {256, 1, 256, 256, 1},      // one triangle takes the atlas
            {256, 24, 256, 51, 5},      // 5 x 5 blocks for 24 triangles
            {512, 24, 512, 102, 5},
            {64, 4, 128, 64, 2},        // sides below 128 are raised
            {4096, 4, 1024, 512, 2},    // and above 1024 lowered
            {128, 20000, 128, 1, 128},  // past the atlas: one point each, the rest none
    };
    for (const auto& c : cases) {
        const FinalGatheringNode::CacheLayout layout = FinalGatheringNode::LayoutCache(c.lightmapSize, c.triangles);
        EXPECT_EQ(layout.size, c.size) << c.lightmapSize << " " << c.triangles;
        EXPECT_EQ(layout.block, c.block) << c.lightmapSize << " " << c.triangles;
        EXPECT_EQ(layout.blocksPerRow, c.perRow) << c.lightmapSize << " " << c.triangles;
        // Every block lies inside the atlas.
        EXPECT_LE(layout.block * layout.blocksPerRow, layout.size);
    }
    const std::pair<int32_t, uint32_t> resolutions[] = {{-1, 16}, {16, 16}, {17, 32}, {32, 32}, {64, 64}, {1000, 64}};
    for (const auto& [in, out] : resolutions) EXPECT_EQ(FinalGatheringNode::GatherResolution(in), out) << in;
}

TEST(FinalGatheringLightsTest, LinkedLightsFillTheFirstFourRecordsInOrder)
{
    Tessarine::Scenegraph::LightNode lights[5];
    for (int i = 0; i < 5; ++i) {
        lights[i].m_colourR.SetValue(1.0f);
        lights[i].m_colourG.SetValue(0.5f);
        lights[i].m_colourB.SetValue(0.25f);
        lights[i].m_brightness.SetValue(2.0f + float(i));
        lights[i].m_innerAttenuationDistance.SetValue(i == 0 ? 0.0f : 3.0f);
        lights[i].m_attenuationDistance.SetValue(i == 0 ? -1.0f : 7.0f);
        lights[i].m_worldMatrix.SetIdentity();
        lights[i].m_worldMatrix.m[0][0] = 0.5f;
        lights[i].m_worldMatrix.m[1][1] = 2.0f;
        lights[i].m_worldMatrix.m[2][2] = 3.0f;
        lights[i].m_worldMatrix.m[3][0] = float(i);
        lights[i].m_worldMatrix.m[3][1] = 4.0f;
        lights[i].m_worldMatrix.m[3][2] = -1.0f;
    }
    Tessarine::Scenegraph::BaseNode notALight;
    FinalGatheringNode node;
    node.m_lights.AddLink(&notALight);
    for (auto& light : lights) node.m_lights.AddLink(&light);

    FinalGatheringNode::AreaLightBuffer buffer;
    FinalGatheringNode::FillAreaLights(node.m_lights, buffer);
    ASSERT_EQ(buffer.m_count, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float* r = buffer.m_records[i];
        const float b = 2.0f + float(i);
        const float expected[FinalGatheringNode::kAreaLightFloats] = {
                b, 0.5f * b, 0.25f * b, b, 0, 0, 0, 0, float(i), 4, -1, 1, 0.5f, 2, 3, 0,
                i == 0 ? 0.0001f : 3.0f, i == 0 ? 0.0001f : 7.0f, 1, 0};
        for (uint32_t k = 0; k < FinalGatheringNode::kAreaLightFloats; ++k) EXPECT_FLOAT_EQ(r[k], expected[k]) << k;
    }
}

} // namespace
