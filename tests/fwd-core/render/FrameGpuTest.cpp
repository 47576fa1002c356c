// A whole frame through the render manager: a cleared background, an unlit
// vertex-coloured triangle and a lit textured quad, with known pixels; the
// same frame twice gives the same pixels, and a mesh whose uber shader lacks
// the pass's technique draws nothing.

#include "FwdTestSupport.h"

#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/Shader.h"
#include "scenegraph/Node.h"


using namespace TessTest;

namespace {

// Draws small scenes through the render manager on a GPU and compares the pixels read back with
// values worked out by hand. SetUp builds the two meshes and their materials; a test then opens a
// frame with BeginFrame, queues elements with AddMeshRenderElement, runs the passes with RunFrame
// and reads the result. DrawFrame wraps that sequence for the standard scene, while the picking
// and multi-view tests spell it out because they change state between the steps. A test that draws
// two frames calls ResetFrame between them.
class FrameGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Triangle in the lower left, red, green and blue corners, facing the camera.
        m_triangle.geometry.m_positions = m_triangle.Make({-0.9f, -0.8f, 1, 1, -0.1f, -0.8f, 1, 1, -0.5f, 0, 1, 1});
        // Each attribute takes four floats a vertex, so three vertices need twelve values; the UVs
        // further down use only the first two of each four.
        m_triangle.geometry.m_colours = m_triangle.Make({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});
        m_triangle.geometry.m_vertexCount = 3;
        // The draw data points at fixture members, so the geometry and the material must stay in
        // place for as long as frames are drawn from them.
        m_triangleData.m_geometry = &m_triangle.geometry;
        m_triangleData.m_material = &m_unlit;

        // Quad on the right, indexed, with normals towards the camera and UVs.
        m_quad.geometry.m_positions =
            m_quad.Make({0.1f, 0.4f, 1, 1, 0.9f, 0.4f, 1, 1, 0.1f, -0.4f, 1, 1, 0.9f, -0.4f, 1, 1});
        m_quad.geometry.m_normals = m_quad.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
        m_quad.geometry.m_uvs = m_quad.Make({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0});
        // The two triangles share the edge between vertices 1 and 2, and both run clockwise on
        // screen, so culling treats the two halves alike.
        m_quad.geometry.m_indices = m_quad.MakeIndices({0, 1, 2, 2, 1, 3});
        m_quad.geometry.m_vertexCount = 4;
        m_quad.geometry.m_indexCount = 6;
        // A channel of 200 under the light of 0.5 comes out as 100, which is far enough from 0,
        // 200 and 255 that a light applied twice or not at all would show.
        m_texture = MakeTexture(2, 2, {200, 0, 0, 255, 0, 200, 0, 255, 0, 0, 200, 255, 200, 200, 200, 255});
        ASSERT_NE(m_texture, nullptr);
        m_lit.m_lit = 1;
        m_lit.m_filter = 0; // point: crisp texels
        m_lit.m_addressU = m_lit.m_addressV = 1;
        m_lit.m_roughness = 1.0f;
        m_lit.m_textures[Fwd::MaterialShadingState::kColourTexture] = m_texture.Get();
        m_quadData.m_geometry = &m_quad.geometry;
        m_quadData.m_material = &m_lit;
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown has returned, so the texture and the vertex
        // buffers are let go by hand before the base fixture takes down its own state.
        m_texture.Reset();
        m_triangle.buffers.clear();
        m_quad.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // One forward frame with a directional light of intensity 0.5 along +z.
    std::vector<Rgba> DrawFrame(Fwd::MeshRenderData* extra = nullptr, const std::vector<int32_t>& passes = {0, 1})
    {
        const float background[4] = {0, 0, 0.25f, 1};
        BeginFrame(passes, background);
        Tessarine::Scenegraph::LightRecord light;
        light.kind = 0;
        light.direction = Tessarine::Core::Vector3(0, 0, 1);
        const float white[4] = {0.5f, 0.5f, 0.5f, 0.5f}; // brightness in the colour, and as alpha
        std::copy(white, white + 4, light.colour);
        m_context->m_lights.PushBack(light);
        m_context->m_currentNode = &m_node;
        // These are EXPECT checks because the fatal ASSERT macros return without a value and do
        // not compile in a function that returns the pixels.
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_triangleData), nullptr);
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_quadData), nullptr);
        if (extra) {
            EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), extra), nullptr);
        }
        RunFrame();
        return ReadPixels();
    }

    TestMesh m_triangle, m_quad;
    Fwd::MeshRenderData m_triangleData, m_quadData;
    Fwd::MaterialShadingState m_unlit, m_lit;
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
    Tessarine::Scenegraph::Node m_node;
};

TEST_F(FrameGpuTest, BackgroundVertexColouredTriangleAndLitTexturedQuad)
{
    const std::vector<Rgba> pixels = DrawFrame();
    // The clear colour's blue of 0.25 is 63.75 of 255, which rounds to 64.
    const Rgba background{0, 0, 64, 255};
    // The quad spans about pixels 35 to 61 across and 19 to 45 down, and its four texels meet near
    // (48, 32). Each quad sample therefore lies well inside one texel, where point filtering
    // leaves no blend with a neighbour.
    struct Case {
        const char* what;
        uint32_t x, y;
        Rgba expected;
        int tolerance;
    } cases[] = {
        {"background top left", 2, 2, background, 1},
        {"background between", 32, 60, background, 1},
        // Pixel centre (16.5, 49.5) is clip (-0.484, -0.547): barycentric weights 0.322 (red),
        // 0.362 (green) and 0.316 (blue) of the corners.
        {"inside the triangle", 16, 49, {82, 92, 81, 255}, 3},
        {"quad top-left texel, half lit", 41, 25, {100, 0, 0, 255}, 3},
        {"quad top-right texel", 54, 25, {0, 100, 0, 255}, 3},
        {"quad bottom-left texel", 41, 38, {0, 0, 100, 255}, 3},
        {"quad bottom-right texel", 54, 38, {100, 100, 100, 255}, 3},
        {"above the quad", 48, 12, background, 1},
    };
    for (const Case& c : cases)
        EXPECT_PRED3(NearBy, Pixel(pixels, c.x, c.y), c.expected, c.tolerance) << c.what << " " << Pixel(pixels, c.x, c.y);
    EXPECT_TRUE(MatchesGolden("golden/fwd-frame", Bytes(pixels), kSize, kSize, {.tolerance = 3}));
    // Near the red corner the triangle is mostly red.
    const Rgba corner = Pixel(pixels, 6, 56);
    // Pixel (6, 56) has a weight of about 0.85 for the red corner and 0.11 for the green one,
    // roughly 217 against 27, so the margin of 100 leaves room for rasteriser differences.
    EXPECT_GT(corner.r, corner.g + 100) << corner;
    EXPECT_EQ(m_manager->GetOpaqueCount(), 2);
    // One triangle of the vertex-coloured mesh and two of the quad.
    EXPECT_EQ(m_manager->m_triangleCount, 3);
}

TEST_F(FrameGpuTest, TheSameFrameTwiceGivesTheSamePixels)
{
    const std::vector<Rgba> first = DrawFrame();
    // Without the reset the second frame would start from the manager state the first one left,
    // and the two would not be the same frame.
    m_manager->ResetFrame();
    const std::vector<Rgba> second = DrawFrame();
    ASSERT_EQ(first.size(), second.size());
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += !NearBy(first[i], second[i], 0);
    EXPECT_EQ(differing, 0u);
}

TEST_F(FrameGpuTest, TheDeferredFrameShadesLikeTheForwardFrame)
{
    const std::vector<Rgba> forward = DrawFrame();
    m_manager->ResetFrame();
    // Pass -5, the G-buffer, takes the place of main pass 0, while pass 1 stays as in the forward
    // frame.
    const std::vector<Rgba> deferred = DrawFrame(nullptr, {-5, 1});
    // This shows that the frame really went through the G-buffer; otherwise two forward frames
    // could match and prove nothing.
    EXPECT_TRUE(m_layer->m_hasGBufferContent);
    ASSERT_EQ(forward.size(), deferred.size());
    size_t differing = 0;
    for (size_t i = 0; i < forward.size(); ++i) differing += !NearBy(forward[i], deferred[i], 3);
    EXPECT_EQ(differing, 0u);
    EXPECT_PRED3(NearBy, Pixel(deferred, 54, 25), (Rgba{0, 100, 0, 255}), 3) << Pixel(deferred, 54, 25);
}

TEST_F(FrameGpuTest, ThePickingPassWritesTheFramesNodeIds)
{
    Tessarine::Scenegraph::Node other;
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, -25, 1}, background);
    m_manager->m_pickingRequested = true;
    m_context->m_currentNode = &m_node;
    // Each element keeps the node that is current when it is added, so the current node has to
    // change between the two calls.
    m_manager->AddMeshRenderElement(m_context.get(), &m_triangleData);
    m_context->m_currentNode = &other;
    m_manager->AddMeshRenderElement(m_context.get(), &m_quadData);
    RunFrame();
    D3D11::RenderTarget* picking = m_layer->m_pickingTarget;
    ASSERT_NE(picking, nullptr);
    Tessarine::Core::Ref<D3D11::Texture> staging(new D3D11::Texture());
    ASSERT_TRUE(staging->CreateStaging(kSize, kSize, Gpu::FORMAT_R32G32_FLOAT));
    // The picking target is copied to a staging texture because the CPU cannot map a render target
    // directly.
    Context()->CopyResource(staging->GetTexture(), picking->GetTexture()->GetTexture());
    void* data = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(staging->LockRead(0, &data, &pitch, true));
    auto idAt = [&](uint32_t x, uint32_t y) {
        // The pitch counts bytes, so the row is found on a byte pointer; a pixel is two floats,
        // hence x * 2. For (16, 49) that is 49 pitches plus 128 bytes, and the first of the two
        // floats is the id.
        return static_cast<const float*>(static_cast<const void*>(static_cast<const uint8_t*>(data) + y * pitch))[x * 2];
    };
    // The ids are copied out before Unlock, after which the mapped pointer is no longer valid.
    const float nothing = idAt(2, 2), triangle = idAt(16, 49), quad = idAt(48, 32);
    staging->Unlock(0);
    EXPECT_EQ(nothing, 0.0f);
    EXPECT_EQ(m_context->GetPickingNode(uint32_t(triangle)), &m_node);
    EXPECT_EQ(m_context->GetPickingNode(uint32_t(quad)), &other);
    EXPECT_NE(triangle, quad);
}

TEST_F(FrameGpuTest, AMeshWhoseUberShaderLacksThePassTechniqueDrawsNothing)
{
    const std::string source = ReadTestData("fwd/shadow-only.fx");
    ASSERT_FALSE(source.empty());
    Tessarine::Core::Ref<Fwd::Shader> uber(new Fwd::Shader(source.c_str(), source.size()));
    TestMesh cover; // over the whole target
    // The two triangles lie at depth 0.5, in front of the scene at depth 1, so if this mesh drew
    // anything it would show at both pixels tested below.
    cover.geometry.m_positions = cover.Make({-1, 1, 0.5f, 1, 1, 1, 0.5f, 1, -1, -1, 0.5f, 1, 1, 1, 0.5f, 1, 1, -1,
                                             0.5f, 1, -1, -1, 0.5f, 1});
    cover.geometry.m_vertexCount = 6;
    Fwd::MeshRenderData data;
    data.m_geometry = &cover.geometry;
    data.m_material = &m_unlit;
    data.m_uberShader = uber.Get();
    const std::vector<Rgba> pixels = DrawFrame(&data);
    EXPECT_PRED3(NearBy, Pixel(pixels, 2, 2), (Rgba{0, 0, 64, 255}), 1);
    EXPECT_PRED3(NearBy, Pixel(pixels, 54, 38), (Rgba{100, 100, 100, 255}), 3);
    // The third element was queued and counted, so the unchanged pixels come from its draw doing
    // nothing and not from its being turned away earlier.
    EXPECT_EQ(m_manager->GetOpaqueCount(), 3);
}

TEST_F(FrameGpuTest, EachViewOfAMultiViewLayerDrawsIntoItsOwnViewport)
{
    // Two views side by side; the second looks through a transform that
    // moves everything half the view to the right.
    const float background[4] = {0, 0, 0.25f, 1};
    BeginFrame({0, 1}, background);
    Fwd::MultiViewState& views = m_layer->m_viewState;
    views.m_viewCount = 2;
    views.m_viewWidth = kSize / 2;
    views.m_viewHeight = kSize;
    for (int i = 0; i < 2; ++i) {
        // Each viewport takes half the width and the full height: the first starts at x 0, the
        // second at kSize / 2.
        views.m_viewports[i] = {float(i * kSize / 2), 0, float(kSize / 2), float(kSize), 0, 1};
        views.m_projections[i] = m_camera->m_projection;
        views.m_eyeIndices[i] = i;
    }
    // Row 3 holds the translation. A shift of 0.5 in clip space, which is 2 wide, moves the
    // triangle by 8 of the view's 32 pixels.
    views.m_viewTransforms[1].m[3][0] = 0.5f;
    // The products are made after the transform has been changed, or the second view would draw
    // with the unmoved one.
    for (int i = 0; i < 2; ++i) views.m_viewProjections[i] = views.m_viewTransforms[i] * views.m_projections[i];
    m_context->m_currentNode = &m_node;
    ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_triangleData), nullptr);
    RunFrame();
    const std::vector<Rgba> pixels = ReadPixels();
    const Rgba back{0, 0, 64, 255};
    // On row 52 the triangle covers about x 3 to 13 in the first view and 43 to 53 in the second.
    // Unmoved, the second would cover 35 to 45, which is why pixel 40 must show background.
    EXPECT_FALSE(NearBy(Pixel(pixels, 8, 52), back, 2)) << "first view";
    EXPECT_FALSE(NearBy(Pixel(pixels, 48, 52), back, 2)) << "second view, moved";
    EXPECT_PRED3(NearBy, Pixel(pixels, 40, 52), back, 2) << "where the second view would be without its transform";
    EXPECT_PRED3(NearBy, Pixel(pixels, 24, 52), back, 2) << "between the views";
}

} // namespace
