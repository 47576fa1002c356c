// The run-time primitive node on a device: when its mesh is rebuilt, what
// the GPU buffers hold, its bounds, and what one frame draws.
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/render/RenderManager.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Fwd::Primitive3DNode;

namespace {

class Primitive3DNodeGpuTest : public FwdGpuFixture {
protected:
    template <class T> std::vector<T> Read(D3D11::StructuredBuffer* b)
    {
        std::vector<T> out(b ? b->GetElementCount() * b->GetElementSize() / sizeof(T) : 0);
        if (!b) return out;
        const void* data = b->LockDebugBuffer();
        if (data) std::memcpy(out.data(), data, out.size() * sizeof(T));
        if (b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
        return out;
    }
    void Update(Primitive3DNode& node) { node.Update(nullptr, m_context.get(), m_manager); }
    // One frame of the node at depth 5 in front of the fixture's
    // orthographic camera; the pixels that are not the background.
    int CoveredPixels(Primitive3DNode& node)
    {
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0, 1}, background);
        Update(node);
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.m[3][2] = 5.0f;
        node.m_previousWorldMatrix = node.m_worldMatrix;
        node.Render(m_context.get(), m_manager);
        RunFrame();
        int covered = 0;
        for (const Rgba& p : ReadPixels()) {
            if (Near(p, Rgba{255, 0, 255, 255})) continue;
            EXPECT_TRUE(Near(p, Rgba{255, 255, 255, 255})) << p;
            ++covered;
        }
        m_manager->ResetFrame();
        return covered;
    }
};

TEST_F(Primitive3DNodeGpuTest, TheMeshIsRebuiltOnlyWhenAShapeFieldChanges)
{
    Primitive3DNode node;
    Update(node);
    // Untouched: a sphere of radius 1, 20 around and 20 rings.
    EXPECT_EQ(node.GetBuildCount(), 1u);
    EXPECT_EQ(node.GetPointCount(), 402u);
    ASSERT_NE(node.GetBuffer(Primitive3DNode::kPoints), nullptr);
    EXPECT_EQ(node.GetBuffer(Primitive3DNode::kPoints)->GetElementCount(), 402u);
    EXPECT_EQ(Read<uint32_t>(node.GetBuffer(Primitive3DNode::kCornerRemap)), node.GetCornerRemap());
    EXPECT_EQ(Read<uint32_t>(node.GetBuffer(Primitive3DNode::kTriangleCount)), (std::vector<uint32_t>{800, 0, 0, 0}));
    EXPECT_EQ(Read<uint32_t>(node.GetBuffer(Primitive3DNode::kPointCount)), (std::vector<uint32_t>{402, 0, 0, 0}));
    const std::vector<uint32_t> colours = Read<uint32_t>(node.GetBuffer(Primitive3DNode::kPointColours));
    EXPECT_EQ(colours, std::vector<uint32_t>(402, 0xFFFFFFFFu));
    // Texture coordinates are float4 records, as the uber shader reads them:
    // (u, v, 0, 0), with u and v inside the unit square.
    D3D11::StructuredBuffer* uvs = node.GetBuffer(Primitive3DNode::kPointUVs);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetElementSize(), 16u);
    EXPECT_EQ(uvs->GetElementCount(), 402u);
    const std::vector<float> uv = Read<float>(uvs);
    ASSERT_EQ(uv.size(), 402u * 4);
    float largestV = 0.0f;
    for (size_t i = 0; i < uv.size(); i += 4) {
        EXPECT_TRUE(uv[i] >= 0.0f && uv[i] <= 1.0f && uv[i + 1] >= 0.0f && uv[i + 1] <= 1.0f) << i / 4;
        EXPECT_EQ(uv[i + 2], 0.0f);
        EXPECT_EQ(uv[i + 3], 0.0f);
        largestV = std::max(largestV, uv[i + 1]);
    }
    EXPECT_FLOAT_EQ(largestV, 1.0f); // the rings reach the far pole
    // The corners' UVs are (u, v) pairs, as the draw by corner reads them.
    EXPECT_EQ(node.GetBuffer(Primitive3DNode::kCornerUVs)->GetElementSize(), 8u);

    // Envelopes never rebuild.
    for (Tessarine::Scenegraph::Envelope* e : {&node.m_visible, &node.m_reveal, &node.m_normalSmoothingAngle}) {
        e->SetValue(0.25f);
        Update(node);
    }
    EXPECT_EQ(node.GetBuildCount(), 1u);

    // A clamped count builds with the clamp but keeps the stored field, so
    // a later change to another value that clamps the same still rebuilds.
    node.m_subdivisionsX = 0;
    Update(node);
    EXPECT_EQ(node.GetBuildCount(), 2u);
    EXPECT_EQ(node.GetPointCount(), 2u * 20 + 2);
    EXPECT_EQ(node.m_subdivisionsX, 0);
    node.m_subdivisionsX = 1;
    Update(node);
    EXPECT_EQ(node.GetBuildCount(), 3u);
    EXPECT_EQ(node.GetPointCount(), 2u * 20 + 2);

    node.m_axis = 7;
    Update(node);
    EXPECT_EQ(node.m_axis, 2);

    // An unknown shape builds nothing and answers the unit box.
    node.m_primitiveType = 9;
    Update(node);
    EXPECT_EQ(node.GetMeshGeometry(), nullptr);
    EXPECT_EQ(node.GetBuffer(Primitive3DNode::kPoints), nullptr);
    float bounds[6];
    node.GetBounds(bounds);
    EXPECT_EQ(std::vector<float>(bounds, bounds + 6), (std::vector<float>{-1, -1, -1, 1, 1, 1}));
    const uint32_t builds = node.GetBuildCount();
    Update(node);
    EXPECT_EQ(node.GetBuildCount(), builds);
}

TEST_F(Primitive3DNodeGpuTest, ShapesTooLargeForMemoryAreRefused)
{
    struct Case {
        int32_t type, x, y;
        bool built;
    } cases[] = {
        {Primitive3DNode::kPlane, 16384, 16384, false},
        {Primitive3DNode::kPlane, 2048, 1366, false}, // just over: 16,785,408 corners
        {Primitive3DNode::kPlane, 256, 256, true},
        {Primitive3DNode::kLineArray, 65536, 1000000, false},
        {Primitive3DNode::kLineArray, 1000, 40, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Primitive3DNode node;
        node.m_primitiveType = c.type;
        node.m_subdivisionsX = c.x, node.m_subdivisionsY = c.y;
        Update(node);
        EXPECT_EQ(node.GetMeshGeometry() != nullptr, c.built) << c.type << " " << c.x << "x" << c.y;
        EXPECT_EQ(log.Contains("corners, more than 16777216; not built."), !c.built);
        float bounds[6];
        node.GetBounds(bounds);
        if (!c.built) {
            EXPECT_EQ(bounds[3], 1.0f);
        }
    }
}

TEST_F(Primitive3DNodeGpuTest, BoxAndLineMeshesCarryTheirBoundsEdgesAndTopology)
{
    Primitive3DNode box;
    box.m_primitiveType = Primitive3DNode::kBox;
    box.m_sizeX = 2, box.m_sizeY = 1, box.m_sizeZ = 3;
    Update(box);
    float bounds[6];
    box.GetBounds(bounds);
    EXPECT_EQ(std::vector<float>(bounds, bounds + 6), (std::vector<float>{-2, -1, -3, 2, 1, 3}));
    EXPECT_EQ(box.GetEdgeCount(), 12u);
    ASSERT_NE(box.GetLineGeometry(), nullptr);
    EXPECT_EQ(box.GetLineGeometry()->m_vertexCount, 8u);
    EXPECT_EQ(box.GetLineGeometry()->m_primitiveCount, 12u);
    EXPECT_EQ(box.GetLineGeometry()->m_topology, Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
    const std::vector<uint32_t> edgeList = Read<uint32_t>(box.GetBuffer(Primitive3DNode::kPointEdgeList));
    ASSERT_EQ(edgeList.size(), 16u);
    for (uint32_t p = 0; p < 8; ++p) EXPECT_EQ(edgeList[2 * p + 1], 3u) << p;
    // Each box corner is used by the corners of several triangles.
    const std::vector<uint32_t> around = Read<uint32_t>(box.GetBuffer(Primitive3DNode::kPointPolygonList));
    uint32_t total = 0;
    for (uint32_t p = 0; p < 8; ++p) total += around[2 * p + 1];
    EXPECT_EQ(total, 36u);

    Primitive3DNode line;
    line.m_primitiveType = Primitive3DNode::kLine;
    line.m_subdivisionsX = 3;
    line.m_subdivisionsY = 0; // thin
    Update(line);
    ASSERT_NE(line.GetMeshGeometry(), nullptr);
    EXPECT_EQ(line.GetMeshGeometry()->m_topology, Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
    EXPECT_EQ(line.GetMeshGeometry()->m_primitiveCount, 3u);
    EXPECT_EQ(line.GetMeshGeometry()->m_vertexCount, 6u);
    EXPECT_EQ(line.GetMeshGeometry()->GetDrawCount(), 6u);
}

TEST_F(Primitive3DNodeGpuTest, AFrameDrawsTheShapeWhereItProjects)
{
    // The fixture's view spans -1..1 over 64 pixels: half-extents of 0.5
    // cover the middle 32 x 32.
    Primitive3DNode plane;
    plane.m_primitiveType = Primitive3DNode::kPlane;
    plane.m_axis = 2;
    plane.m_sizeX = plane.m_sizeY = 0.5f;
    plane.m_subdivisionsX = 3, plane.m_subdivisionsY = 2;
    EXPECT_EQ(CoveredPixels(plane), 32 * 32);

    // A disc of radius 0.5 (16 pixels): pi r^2, short of it by the
    // polygon's flat sides.
    Primitive3DNode sphere;
    sphere.m_radius = 0.5f;
    sphere.m_subdivisionsX = sphere.m_subdivisionsY = 48;
    const int disc = CoveredPixels(sphere);
    EXPECT_NEAR(disc, 3.14159265 * 16 * 16, 0.03 * 3.14159265 * 16 * 16);

    // Hidden: queued but not drawn.
    plane.m_visible.SetValue(0.00005f);
    EXPECT_EQ(CoveredPixels(plane), 0);
    plane.m_visible.SetValue(1.0f);
    plane.m_enabled = 0;
    EXPECT_EQ(CoveredPixels(plane), 0);
}

TEST_F(Primitive3DNodeGpuTest, TheElementTakesSortBiasAlphaModeAndShadowsFromTheMaterial)
{
    using P = Tessarine::TessarineResource::MaterialParameters;
    Tessarine::Fwd::MaterialNode material;
    material.SetEndTime(100000);
    Primitive3DNode node;
    node.m_primitiveType = Primitive3DNode::kBox;
    struct Case {
        bool linked;
        float sortBias;
        int32_t alphaMode, castsShadows;
        bool blended;
    } cases[] = {
        {false, 0.0f, 0, 1, false}, // the own material: opaque, casting shadows
        {true, 3.0f, 2, 0, true},   // alpha blended: transparent
        {true, -1.5f, 1, 1, false}, // alpha to coverage stays opaque
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alphaMode);
        node.m_materialInput.ClearLinks();
        if (c.linked) node.m_materialInput.AddLink(&material);
        material.m_parameters.GetEnvelope(P::kAlphaSortBias).SetValue(c.sortBias);
        material.m_parameters.m_modes[P::kAlphaMode] = c.alphaMode;
        material.m_parameters.m_modes[P::kCastsShadows] = c.castsShadows;
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        Update(node);
        node.Render(m_context.get(), m_manager);
        ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
        const Tessarine::Fwd::EffectRenderElement& e = *m_manager->GetEffectElement(0);
        EXPECT_EQ(e.m_node, &node);
        EXPECT_FLOAT_EQ(e.m_sortPriority, c.sortBias);
        EXPECT_EQ(e.m_alphaMode, c.linked ? c.alphaMode : 0);
        EXPECT_EQ(e.m_blended, c.blended);
        EXPECT_EQ(e.m_castsShadows, c.castsShadows != 0);
        m_manager->ResetFrame();
    }
}

} // namespace

namespace {

TEST_F(Primitive3DNodeGpuTest, TheEditorBoxFitsTheShapeAndFollowsTheNode)
{
    Primitive3DNode node;
    // Without a mesh there is nothing to frame.
    node.DrawInViewport(m_context.get());
    EXPECT_EQ(node.GetBoxDrawer().GetDrawCount(), 0u);

    node.m_primitiveType = Primitive3DNode::kBox;
    node.m_sizeX = 0.5f, node.m_sizeY = 0.25f, node.m_sizeZ = 0.125f;
    Update(node);
    float bounds[6];
    node.GetBounds(bounds);
    Tessarine::Core::Matrix44 world;
    world.SetIdentity();
    world.m[3][0] = 0.25f;
    world.m[3][2] = 5.0f;
    const Tessarine::Core::Matrix44 box = Primitive3DNode::BoxMatrix(bounds, world);
    EXPECT_NEAR(box.m[0][0], 0.5f, 1e-5f);
    EXPECT_NEAR(box.m[1][1], 0.25f, 1e-5f);
    EXPECT_NEAR(box.m[2][2], 0.125f, 1e-5f);
    EXPECT_NEAR(box.m[3][0], 0.25f, 1e-5f);
    EXPECT_NEAR(box.m[3][2], 5.0f, 1e-5f);
    // Off-centre bounds move the box to their centre.
    const float offset[6] = {0, 0, 0, 2, 4, 6};
    const Tessarine::Core::Matrix44 moved = Primitive3DNode::BoxMatrix(offset, world);
    EXPECT_NEAR(moved.m[3][0], 1.25f, 1e-5f);
    EXPECT_NEAR(moved.m[3][1], 2.0f, 1e-5f);
    EXPECT_NEAR(moved.m[3][2], 8.0f, 1e-5f);

    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    m_target->Clear(0, 0, 0, 1);
    D3D11::RenderTarget* output = m_target;
    m_device->PushRenderTargets(&output, 1, nullptr, false);
    node.m_worldMatrix = world;
    node.DrawInViewport(m_context.get());
    m_device->PopRenderTargets();
    EXPECT_EQ(node.GetBoxDrawer().GetDrawCount(), 1u);
    // The box's left and right edges at x = -0.25 and 0.75 of the view.
    const std::vector<Rgba> pixels = ReadPixels();
    size_t lit = 0;
    for (const Rgba& p : pixels) lit += p.r > 0;
    EXPECT_GT(lit, 0u);
    EXPECT_EQ(Pixel(pixels, 4, 32).r, 0) << "outside the box";
    m_manager->ResetFrame();
}

} // namespace
