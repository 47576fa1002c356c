// What the final-gathering node keeps of its document and its lights: the
// bounce count clamped to 0..16, and the area-light records of the "Lights"
// links (colour x brightness, position, the world matrix's diagonal, the
// attenuation distances raised to 0.0001), at most four, other nodes
// skipped.
#include "fwd/postfx/FinalGatheringNode.h"
#include "scenegraph/lights/LightNode.h"

#include <gtest/gtest.h>

#include <cstdint>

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
