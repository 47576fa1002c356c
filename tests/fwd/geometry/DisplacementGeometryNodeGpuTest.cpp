// The slice geometry node on a device: the capacity it borrows, the values
// it sends, and the sliced mesh read back against the bands a CPU
// computes for a unit quad.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/DisplacementGeometryNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderManager.h"
#include "support/LogCapture.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>

using namespace TessTest;
using Tessarine::Fwd::DisplacementGeometryNode;

namespace {

// A unit quad in the x-z plane (y = 0), one polygon of four corners, wound
// so that its face normal is +y.
class SliceTestObject : public Tessarine::Fwd::ObjectNode {
public:
    SliceTestObject()
    {
        namespace OC = Tessarine::Fwd::ObjectCompute;
        const float positions[16] = {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1};
        const uint32_t list[2] = {0, 4}, corners[4] = {0, 1, 2, 3};
        const uint32_t edges[16] = {0, 1, 0, 0, 1, 2, 0, 0, 2, 3, 0, 0, 3, 0, 0, 0};
        m_buffers = {OC::Make(4, 16, positions), OC::Make(1, 8, list), OC::Make(4, 4, corners),
                     OC::Make(4, 16, edges)};
        SetEndTime(100000);
    }
    ~SliceTestObject() override
    {
        for (D3D11::StructuredBuffer* b : m_buffers)
            if (b) b->Release();
    }
    bool FillObjectInstance(Tessarine::Fwd::ObjectInstanceData& r, Tessarine::Fwd::RenderContext&, bool,
                            float) override
    {
        r.m_vertexBuffer = m_buffers[0];
        r.m_polygonListBuffer = m_buffers[1];
        r.m_polygonIndexBuffer = m_buffers[2];
        r.m_wingedEdgeBuffer = m_buffers[3];
        r.m_vertexCount = 4;
        r.m_polygonCount = 1;
        const float bounds[6] = {0, 0, 0, 1, 0, 1};
        std::copy(bounds, bounds + 6, r.m_bounds);
        return true;
    }
    std::array<D3D11::StructuredBuffer*, 4> m_buffers{};
};

struct SliceTriangle {
    std::array<std::array<float, 3>, 3> p;
    std::array<float, 3> normal;
};

class DisplacementGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Made once the device exists: the object's buffers and the node's effects need it.
        m_object = std::make_unique<SliceTestObject>();
        m_node = std::make_unique<DisplacementGeometryNode>();
        m_node->m_objectInput.AddLink(m_object.get());
        m_node->m_visible.SetValue(1.0f);
        m_node->m_sliceScale.SetValue(4.0f);
        m_node->m_sliceThickness.SetValue(0.5f);
    }
    // One generation, read back: the triangles the index counter covers.
    std::vector<SliceTriangle> Generate()
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_node->m_worldMatrix.SetIdentity();
        m_node->Render(m_context.get(), m_manager);
        std::vector<SliceTriangle> out;
        if (!m_node->GetIndexCounter() || !m_node->GetPositions()) return out;
        const std::vector<uint32_t> counter = ReadStructuredBuffer<uint32_t>(m_node->GetIndexCounter());
        const std::vector<uint32_t> indices = ReadStructuredBuffer<uint32_t>(m_node->GetIndices());
        const std::vector<float> positions = ReadStructuredBuffer<float>(m_node->GetPositions());
        const std::vector<float> normals = ReadStructuredBuffer<float>(m_node->GetNormals());
        EXPECT_EQ(counter[0], counter[1] * 3);
        for (uint32_t t = 0; t < counter[1]; ++t) {
            SliceTriangle tri{};
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = indices[t * 3 + k];
                for (int j = 0; j < 3; ++j) tri.p[k][j] = positions[v * 4 + j];
                for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(normals[v * 4 + j], normals[indices[t * 3] * 4 + j]);
            }
            for (int j = 0; j < 3; ++j) tri.normal[j] = normals[indices[t * 3] * 4 + j];
            out.push_back(tri);
        }
        // The post-render job gives the buffers back.
        m_manager->RenderPostRenderOperations(m_context.get());
        m_manager->ResetFrame();
        return out;
    }
    static double Area(const std::vector<SliceTriangle>& triangles)
    {
        double sum = 0.0;
        for (const SliceTriangle& t : triangles) {
            const double a[3] = {t.p[1][0] - t.p[0][0], t.p[1][1] - t.p[0][1], t.p[1][2] - t.p[0][2]};
            const double b[3] = {t.p[2][0] - t.p[0][0], t.p[2][1] - t.p[0][1], t.p[2][2] - t.p[0][2]};
            const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            sum += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        }
        return sum;
    }

    void TearDown() override
    {
        m_node.reset();
        m_object.reset();
        FwdGpuFixture::TearDown();
    }

    std::unique_ptr<SliceTestObject> m_object;
    std::unique_ptr<DisplacementGeometryNode> m_node;
};

TEST(DisplacementGeometryCapacity, PowersOfTwoOfTheEdgesWithRoomAndACap)
{
    struct Case {
        uint32_t edges, vertices;
    } cases[] = {
        {1000, 81920}, {1024, 81920}, {1025, 98304}, {0, 65552}, {1u << 20, DisplacementGeometryNode::kMaxVertices},
        {0xFFFFFFFFu, DisplacementGeometryNode::kMaxVertices},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplacementGeometryNode::CapacityFor(c.edges), c.vertices) << c.edges;

    struct Thickness {
        float in, out;
    } thicknesses[] = {{0.0f, 0.0001f}, {1.0f, 0.9999f}, {0.25f, 0.25f}, {-3.0f, 0.0001f},
                       {std::numeric_limits<float>::quiet_NaN(), 0.0001f}};
    for (const Thickness& t : thicknesses) EXPECT_EQ(DisplacementGeometryNode::ClampThickness(t.in), t.out) << t.in;
}

TEST_F(DisplacementGeometryNodeGpuTest, TheQuadIsCutIntoBandsWithFaceNormals)
{
    const std::vector<SliceTriangle> all = Generate();
    ASSERT_FALSE(all.empty());
    // Four slices of period 0.25 across z, each cut at its middle: every
    // piece lies within one eighth, and together they cover the quad.
    EXPECT_NEAR(Area(all), 1.0, 1e-4);
    for (const SliceTriangle& t : all) {
        const float lo = std::min({t.p[0][2], t.p[1][2], t.p[2][2]});
        const float hi = std::max({t.p[0][2], t.p[1][2], t.p[2][2]});
        EXPECT_EQ(std::floor(lo * 8.0f + 1e-4f), std::floor(hi * 8.0f - 1e-4f)) << lo << " " << hi;
        // Face normals, not positions: +y, unit length.
        EXPECT_NEAR(t.normal[0], 0.0f, 1e-5f);
        EXPECT_NEAR(t.normal[1], 1.0f, 1e-5f);
        EXPECT_NEAR(t.normal[2], 0.0f, 1e-5f);
    }
    // The draw counts come from the GPU; the geometry claims fixed ones.
    EXPECT_EQ(m_node->GetGeometry()->m_vertexCount, DisplacementGeometryNode::kFixedCount);
    EXPECT_EQ(m_node->GetGeometry()->m_primitiveCount, DisplacementGeometryNode::kFixedCount);
}

TEST_F(DisplacementGeometryNodeGpuTest, CutsVisibleDropsTheGapsAndExtrusionMovesTheSlices)
{
    struct Case {
        float cutsVisible, extrude;
        double area;
    } cases[] = {{0.5f, 0.0f, 1.0}, {0.51f, 0.0f, 0.5}, {1.0f, 0.25f, 0.5}, {0.0f, 0.25f, 1.0}};
    for (const Case& c : cases) {
        m_node->m_cutsVisible.SetValue(c.cutsVisible);
        m_node->m_extrudeAmount.SetValue(c.extrude);
        const std::vector<SliceTriangle> triangles = Generate();
        EXPECT_NEAR(Area(triangles), c.area, 1e-4) << c.cutsVisible << " " << c.extrude;
        for (const SliceTriangle& t : triangles) {
            // A solid band (the first half of each quarter) is pushed along
            // +y by the amount (no displacement source: 1); a gap stays.
            const float middle = (t.p[0][2] + t.p[1][2] + t.p[2][2]) / 3.0f * 4.0f;
            const bool solid = middle - std::floor(middle) < 0.5f;
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(t.p[k][1], solid ? c.extrude : 0.0f, 1e-5f);
        }
    }
}

TEST_F(DisplacementGeometryNodeGpuTest, TheLastSliceTransformLinkSetsTheFrame)
{
    // Two links: the first halves the bands, the second doubles them.
    Tessarine::Scenegraph::Node narrow, wide;
    for (auto* n : {&narrow, &wide}) n->SetEndTime(100000);
    narrow.m_worldMatrix.SetScale(0.5f, 0.5f, 0.5f);
    wide.m_worldMatrix.SetScale(2.0f, 2.0f, 2.0f);
    m_node->m_sliceTransformInput.AddLink(&narrow);
    m_node->m_sliceTransformInput.AddLink(&wide);
    m_node->m_cutsVisible.SetValue(1.0f);
    const std::vector<SliceTriangle> triangles = Generate();
    // Period 0.5: solid where frac(2z) < 0.5, half the quad.
    EXPECT_NEAR(Area(triangles), 0.5, 1e-4);
    float widest = 0.0f;
    for (const SliceTriangle& t : triangles)
        widest = std::max(widest, std::max({t.p[0][2], t.p[1][2], t.p[2][2]}) -
                                      std::min({t.p[0][2], t.p[1][2], t.p[2][2]}));
    EXPECT_NEAR(widest, 0.25f, 1e-5f);
}

TEST_F(DisplacementGeometryNodeGpuTest, NothingIsDrawnWithoutAnObjectOrWhenHidden)
{
    DisplacementGeometryNode lone;
    lone.m_visible.SetValue(1.0f);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    lone.Render(m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetEffectElementCount(), 0);
    EXPECT_EQ(lone.GetPositions(), nullptr);

    m_node->m_visible.SetValue(0.01f);
    m_manager->ResetFrame();
    m_node->Render(m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetEffectElementCount(), 0);
    // Generated but not drawn: the buffers stay until the next generation.
    EXPECT_NE(m_node->GetPositions(), nullptr);
    m_node->m_visible.SetValue(1.0f);
    m_manager->ResetFrame();
    m_node->Render(m_context.get(), m_manager);
    ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
    EXPECT_EQ(m_manager->GetEffectElement(0)->m_drawArguments, m_node->GetDrawArguments());
    m_manager->ResetFrame();
}

} // namespace
