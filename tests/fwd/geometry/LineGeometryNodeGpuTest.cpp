// The line node on a device: the vertices it writes for every source and
// destination pair (source-major, cut into segments) against a CPU model,
// the normals of lines along each axis and of a zero-length line, the
// buffers kept while the counts stay and released without lines, the
// element it queues and the pixels of a drawn line, and a deformer child
// moving borrowed copies while the node's own buffers stay as written.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/TransformDeformerNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/LineGeometryNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/RenderManager.h"

#include <cmath>
#include <memory>

using namespace TessTest;
using Tessarine::Fwd::LineGeometryNode;

namespace {

// The tests drive one line node by hand: they place plain scene nodes through their world
// matrices, link them as line ends, and let the node rebuild its buffers. Geometry tests call
// UpdateLineGeometry directly and read the buffers back from the device. Drawing tests go through
// DrawFrame, which opens a frame and queues the node's element, then inspect that element, and
// only then call RunFrame and read pixels. The links, subdivisions and material persist on the
// shared node within a test, so later steps build on earlier ones.
void LnPlace(Tessarine::Scenegraph::Node& node, float x, float y, float z)
{
    node.m_worldMatrix.SetIdentity();
    node.m_worldMatrix.m[3][0] = x;
    node.m_worldMatrix.m[3][1] = y;
    node.m_worldMatrix.m[3][2] = z;
}

class LineGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    // The nodes go before the base fixture tears down, while what it set up for them still exists.
    void TearDown() override
    {
        m_nodes.reset();
        FwdGpuFixture::TearDown();
    }
    // Queues the node but does not draw it: the caller must follow with RunFrame, which leaves
    // room to inspect the queued element first. The matrix is set after Update so that Render sees
    // identity whatever Update left there, and the previous matrix is made equal so the node shows
    // no motion between frames.
    void DrawFrame()
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        Lines().Update(nullptr, m_context.get(), m_manager);
        Lines().m_worldMatrix.SetIdentity();
        Lines().m_previousWorldMatrix = Lines().m_worldMatrix;
        Lines().Render(m_context.get(), m_manager);
    }

    // Member order matters: members are destroyed in reverse, so the line node, which links to the
    // ends, goes before them.
    struct Nodes {
        Tessarine::Scenegraph::Node ends[5];
        LineGeometryNode lines;
    };
    std::unique_ptr<Nodes> m_nodes = std::make_unique<Nodes>();
    LineGeometryNode& Lines() { return m_nodes->lines; }
    Tessarine::Scenegraph::Node& End(int i) { return m_nodes->ends[i]; }
};

// The same node and links serve each case, so the buffers must both shrink and grow as the segment
// count changes.
TEST_F(LineGeometryNodeGpuTest, EveryPairIsCutIntoSegmentsSourceMajor)
{
    // Two sources, three destinations.
    const float where[5][3] = {{0, 0, 0}, {1, 2, 3}, {4, 0, 0}, {0, -2, 1}, {-1, 1, 5}};
    for (int i = 0; i < 5; ++i) LnPlace(End(i), where[i][0], where[i][1], where[i][2]);
    for (int i = 0; i < 2; ++i) Lines().m_lineSourceNodes.AddLink(&End(i));
    for (int i = 2; i < 5; ++i) Lines().m_lineDestinationNodes.AddLink(&End(i));

    // Subdivisions below one count as one segment, so 0 and -5 still give whole lines.
    struct Case {
        int32_t subdivisions;
        uint32_t segments;
    } cases[] = {{4, 4}, {1, 1}, {0, 1}, {-5, 1}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subdivisions);
        Lines().m_subdivisions = c.subdivisions;
        ASSERT_TRUE(Lines().UpdateLineGeometry());
        // Six pairs, two vertices per segment: 4 segments give 48 vertices, 192 position floats
        // and 96 UV floats.
        const uint32_t vertices = 6 * c.segments * 2;
        ASSERT_NE(Lines().GetGeometry(), nullptr);
        EXPECT_EQ(Lines().GetGeometry()->m_vertexCount, vertices);
        // The primitive count is the number of pairs and does not grow with the segments.
        EXPECT_EQ(Lines().GetGeometry()->m_primitiveCount, 6u);
        EXPECT_EQ(Lines().GetGeometry()->m_topology, Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
        const std::vector<float> p = ReadBack<float>(Lines().GetPositionBuffer());
        const std::vector<float> uv = ReadBack<float>(Lines().GetUVBuffer());
        ASSERT_EQ(p.size(), size_t(vertices) * 4);
        ASSERT_EQ(uv.size(), size_t(vertices) * 2);
        // v runs on through all the loops, so it checks the order as well as the values. With 4
        // segments each line takes 8 vertices, and the second source's first line starts at vertex
        // 24.
        uint32_t v = 0;
        for (int s = 0; s < 2; ++s)
            for (int d = 2; d < 5; ++d)
                for (uint32_t k = 0; k < c.segments; ++k)
                    for (uint32_t e = 0; e < 2; ++e, ++v) {
                        // e picks the start or end of segment k. With 4 segments, k = 1 gives t =
                        // 0.25 and 0.5, and k = 2 starts again at 0.5: inner points are stored
                        // twice because a line list shares no vertices.
                        const float t = float(k + e) / float(c.segments);
                        for (int a = 0; a < 3; ++a)
                            EXPECT_NEAR(p[4 * v + a], where[s][a] + (where[d][a] - where[s][a]) * t, 1e-5f)
                                << "vertex " << v << " axis " << a;
                        // Positions take four floats, and the fourth is 0 rather than 1.
                        EXPECT_EQ(p[4 * v + 3], 0.0f);
                        EXPECT_EQ(uv[2 * v], 0.0f);
                        EXPECT_EQ(uv[2 * v + 1], 0.0f);
                    }
    }
}

TEST_F(LineGeometryNodeGpuTest, NormalsAreTheDirectionRotatedAndZeroForAPoint)
{
    // The unit direction (x, y, z) becomes the normal (z, x, y). The diagonal (3, 4, 0) has length
    // 5, so its direction (0.6, 0.8, 0) gives (0, 0.6, 0.8). A zero-length line has no direction
    // to normalise and must give zeros.
    struct Case {
        const char* name;
        float to[3];
        float normal[4];
    } cases[] = {
        {"+X", {2, 0, 0}, {0, 1, 0, 0}},
        {"+Y", {0, 3, 0}, {0, 0, 1, 0}},
        {"+Z", {0, 0, 0.5f}, {1, 0, 0, 0}},
        {"-X", {-1, 0, 0}, {0, -1, 0, 0}},
        {"zero length", {0, 0, 0}, {0, 0, 0, 0}},
        {"diagonal", {3, 4, 0}, {0, 0.6f, 0.8f, 0}},
    };
    LnPlace(End(0), 0, 0, 0);
    Lines().m_lineSourceNodes.AddLink(&End(0));
    Lines().m_lineDestinationNodes.AddLink(&End(1));
    Lines().m_subdivisions = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LnPlace(End(1), c.to[0], c.to[1], c.to[2]);
        ASSERT_TRUE(Lines().UpdateLineGeometry());
        const std::vector<float> n = ReadBack<float>(Lines().GetNormalBuffer());
        // One line of two segments has 4 vertices of 4 floats, and all of them carry the same
        // normal.
        ASSERT_EQ(n.size(), 16u);
        for (size_t i = 0; i < n.size(); ++i) EXPECT_NEAR(n[i], c.normal[i % 4], 1e-6f) << i;
        // Dividing a zero-length direction by its length would give NaN here.
        for (float value : n) EXPECT_FALSE(std::isnan(value));
    }
}

TEST_F(LineGeometryNodeGpuTest, BuffersStayWhileTheCountsStayAndGoWithoutLines)
{
    for (int i = 0; i < 3; ++i) LnPlace(End(i), float(i), 0, 0);
    Lines().m_lineSourceNodes.AddLink(&End(0));
    Lines().m_lineDestinationNodes.AddLink(&End(1));
    Lines().m_subdivisions = 0;
    ASSERT_TRUE(Lines().UpdateLineGeometry());
    const void* first = Lines().GetPositionBuffer();
    // Moving a node rewrites the same buffer ("Subdivisions" 0 is one
    // segment, not a change each frame).
    LnPlace(End(1), 0, 5, 0);
    ASSERT_TRUE(Lines().UpdateLineGeometry());
    EXPECT_EQ(Lines().GetPositionBuffer(), first);
    // Float 5 is the y of the second vertex (4 * 1 + 1), the end that was just moved to y = 5.
    EXPECT_FLOAT_EQ(ReadBack<float>(Lines().GetPositionBuffer())[5], 5.0f);

    // Another destination: new buffers for two lines.
    Lines().m_lineDestinationNodes.AddLink(&End(2));
    ASSERT_TRUE(Lines().UpdateLineGeometry());
    EXPECT_EQ(Lines().GetBuiltLineCount(), 2u);
    EXPECT_EQ(Lines().GetGeometry()->m_vertexCount, 4u);

    // Without destinations nothing is kept and nothing is queued.
    Lines().m_lineDestinationNodes.ClearLinks();
    // The release is checked through the frame path here, not by calling UpdateLineGeometry.
    DrawFrame();
    EXPECT_EQ(Lines().GetGeometry(), nullptr);
    EXPECT_EQ(Lines().GetPositionBuffer(), nullptr);
    EXPECT_EQ(Lines().GetNormalBuffer(), nullptr);
    EXPECT_EQ(Lines().GetUVBuffer(), nullptr);
    EXPECT_EQ(m_manager->GetEffectElementCount(), 0);
    // Ends the frame that DrawFrame opened, with nothing queued by the node.
    RunFrame();
}

TEST_F(LineGeometryNodeGpuTest, ALineIsDrawnInTheLineColourWithTheChosenTechnique)
{
    // Across the frame at y = 0.25 (row 24 of 64), in front of the camera.
    LnPlace(End(0), -0.75f, 0.25f, 1.0f);
    LnPlace(End(1), 0.75f, 0.25f, 1.0f);
    Lines().m_lineSourceNodes.AddLink(&End(0));
    Lines().m_lineDestinationNodes.AddLink(&End(1));
    Lines().m_subdivisions = 3;
    const float red[4] = {1, 0, 0, 1};
    std::copy(red, red + 4, Lines().m_lineMaterial.m_colour);
    // The third case shares its technique with the first and differs only in visibility: the
    // element is still queued, but no pixel may be lit.
    struct Case {
        int32_t expanded;
        float visible;
        const char* technique;
        bool drawn;
    } cases[] = {
        {0, 1.0f, "LinesDefault", true},
        {1, 1.0f, "LinesExpandedDefault", true},
        {0, 0.0f, "LinesDefault", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique + std::string(c.drawn ? "" : " hidden"));
        Lines().m_lineMaterial.m_expanded = c.expanded;
        // 5 hundredths of a 64-pixel frame is about 3 pixels, so the expanded line stays well
        // above row 34, where the black area is checked.
        Lines().m_lineMaterial.m_thickWidth.SetDefault(5.0f); // hundredths of the frame
        Lines().m_lineMaterial.m_thickWidth.Evaluate(0.0f);
        Lines().m_visible.SetDefault(c.visible);
        Lines().m_visible.Evaluate(0.0f);
        DrawFrame();
        // One element per pass also shows that earlier frames' elements do not pile up in the
        // queue.
        ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
        const Tessarine::Fwd::EffectRenderElement* element = m_manager->GetEffectElement(0);
        EXPECT_EQ(element->m_techniqueName, c.technique);
        EXPECT_TRUE(element->m_blended);
        EXPECT_EQ(element->m_node, &Lines());
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        size_t lit = 0;
        // The ends fall at columns 8 and 56, so columns 12 to 51 lie well inside the line. A line
        // one pixel thick lights about 40 pixels in these three rows; the threshold of 38 allows
        // for two misses.
        for (uint32_t x = 12; x < 52; ++x)
            for (uint32_t y = 23; y <= 25; ++y) lit += Pixel(pixels, x, y).r > 200 && Pixel(pixels, x, y).g < 50;
        if (c.drawn)
            EXPECT_GE(lit, 38u) << "the line's row";
        else
            EXPECT_EQ(lit, 0u);
        EXPECT_EQ(CountNear(pixels, Rgba{0, 0, 0, 255}, 0, 34, kSize, kSize), size_t(kSize) * (kSize - 34))
            << "below the line";
        EXPECT_EQ(CountNear(pixels, Rgba{0, 0, 0, 255}, 0, 0, 8, kSize), size_t(8) * kSize) << "beyond its ends";
    }
}

TEST_F(LineGeometryNodeGpuTest, ADeformerChildMovesBorrowedCopies)
{
    LnPlace(End(0), -0.5f, 0.0f, 1.0f);
    LnPlace(End(1), 0.5f, 0.5f, 1.0f);
    Lines().m_lineSourceNodes.AddLink(&End(0));
    Lines().m_lineDestinationNodes.AddLink(&End(1));
    Lines().m_subdivisions = 4;
    // The test keeps ownership and gives the node a raw pointer, so the child must be removed
    // before this goes out of scope.
    auto plain = std::make_unique<Tessarine::Fwd::TransformDeformerNode>();
    plain->SetEndTime(100000);
    plain->m_amount.SetDefault(1.0f);
    plain->m_effector[0].SetDefault(0.25f); // position x
    for (int k = 6; k < 9; ++k) plain->m_effector[size_t(k)].SetDefault(1.0f);
    Lines().AddChild(plain.get());

    // The second frame catches a deformer that works on its own earlier output: the shift would
    // then be 0.5 instead of 0.25.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        DrawFrame();
        ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
        const Tessarine::Fwd::EffectRenderElement* element = m_manager->GetEffectElement(0);
        const Tessarine::Fwd::BaseGeometry* drawn = element->m_geometry;
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(drawn->m_positions, nullptr);
        EXPECT_NE(drawn->m_positions, Lines().GetPositionBuffer()) << "a borrowed copy";
        EXPECT_EQ(element->m_geometryState.m_deformed, 1);
        // Both buffers are read before RunFrame, while the borrowed copy still belongs to this
        // element.
        const std::vector<float> rest = ReadBack<float>(Lines().GetPositionBuffer());
        const std::vector<float> moved = ReadBack<float>(drawn->m_positions);
        ASSERT_EQ(moved.size(), rest.size());
        // One line of 4 segments: 8 vertices of 4 floats.
        ASSERT_EQ(rest.size(), 32u);
        for (size_t i = 0; i < rest.size(); i += 4) {
            EXPECT_NEAR(moved[i], rest[i] + 0.25f, 1e-4f) << i / 4;
            EXPECT_NEAR(moved[i + 1], rest[i + 1], 1e-4f) << i / 4;
            EXPECT_NEAR(moved[i + 2], rest[i + 2], 1e-4f) << i / 4;
        }
        EXPECT_NEAR(rest[0], -0.5f, 1e-6f) << "the node's own buffer stays as written";
        RunFrame();
    }
    // After the frames the copies went back; the node keeps none but the
    // previous frame's positions (when motion blur asks for them).
    ASSERT_NE(Lines().GetDeformState().GetCleanupJob(), nullptr);
    EXPECT_EQ(Lines().GetDeformState().GetCleanupJob()->GetPendingCount(), 0u);

    // Switched off, the deformer leaves the node's own buffers drawn.
    plain->m_enabled = 0;
    DrawFrame();
    ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
    EXPECT_EQ(m_manager->GetEffectElement(0)->m_geometry->m_positions, Lines().GetPositionBuffer());
    RunFrame();
    // The line node outlives this local child, since it is destroyed only in TearDown.
    Lines().RemoveChild(plain.get());
}

} // namespace

namespace {

// The box is drawn directly into the bound target instead of being queued, so the test pushes the
// target itself and pops it at the end. The first call runs before any geometry is built; the
// second needs UpdateLineGeometry after the links are added.
TEST_F(LineGeometryNodeGpuTest, TheEditorBoxIsDrawnOnlyWithLines)
{
    LnPlace(End(0), 0, 0, 1);
    LnPlace(End(1), 0.5f, 0, 1);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    D3D11::RenderTarget* output = m_target;
    m_device->PushRenderTargets(&output, 1, nullptr, false);
    // Without links there is no geometry and no box.
    Lines().m_worldMatrix.SetIdentity();
    Lines().DrawInViewport(m_context.get());
    EXPECT_EQ(Lines().GetBoxDrawer().GetDrawCount(), 0u);
    Lines().m_lineSourceNodes.AddLink(&End(0));
    Lines().m_lineDestinationNodes.AddLink(&End(1));
    ASSERT_TRUE(Lines().UpdateLineGeometry());
    Lines().DrawInViewport(m_context.get());
    EXPECT_EQ(Lines().GetBoxDrawer().GetDrawCount(), 1u);
    m_device->PopRenderTargets();
}

} // namespace
