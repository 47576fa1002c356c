// The text node's recorded instances drawn one by one, with DejaVu Sans:
// RenderInstances over two recorded paths for every pass type (the
// technique each pass takes, or nothing; what the node hands the
// technique; the scene-triangle offset; what the context gets back), the
// default uber shader's own whole-mesh techniques (the lit surface at both
// places, the captured triangles against the node's mesh), and an uber
// shader without them.
#include "FwdTestSupport.h"

#include "TextTestSupport.h"
#include "core/system/Font.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/Shader.h"
#include "fwd/geometry/TextNode.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Core::Matrix44;
using Tessarine::Fwd::TextNode;

namespace {

// The 96-byte captured triangle.
struct CapturedTriangle {
    // Nine position floats (36 bytes), six uv floats (24), two indices (8), three colours (12),
    // three normals (12) and the object index (4) add up to 96. Reordering or resizing a field
    // changes what is read out of the captured bytes, and the size check below can't notice a
    // reorder.
    float v[3][3];
    float uv[3][2];
    uint32_t materialIndex, objectTriangleIndex;
    uint32_t colour[3];
    uint32_t normal[3];
    uint32_t objectIndex;
};
static_assert(sizeof(CapturedTriangle) == 96, "the shared triangle layout");

// Builds one extruded text mesh and records it under two paths. The tests then set a pass type and
// a capture buffer on the context, call RenderInstances once and read back both the target and the
// buffer. The world matrices are kept so that expected positions can be worked out for each path.
class TextInstanceGpuTest : public FwdDirectDrawFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the geometry and the recorded paths below need its
        // context.
        FwdDirectDrawFixture::SetUp();
        ASSERT_TRUE(LoadDejaVuSans(m_font));
        m_node = std::make_unique<TextNode>();
        // About 0.8 wide and 0.4 high, extruded; the write-off limit hides
        // the "H" (letter 0), so only the "g" is drawn.
        m_node->m_sizeScale = 0.018f;
        m_node->m_extrudeAmount.SetValue(0.25f);
        m_node->m_bevelAmount.SetValue(0.125f);
        m_node->SetFont(&m_font, 32, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, u"Hg");
        // The write-on limit of 100 lies far past both letters, so the write-off limit of 1 is the
        // one that hides anything.
        m_node->m_writeOnOffMode = 2;
        m_node->m_writeOnTime.SetValue(100.0f);
        m_node->m_writeOffTime.SetValue(1.0f);
        m_node->m_extrudedColour[0] = 0.5f;
        m_node->m_extrudedColour[1] = 0.25f;
        ASSERT_TRUE(m_node->GenerateTextGeometry(m_context.get()));
        m_triangles = m_node->GetLayout().m_triangleCount;
        // With more than 64 triangles a capture needs at least two groups: 65 triangles give (65 +
        // 63) / 64 = 2. A smaller mesh would leave the step from one group to the next untested.
        ASSERT_GT(m_triangles, 64u) << "several capture groups";

        // Two paths, one unit (32 pixels) apart in x: the left and right
        // halves of the target.
        for (float x : {-1.0f, 0.0f}) {
            Matrix44 world;
            world.SetIdentity();
            world.SetTranslation(x, -0.35f, 1.0f);
            m_worlds.push_back(world);
            // The context stores the world matrix and returns its index. The node keeps that
            // index, and RenderInstances draws once for each one kept.
            m_node->m_pathIndices.PushBack(
                m_context->m_transformPaths.Append(world, m_context->m_nodePath, m_node.get(), 2.0f, 0.04f));
        }
    }
    void TearDown() override
    {
        // The node goes while the base fixture is still up, since its geometry was generated
        // through that fixture's context.
        m_node.reset();
        FwdDirectDrawFixture::TearDown();
    }

    // Pixels other than the background in the left and right halves.
    std::pair<size_t, size_t> Covered()
    {
        // Counts the pixels that match the background exactly and subtracts them from the half's
        // area. This relies on a target cleared to opaque black: whatever an earlier draw left
        // behind counts as covered too.
        const std::vector<Rgba> pixels = ReadPixels();
        const Rgba background{0, 0, 0, 255};
        const size_t half = size_t(kSize / 2) * kSize;
        return {half - CountNear(pixels, background, 0, 0, kSize / 2, kSize, 0),
                half - CountNear(pixels, background, kSize / 2, 0, kSize, kSize, 0)};
    }

    // A capture buffer of the records, zero-filled.
    Ref<D3D11::StructuredBuffer> CaptureBuffer(uint32_t records, uint32_t size)
    {
        Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        // The zeros are the starting contents, so a record that no shader wrote reads back as 0.
        // The tests use this to tell untouched records from captured ones.
        const std::vector<uint8_t> zeros(size_t(records) * size, 0);
        EXPECT_TRUE(buffer->Create(records, size, false, true, zeros.data()));
        return buffer;
    }

    template <class T> std::vector<T> Read(D3D11::StructuredBuffer* b, size_t count)
    {
        // The elements start zeroed and the copy stops at the shorter of the two sizes. A larger
        // buffer gives just its first count elements, a smaller one leaves zeros at the end. T has
        // to be a plain type that can be filled byte by byte.
        std::vector<T> out(count);
        const std::vector<uint8_t> bytes = ReadBuffer(b->GetBuffer());
        std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), count * sizeof(T)));
        return out;
    }

    // Declared before the node, which is given its address, so the font is destroyed after it.
    Tessarine::Core::Font m_font;
    std::unique_ptr<TextNode> m_node;
    // One matrix per recorded path, in the order the paths were appended.
    std::vector<Matrix44> m_worlds;
    // Triangles in one copy of the mesh. Capture buffers are sized by it, and the scene-triangle
    // offset is expected to move by it for each path.
    uint32_t m_triangles = 0;
};

TEST_F(TextInstanceGpuTest, EveryPassTakesItsTechniqueForEachPathAndTheContextIsRestored)
{
    const std::string source = ReadTestData("fwd/whole-mesh-techniques.fx");
    ASSERT_FALSE(source.empty());
    Ref<Fwd::Shader> uber(new Fwd::Shader(source.c_str(), source.size()));
    m_node->SetDrawShader(uber.Get());
    // Each technique is told apart by the red it writes. The values are far enough apart that a
    // wrong choice can't pass the tolerance of 1: 0.25 gives 64, 0.5 gives 128 and 0.75 gives 191.
    const float shadowTag = 0.5f, voxelTag = 0.25f, gBufferTag = 0.75f;
    const struct {
        int32_t pass;
        float tag; // 0: no draw
        bool captures;
    } cases[] = {{0, voxelTag, false}, {1, voxelTag, false},  {3, shadowTag, false}, {-5, gBufferTag, false},
                 {-15, 0, true},       {2, 0, false},          {4, 0, false},         {-7, 0, false},
                 {-12, 0, false},      {-20, 0, false}};
    // The start is not zero, so a path that ignored the offset would write its records in the
    // wrong place and be caught.
    constexpr uint32_t kStart = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        m_target->Clear(0, 0, 0, 1);
        // Records here are 16 bytes, four floats each, unlike the 96-byte triangles of the later
        // tests. The offset counts records, so path p starts at record 7 + p * m_triangles.
        Ref<D3D11::StructuredBuffer> captured = CaptureBuffer(kStart + 2 * m_triangles, 16);
        m_context->m_sceneTriangles = captured.Get();
        m_context->m_sceneTriangleIndexOffset = kStart;
        m_context->m_instancePassType = c.pass;
        // These grow times differ from the node's own limits of 100 and 1, and the world below
        // differs from both paths. A value left behind by the draw therefore shows up in the
        // checks after it.
        m_context->m_drawSettings.m_growTime = 9.0f;
        m_context->m_drawSettings.m_growBackTime = 8.0f;
        m_context->m_world.SetTranslation(3, 4, 5);
        const Matrix44 world = m_context->m_world;
        m_context->m_time = 0.5f;

        m_node->RenderInstances(m_context.get(), m_manager);

        const bool drawn = c.tag > 0 || c.captures;
        // The offset moves for plain draws as well as for captures. With 100 triangles it ends at
        // 7 + 200 = 207, while a pass without a technique leaves it at 7.
        EXPECT_EQ(m_context->m_sceneTriangleIndexOffset, kStart + (drawn ? 2 * m_triangles : 0));
        EXPECT_EQ(m_context->m_drawSettings.m_growTime, 9.0f);
        EXPECT_EQ(m_context->m_drawSettings.m_growBackTime, 8.0f);
        EXPECT_EQ(m_context->m_objectDeformContext.m_objectPositionBuffer, nullptr);
        EXPECT_EQ(m_context->m_objectDeformContext.m_indexBuffer, nullptr);
        EXPECT_EQ(m_context->m_world.m[3][0], world.m[3][0]);
        EXPECT_EQ(m_context->m_time, 0.5f);
        EXPECT_EQ(m_manager->GetOpaqueCount() + m_manager->GetEffectElementCount(), 0) << "drawn now, not queued";

        // Draws: the same mesh at both places, in the technique's colour,
        // with the write-on (100) and write-off (1) limits as grow times.
        const auto [left, right] = Covered();
        if (c.tag > 0) {
            EXPECT_GT(left, 40u);
            EXPECT_NEAR(double(left), double(right), 2.0) << "the same mesh a whole number of pixels over";
            // Rounding 0.5 * 255 = 127.5 gives 128, where the target may hold 127. The count below
            // allows a difference of 1 for this.
            const Rgba expected{uint8_t(std::lround(c.tag * 255)), 255, 64, 255};
            const std::vector<Rgba> pixels = ReadPixels();
            // The count over the whole target equals the covered pixels, so no covered pixel has
            // another colour.
            EXPECT_EQ(CountNear(pixels, expected, 0, 0, kSize, kSize, 1), left + right);
        } else {
            EXPECT_EQ(left + right, 0u);
        }

        // The capture: one set of records per path, at the offset it had.
        const std::vector<uint32_t> corners = Read<uint32_t>(m_node->GetBuffer(TextNode::kCorners), 6);
        const std::vector<float> records = Read<float>(captured.Get(), 4 * size_t(kStart + 2 * m_triangles));
        for (uint32_t path = 0; path < 2; ++path) {
            SCOPED_TRACE(path);
            const float* r = &records[4 * size_t(kStart + path * m_triangles)];
            // Without a capture the first word stays 0. With one it holds the triangle count,
            // which is above 64.
            if (!c.captures) {
                EXPECT_EQ(r[0], 0.0f);
                continue;
            }
            // Sixteen words fill the path's first four records: counts, mode and extrusion; bevel,
            // both limits and the echoed corner; the extruded colour; and the translation row of
            // the path's world matrix.
            const float expected[] = {float(m_triangles), float(3 * m_triangles), 1.0f, 0.25f, // mode 2 goes as 1
                                      0.125f, 100.0f, 1.0f, float(corners[5]),
                                      0.5f, 0.25f, 1.0f, 1.0f,
                                      m_worlds[path].m[3][0], -0.35f, 1.0f, 1.0f};
            for (size_t i = 0; i < std::size(expected); ++i) EXPECT_FLOAT_EQ(r[i], expected[i]) << "word " << i;
            // One record per group of 64 triangles.
            const uint32_t groups = (m_triangles + 63) / 64;
            // The group records follow those four. The loop goes one past the last group, whose
            // record must still be 0: 130 triangles make three groups, so records 4 to 6 hold 1
            // and record 7 holds 0.
            for (uint32_t g = 0; g <= groups; ++g)
                EXPECT_EQ(r[4 * (4 + g)], g < groups ? 1.0f : 0.0f) << "group " << g;
        }
    }
    m_context->m_sceneTriangles = nullptr;
}

// No draw shader is set on the node here, so it falls back to the default one. The coverage checks
// come before the capture, which replaces the camera matrices for the rest of the test.
TEST_F(TextInstanceGpuTest, TheDefaultUberShaderDrawsAndCapturesTheWholeMesh)
{
    // Shaded: the surface at both places.
    m_context->m_instancePassType = 0;
    m_node->RenderInstances(m_context.get(), m_manager);
    const auto [left, right] = Covered();
    EXPECT_GT(left, 40u);
    EXPECT_NEAR(double(left), double(right), 2.0);

    // The G-buffer technique writes the same coverage.
    m_target->Clear(0, 0, 0, 1);
    m_context->m_instancePassType = -5;
    m_node->RenderInstances(m_context.get(), m_manager);
    EXPECT_EQ(Covered(), std::make_pair(left, right));

    // Captured: with view and projection identity the triangles come out
    // in world space, each path's after the other's; the record past them
    // stays untouched.
    m_context->m_view.SetIdentity();
    m_context->m_projection.SetIdentity();
    // Brings the matrices derived from view and projection up to date after both were replaced.
    m_context->UpdateViewMatrices();
    // One record more than two meshes need, as a guard behind the last triangle.
    Ref<D3D11::StructuredBuffer> captured = CaptureBuffer(2 * m_triangles + 1, sizeof(CapturedTriangle));
    m_context->m_sceneTriangles = captured.Get();
    m_context->m_sceneTriangleIndexOffset = 0;
    m_context->m_instancePassType = -15;
    m_node->RenderInstances(m_context.get(), m_manager);
    EXPECT_EQ(m_context->m_sceneTriangleIndexOffset, 2 * m_triangles);

    const uint32_t vertices = m_node->GetLayout().m_vertexCount;
    const std::vector<float> positions = Read<float>(m_node->GetBuffer(TextNode::kPositions), 4 * size_t(vertices));
    const std::vector<uint32_t> corners = Read<uint32_t>(m_node->GetBuffer(TextNode::kCorners), 3 * size_t(m_triangles));
    const std::vector<CapturedTriangle> triangles = Read<CapturedTriangle>(captured.Get(), 2 * m_triangles + 1);
    for (uint32_t path = 0; path < 2; ++path)
        for (uint32_t t = 0; t < m_triangles; ++t) {
            const CapturedTriangle& r = triangles[path * m_triangles + t];
            // The triangle index starts again at 0 for the second path, so record m_triangles + t
            // holds t. The assertion stops at the first mismatch, since the corner checks would
            // then compare different triangles.
            ASSERT_EQ(r.objectTriangleIndex, t) << path;
            for (uint32_t k = 0; k < 3; ++k) {
                const float* p = &positions[4 * size_t(corners[3 * t + k])];
                // The path matrices are pure translations, so adding row 3 is the whole transform.
                // On path 0 a corner at (0.2, 0.1, 0) is expected at (-0.8, -0.25, 1).
                for (uint32_t j = 0; j < 3; ++j)
                    ASSERT_NEAR(r.v[k][j], p[j] + m_worlds[path].m[3][j], 1e-5f)
                        << "path " << path << " triangle " << t << " corner " << k;
                EXPECT_EQ(r.colour[k], 0xFFFFFFFFu);
            }
        }
    EXPECT_EQ(triangles[2 * m_triangles].objectTriangleIndex, 0u);
    EXPECT_EQ(triangles[2 * m_triangles].v[0][0], 0.0f) << "nothing past the mesh";

    // A capture buffer with room for one and a half meshes takes what fits.
    Ref<D3D11::StructuredBuffer> short_ = CaptureBuffer(m_triangles + m_triangles / 2, sizeof(CapturedTriangle));
    m_context->m_sceneTriangles = short_.Get();
    m_context->m_sceneTriangleIndexOffset = 0;
    m_node->RenderInstances(m_context.get(), m_manager);
    // The offset moves by both whole meshes even though the second did not fit.
    EXPECT_EQ(m_context->m_sceneTriangleIndexOffset, 2 * m_triangles);
    const std::vector<CapturedTriangle> kept = Read<CapturedTriangle>(short_.Get(), m_triangles + m_triangles / 2);
    // With 101 triangles the buffer has 101 + 50 = 151 records. The second path fills the last 50,
    // so the final record holds triangle 49.
    EXPECT_EQ(kept.back().objectTriangleIndex, m_triangles / 2 - 1);
    m_context->m_sceneTriangles = nullptr;
}

TEST_F(TextInstanceGpuTest, NothingIsDrawnWithoutTheTechniqueAMeshOrACaptureBuffer)
{
    const std::string source = ReadTestData("fwd/shadow-only.fx");
    ASSERT_FALSE(source.empty());
    Ref<Fwd::Shader> shadowOnly(new Fwd::Shader(source.c_str(), source.size()));
    const struct {
        const char* what;
        int32_t pass;
        bool shadowOnlyShader, noCaptureBuffer, disabled, noMesh;
    } cases[] = {
        {"an uber shader without the techniques", 0, true, false, false, false},
        {"nor the capture", -15, true, false, false, false},
        {"nowhere to capture to", -15, false, true, false, false},
        {"a disabled node", 0, false, false, true, false},
        {"the mesh given back with the frame", 0, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_target->Clear(0, 0, 0, 1);
        // A null shader puts the node back on the default uber shader, so one case's shader does
        // not carry over to the next.
        m_node->SetDrawShader(c.shadowOnlyShader ? shadowOnly.Get() : nullptr);
        m_node->m_enabled = !c.disabled;
        if (c.noMesh) m_node->ReleaseGeometryBuffers();
        // Created in every case, even when the context is given null, so the read-back below has a
        // buffer to look at.
        Ref<D3D11::StructuredBuffer> captured = CaptureBuffer(2 * m_triangles, sizeof(CapturedTriangle));
        m_context->m_sceneTriangles = c.noCaptureBuffer ? nullptr : captured.Get();
        m_context->m_sceneTriangleIndexOffset = 3;
        m_context->m_instancePassType = c.pass;
        m_node->RenderInstances(m_context.get(), m_manager);
        EXPECT_EQ(m_context->m_sceneTriangleIndexOffset, 3u);
        const auto [left, right] = Covered();
        EXPECT_EQ(left + right, 0u);
        EXPECT_EQ(Read<CapturedTriangle>(captured.Get(), 4)[3].objectTriangleIndex, 0u);
        EXPECT_EQ(m_context->m_objectDeformContext.m_objectPositionBuffer, nullptr);
        if (c.noMesh) {
            // Gives the node its mesh again after the case that released it.
            ASSERT_TRUE(m_node->GenerateTextGeometry(m_context.get()));
        }
    }
    m_context->m_sceneTriangles = nullptr;
}

TEST_F(TextInstanceGpuTest, ABlockLeftFilledIsRecordedAndGivenBack)
{
    // Has to exist before the render call, so that the messages are caught.
    LogCapture log(true);
    // Any buffer that is not null would do to make the block look filled. This one belongs to the
    // node, so it stays alive during the draw.
    D3D11::StructuredBuffer* left = m_node->GetBuffer(TextNode::kVertexNormals);
    m_context->m_objectDeformContext.m_objectPositionBuffer = left;
    m_context->m_instancePassType = 0;
    m_node->RenderInstances(m_context.get(), m_manager);
    // One message for each of the two paths. The condition is compared as text, so rewording that
    // check in the node means changing this string as well.
    EXPECT_EQ(std::count_if(log.Records().begin(), log.Records().end(),
                            [](const LogRecord& r) {
                                return r.level == 2 && r.file == "TextNode" &&
                                       r.condition == "renderContext->m_objectDeformContext.m_objectPositionBuffer == 0";
                            }),
              2);
    // Drawn all the same, and the block is as it was.
    const auto [l, r] = Covered();
    EXPECT_GT(l, 40u);
    EXPECT_NEAR(double(l), double(r), 2.0);
    EXPECT_EQ(m_context->m_objectDeformContext.m_objectPositionBuffer, left);
    // Takes the node's buffer out of the context before TearDown destroys the node.
    m_context->m_objectDeformContext.Reset();
}

} // namespace
