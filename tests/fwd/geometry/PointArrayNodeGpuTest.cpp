// The transform array's points: from a GPU source, its first 64 points read
// back through the two-slot ring (one update late by default, at once with
// low latency), dead points left out; from linked plain nodes, their world
// positions, rotations and scales, written into a transform buffer of
// records padded to a multiple the CPU works out.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/rigs/PointArrayNode.h"

#include <algorithm>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::PointArrayNode;
namespace Scenegraph = Tessarine::Scenegraph;

namespace {

// An object node whose points are the test's buffer.
class PointArrayTestObject : public Tessarine::Fwd::ObjectNode {
public:
    bool FillObjectInstance(Tessarine::Fwd::ObjectInstanceData& record, Tessarine::Fwd::RenderContext&, bool,
                            float) override
    {
        record.m_vertexBuffer = m_points.Get();
        return m_points.Get() != nullptr;
    }
    Ref<D3D11::StructuredBuffer> m_points;
};

class PointArrayNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
    }
    // Points (k, 2k, -k, w) with w = -1 at the dead ones.
    void MakePoints(PointArrayTestObject& object, uint32_t count, const std::vector<uint32_t>& dead)
    {
        std::vector<float> data;
        for (uint32_t k = 0; k < count; ++k) {
            const bool isDead = std::find(dead.begin(), dead.end(), k) != dead.end();
            data.insert(data.end(), {float(k), 2.0f * float(k), -float(k), isDead ? -1.0f : 1.0f});
        }
        object.m_points.Reset(Tessarine::Fwd::ObjectCompute::Make(count, 16, data.data()));
    }
    // The x of every point in order.
    static std::vector<float> Xs(const PointArrayNode& node)
    {
        std::vector<float> xs;
        for (int32_t i = 0; i < node.m_points.GetCount(); ++i) xs.push_back(node.m_points[i].values[0]);
        return xs;
    }
    static std::vector<float> Range(uint32_t count, const std::vector<uint32_t>& skip)
    {
        std::vector<float> xs;
        for (uint32_t k = 0; k < count; ++k)
            if (std::find(skip.begin(), skip.end(), k) == skip.end()) xs.push_back(float(k));
        return xs;
    }
};

TEST_F(PointArrayNodeGpuTest, GpuPointsAreReadBackOneUpdateLateUnlessLowLatency)
{
    struct Case {
        const char* m_name;
        int32_t m_lowLatency;
        uint32_t m_count;
        std::vector<uint32_t> m_dead;
        std::vector<size_t> m_pointsPerUpdate; // points after each of three updates
    };
    const Case cases[] = {
        {"ring: nothing on the first update", 0, 70, {5}, {0, 63, 63}},
        {"low latency: at once", 1, 70, {5}, {63, 63, 63}},
        {"a short source gives its own points only", 1, 3, {}, {3, 3, 3}},
        {"dead particles give no point", 1, 10, {0, 9, 4}, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        PointArrayTestObject object;
        MakePoints(object, c.m_count, c.m_dead);
        PointArrayNode node;
        node.m_lowLatency = c.m_lowLatency;
        node.m_pointSources.AddLink(&object);
        for (size_t update = 0; update < c.m_pointsPerUpdate.size(); ++update) {
            node.UpdatePoints(m_context.get());
            ASSERT_EQ(size_t(node.m_points.GetCount()), c.m_pointsPerUpdate[update]) << c.m_name << " " << update;
            // GPU consumers see this update's records at once.
            ASSERT_NE(node.GetCurrentTransforms(), nullptr) << c.m_name;
            EXPECT_EQ(node.GetCurrentTransforms()->GetElementSize(), 48u);
            EXPECT_EQ(node.GetCurrentTransforms()->GetElementCount(), 64u);
        }
        EXPECT_EQ(Xs(node), Range(std::min(c.m_count, 64u), c.m_dead)) << c.m_name;
        if (node.m_points.GetCount() > 1) {
            const float* p = node.m_points[1].values;
            const float expected[9] = {p[0], 2.0f * p[0], -p[0], 0, 0, 0, 1, 1, 1};
            EXPECT_EQ(std::vector<float>(p, p + 9), std::vector<float>(expected, expected + 9)) << c.m_name;
        }
        EXPECT_EQ(node.m_updateCount, 3u);
        // The source switched off: the node-transform path takes the link.
        object.m_enabled = false;
        node.UpdatePoints(m_context.get());
        EXPECT_EQ(node.m_points.GetCount(), 1) << c.m_name;
        node.m_pointSources.RemoveLink(&object);
    }
}

TEST_F(PointArrayNodeGpuTest, LinkedNodesGiveTheirTransformsAndAPaddedBuffer)
{
    Scenegraph::Node nodes[3];
    for (int k = 0; k < 3; ++k) {
        nodes[k].m_worldMatrix.SetIdentity();
        nodes[k].m_worldMatrix.m[3][0] = float(k + 1);
        nodes[k].m_worldMatrix.m[3][1] = -float(k);
        nodes[k].m_worldMatrix.m[3][2] = 0.5f;
        // Pitch, heading, bank as the node keeps them.
        nodes[k].m_rotationValues[0] = 10.0f * k;
        nodes[k].m_rotationValues[1] = 20.0f * k;
        nodes[k].m_rotationValues[2] = 30.0f * k;
        nodes[k].m_scaleValues[0] = 2.0f;
        nodes[k].m_scaleValues[2] = 3.0f;
    }
    PointArrayNode array;
    for (Scenegraph::Node& n : nodes) array.m_pointSources.AddLink(&n);
    array.UpdatePoints(m_context.get());
    ASSERT_EQ(array.m_points.GetCount(), 3);
    const float* second = array.m_points[1].values;
    // Position, then heading, pitch, bank, then scale.
    EXPECT_EQ(std::vector<float>(second, second + 9), (std::vector<float>{2, -1, 0.5f, 20, 10, 30, 2, 1, 3}));

    // Three points and 16 padding records.
    ASSERT_NE(array.GetTransformBuffer(), nullptr);
    EXPECT_EQ(array.GetCurrentTransforms(), array.GetTransformBuffer());
    const std::vector<float> records = ReadStructuredBuffer<float>(array.GetTransformBuffer());
    ASSERT_EQ(records.size(), 19u * 12);
    for (uint32_t e = 0; e < 19; ++e) {
        const float* r = records.data() + e * 12;
        EXPECT_EQ(r[9], e < 3 ? 1.0f : 0.0f) << e;
        if (e >= 3) { EXPECT_EQ(std::vector<float>(r, r + 9), (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 1, 1})) << e; }
    }
    EXPECT_EQ(records[12 + 0], 2.0f);

    struct Size {
        uint32_t m_points, m_elements;
    };
    for (const Size& s : {Size{3, 19}, Size{16, 16}, Size{32, 48}, Size{1, 17}, Size{17, 17}})
        EXPECT_EQ(PointArrayNode::TransformBufferElements(s.m_points), s.m_elements) << s.m_points;

    // Without links nothing at all; disabled, nothing either.
    PointArrayNode empty;
    empty.UpdatePoints(m_context.get());
    EXPECT_EQ(empty.m_points.GetCount(), 0);
    EXPECT_EQ(empty.GetCurrentTransforms(), nullptr);
    array.m_enabled = false;
    array.UpdatePoints(m_context.get());
    EXPECT_EQ(array.m_points.GetCount(), 0);
    EXPECT_EQ(array.GetCurrentTransforms(), nullptr);
}

} // namespace
