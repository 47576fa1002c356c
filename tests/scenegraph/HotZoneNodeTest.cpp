// Hot zones: the inside test of each shape (strict, so a point on a face is
// outside), the first zone in link order winning, scaled zones, the node's
// own transform as the zone, no test points, and singular zones.
#include "SceneGraphTestSupport.h"

#include "scenegraph/devices/HotZoneNode.h"

#include <iterator>

namespace HotZoneNodeTests {

using namespace SgTest;

Core::Matrix44 Placed(float scale, float x, float y, float z)
{
    Core::Matrix44 s, t;
    s.SetScale(scale, scale, scale);
    t.SetTranslation(x, y, z);
    return s * t;
}

TEST(HotZoneNodeTest, InsideTable)
{
    const Core::Matrix44 unit;
    const struct {
        int32_t shape;
        Core::Matrix44 zone;
        Core::Vector3 point;
        bool inside;
    } cases[] = {
        {HotZoneNode::kBox3D, unit, {0.5f, 0.5f, 0.5f}, true},
        {HotZoneNode::kBox3D, unit, {1.0f, 0.0f, 0.0f}, false}, // on a face
        {HotZoneNode::kBox3D, unit, {0.0f, 0.0f, 1.5f}, false},
        {HotZoneNode::kBox2D, unit, {0.0f, 0.0f, 9.0f}, true},  // z ignored
        {HotZoneNode::kSphere, unit, {0.7f, 0.7f, 0.0f}, true},
        {HotZoneNode::kSphere, unit, {0.8f, 0.8f, 0.0f}, false}, // in the box, not the sphere
        {HotZoneNode::kCircle, unit, {0.7f, 0.7f, 5.0f}, true},
        {HotZoneNode::kBox3D, Placed(2, 0, 0, 0), {1.9f, 0.0f, 0.0f}, true}, // scaled by 2
        {HotZoneNode::kBox3D, Placed(2, 0, 0, 0), {2.1f, 0.0f, 0.0f}, false},
        {HotZoneNode::kBox3D, Placed(1, 5, 0, 0), {5.5f, 0.0f, 0.0f}, true},
        {HotZoneNode::kBox3D, Placed(0, 0, 0, 0), {0.0f, 0.0f, 0.0f}, false}, // singular
        {7, unit, {0.0f, 0.0f, 0.0f}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(HotZoneNode::IsInside(cases[i].shape, cases[i].zone, cases[i].point), cases[i].inside) << "case " << i;
}

TEST(HotZoneNodeTest, FirstZoneWinsAndNoPointsMeansNoHit)
{
    HotZoneNode node;
    EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    EXPECT_STREQ(envelopes[0]->GetName(), "Current Hit Zone");
    EXPECT_STREQ(envelopes[1]->GetName(), "Any Zone Hit");
    NodeInputList inputs;
    node.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Test Points");
    EXPECT_STREQ(inputs[1]->GetName(), "Zones");

    Node far, big, small, point;
    far.m_worldMatrix = Placed(1, 10, 0, 0);
    big.m_worldMatrix = Placed(3, 0, 0, 0);
    small.m_worldMatrix = Placed(1, 0, 0, 0);
    point.m_worldMatrix = Placed(1, 0.5f, 0, 0);
    node.m_zones.AddLink(&far);
    node.m_zones.AddLink(&big);
    node.m_zones.AddLink(&small);

    node.HitTest(); // zones but no test points
    EXPECT_EQ(node.m_anyZoneHit.GetValue(), 0.0f);
    node.m_testPoints.AddLink(&point);
    node.HitTest();
    EXPECT_EQ(node.m_currentHitZone.GetValue(), 2.0f);
    EXPECT_EQ(node.m_currentHitZone.GetDefaultValue(), 2.0f);
    EXPECT_EQ(node.m_anyZoneHit.GetValue(), 1.0f);
    float value = 0;
    EXPECT_TRUE(node.GetValueOutput(value));
    EXPECT_EQ(value, 1.0f);

    point.m_worldMatrix = Placed(1, 20, 0, 0);
    node.HitTest();
    EXPECT_EQ(node.m_currentHitZone.GetValue(), 0.0f);
    EXPECT_EQ(node.m_anyZoneHit.GetValue(), 0.0f);

    // Without zones the node's own transform is the zone.
    HotZoneNode own;
    own.m_shape = HotZoneNode::kSphere;
    own.m_worldMatrix = Placed(2, 20, 0, 0);
    own.m_testPoints.AddLink(&point);
    own.HitTest();
    EXPECT_EQ(own.m_currentHitZone.GetValue(), 1.0f);
    EXPECT_EQ(own.m_anyZoneHit.GetValue(), 1.0f);
}

} // namespace HotZoneNodeTests
