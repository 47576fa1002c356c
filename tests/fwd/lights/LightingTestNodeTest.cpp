// The lighting test's run-time node: its groups per light, the record each
// linked light is found by, and nothing queued without a shader.
#include "fwd/lights/LightingTestNode.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

using namespace Tessarine;

namespace {

TEST(LightingTestNode, GroupsCoverTheLightingTargetInEightByEightBlocks)
{
    // Groups round up, so a partly filled block still gets one: 36 rows are 4.5 blocks and need 5
    // groups, 9 columns need 2, and a single texel needs 1. 1080 divides exactly into 135.
    const struct {
        uint32_t m_w, m_h, m_x, m_y;
    } cases[] = {{1920, 1080, 240, 135}, {64, 36, 8, 5}, {1, 1, 1, 1}, {9, 8, 2, 1}};
    for (const auto& c : cases) {
        uint32_t x = 0, y = 0;
        Fwd::LightingTestNode::ApplyLightGroups(c.m_w, c.m_h, x, y);
        EXPECT_EQ(x, c.m_x) << c.m_w;
        EXPECT_EQ(y, c.m_y) << c.m_h;
    }
}

TEST(LightingTestNode, EachLinkFindsTheFirstRecordOfItsLightOrNone)
{
    Scenegraph::LightNode lit, other, disabled;
    Fwd::RenderContext context;
    Scenegraph::LightRecord record;
    // The record of another light comes first, so a lookup that ignored the light and took the
    // head of the list would fail. The two records of lit differ only in kind, and getting 2 back
    // rather than 3 shows that the earlier one wins.
    record.lightNode = &other;
    context.m_lights.PushBack(record);
    record.lightNode = &lit;
    record.kind = 2;
    context.m_lights.PushBack(record);
    record.kind = 3;
    context.m_lights.PushBack(record);
    const Scenegraph::LightRecord* found = Fwd::LightingTestNode::FindLightRecord(context, &lit);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, 2);
    EXPECT_EQ(Fwd::LightingTestNode::FindLightRecord(context, &disabled), nullptr);
    EXPECT_EQ(Fwd::LightingTestNode::FindLightRecord(context, nullptr), nullptr);

    Fwd::LightingTestNode node;
    EXPECT_EQ(node.GetJob()->GetPriority(), 25000);
    EXPECT_EQ(node.m_lightNodes.GetMaxLinks(), 1000);
    EXPECT_TRUE(node.m_lightNodes.AcceptsType(Scenegraph::LightNode::kTypeId));
    // Without a shader the job runs nothing.
    node.RunLightingTest(&context, nullptr);
    // The call above must return without applying a light, even though the context holds three
    // records.
    EXPECT_EQ(node.m_lastAppliedLights, 0u);
}

} // namespace
