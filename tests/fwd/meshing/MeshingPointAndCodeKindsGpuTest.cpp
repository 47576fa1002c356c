// Voronoi, editable, texture-map and displacement nodes through the
// generated distance function: the Voronoi point grid (made once on the
// GPU from the shared random volume) against a CPU evaluation of the same
// walls, the particle form without particles, sharing of the random volume;
// the author's code with its parameters, broken code that leaves the
// compiler's message and the failed effect without a retry each frame; a
// texture map that only colours, and without a texture adds nothing; a
// displacement node skipped with its children.
#include "MeshingKindsTestSupport.h"

#include "support/LogCapture.h"

#include "d3d11/Texture.h"
#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwd/particles/ParticleGPUNode.h"

#include <cmath>

using namespace TessTest;
namespace MR = TessTest::MeshingReference;

namespace {

// The Voronoi point-grid walls as the generated code finds them, over the
// point volume the generator pass writes (8-bit texels of the shared table).
float VoronoiGridDistance(const MeshingPoint& p)
{
    struct Cell {
        float point[3];
        bool solid;
    };
    auto cellAt = [](const float offset[3]) {
        uint32_t index[3];
        for (int i = 0; i < 3; ++i) index[i] = uint32_t(int32_t(offset[i]) & 255);
        const uint32_t word = Fwd::NoiseTextures::Hash(index[0] + 256 * (index[1] + 256 * index[2]));
        Cell cell;
        for (int i = 0; i < 3; ++i) {
            const float value = 0.1f + 0.8f * float((word >> (8 * i)) & 0xFF) / 255.0f;
            cell.point[i] = (offset[i] + std::round(value * 255.0f) / 255.0f) * 0.125f;
        }
        cell.solid = ((word >> 24) & 0xFF) >= 128;
        return cell;
    };
    float base[3], nearest[3] = {}, nearestPoint[3] = {}, closest = 1e3f;
    bool solid = false;
    for (int i = 0; i < 3; ++i) base[i] = std::floor(p[size_t(i)] / 0.125f);
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                const float offset[3] = {base[0] + x, base[1] + y, base[2] + z};
                const Cell cell = cellAt(offset);
                float d2 = 0.0f;
                for (int i = 0; i < 3; ++i) d2 += (p[size_t(i)] - cell.point[i]) * (p[size_t(i)] - cell.point[i]);
                if (std::sqrt(d2) < closest) {
                    closest = std::sqrt(d2);
                    std::copy(offset, offset + 3, nearest);
                    std::copy(cell.point, cell.point + 3, nearestPoint);
                    solid = cell.solid;
                }
            }
    float dist = solid ? 1e3f : -1e3f;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                if (x == 0 && y == 0 && z == 0) continue;
                const float offset[3] = {nearest[0] + x, nearest[1] + y, nearest[2] + z};
                const Cell cell = cellAt(offset);
                if (cell.solid == solid) continue;
                float dir[3], length = 0.0f, plane = 0.0f;
                for (int i = 0; i < 3; ++i) {
                    dir[i] = cell.point[i] - nearestPoint[i];
                    length += dir[i] * dir[i];
                }
                length = std::sqrt(length);
                for (int i = 0; i < 3; ++i)
                    plane += (p[size_t(i)] - (cell.point[i] + nearestPoint[i]) * 0.5f) * dir[i] / length;
                dist = solid ? std::min(dist, -plane) : std::max(dist, plane);
            }
    return dist;
}

class MeshingPointAndCodeKindsGpuTest : public MeshingKindsFixture {};

TEST_F(MeshingPointAndCodeKindsGpuTest, VoronoiWallsOfThePointGridAndTheParticleFormWithoutParticles)
{
    const std::vector<MeshingPoint> points = SpreadPoints(64, 0.9f);
    Fwd::MeshingRootNode root;
    auto first = std::make_unique<Fwd::MeshingVoronoiNode>();
    AlwaysInRange(*first);
    const float colour[4] = {0.3f, 0.6f, 0.9f, 1.0f};
    std::copy(colour, colour + 4, first->m_materialColour);
    root.AddChild(first.get());
    // Without points or particles the node is left out of the code.
    std::vector<MeshingSample> samples = Evaluate(root, {{0, 0, 0}});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].distance, 1000000.0f);
    EXPECT_TRUE(root.GetGenerator().GetRecords().empty());

    first->PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
    ASSERT_NE(first->m_pointVolume, nullptr);
    ASSERT_NE(first->GetRandomVolume(), nullptr);
    D3D11::VolumeTexture* points0 = first->m_pointVolume;
    first->PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
    EXPECT_EQ(first->m_pointVolume, points0); // made once
    samples = Evaluate(root, points);
    ASSERT_EQ(samples.size(), points.size());
    int walls = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const float expected = VoronoiGridDistance(points[i]);
        EXPECT_NEAR(samples[i].distance, expected, 1e-4f) << i;
        walls += std::fabs(expected) < 1e3f;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(samples[i].colour[size_t(k)], colour[k], 1e-6f) << i;
    }
    EXPECT_GT(walls, int(points.size()) / 2);

    // A second node shares the random volume; the first one's going leaves
    // the second working.
    Fwd::MeshingRootNode secondRoot;
    Fwd::MeshingVoronoiNode second;
    AlwaysInRange(second);
    secondRoot.AddChild(&second);
    second.PrepareGridResources(m_context.get(), Tessarine::Core::Matrix44(), 0, 0, 0, 0, 1);
    EXPECT_EQ(second.GetRandomVolume(), first->GetRandomVolume());
    root.ClearChildren();
    first.reset();
    samples = Evaluate(secondRoot, {points[0], points[1]});
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_NEAR(samples[1].distance, VoronoiGridDistance(points[1]), 1e-4f);

    // Linked to a particle system, the node takes the particle form even with
    // its points; without particles the distance stays 1000.
    Fwd::ParticleGPUNode particles;
    second.m_particleNodeInput.AddLink(&particles);
    samples = Evaluate(secondRoot, {points[0]});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(secondRoot.GetGenerator().GetRecords()[0].option1, 1);
    EXPECT_EQ(samples[0].distance, 1000.0f);
}

TEST_F(MeshingPointAndCodeKindsGpuTest, EditableCodeRunsAndBrokenCodeFailsOnceWithTheCompilerMessage)
{
    Fwd::MeshingRootNode root;
    Fwd::MeshingEditableNode editable;
    AlwaysInRange(editable);
    editable.m_code = "\t\tsdfValue = min(sdfValue, length(localPos) - param0 * param1);\n";
    editable.m_param0.SetValue(0.5f);
    editable.m_param1.SetValue(1.5f);
    editable.m_worldMatrix.SetTranslation(0.25f, 0.0f, 0.0f);
    root.AddChild(&editable);
    const std::vector<MeshingPoint> points = SpreadPoints(16, 1.0f);
    std::vector<MeshingSample> samples = Evaluate(root, points);
    ASSERT_EQ(samples.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const MeshingPoint& p = points[i];
        const float x = p[0] - 0.25f;
        EXPECT_NEAR(samples[i].distance, std::sqrt(x * x + p[1] * p[1] + p[2] * p[2]) - 0.75f, 1e-5f) << i;
    }
    // Out of its time range the code is switched off, without a compile.
    const uint32_t compiles = root.GetGenerator().GetCompileCount();
    editable.m_endTime = editable.m_startTime + 1;
    samples = Evaluate(root, {points[0]});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].distance, 1000000.0f);
    EXPECT_EQ(root.GetGenerator().GetCompileCount(), compiles);
    AlwaysInRange(editable);

    // Broken code: one compile, the message in the log, the failed effect
    // current, and no retry on later frames.
    LogCapture log;
    editable.m_code = "\t\tsdfValue = ;\n";
    EXPECT_FALSE(CompileTree(root));
    EXPECT_EQ(root.GetGenerator().GetCompileCount(), compiles + 1);
    ASSERT_NE(root.GetGenerator().GetShader(), nullptr);
    EXPECT_EQ(root.GetGenerator().GetShader()->GetTechnique("Evaluate"), nullptr);
    bool reported = false;
    for (const LogRecord& record : log.Records()) reported |= record.message.find("Shader.") != std::string::npos;
    EXPECT_TRUE(reported);
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(root.GetGenerator().NeedsRecompile(m_template, &root));
    EXPECT_FALSE(CompileTree(root));
    EXPECT_EQ(root.GetGenerator().GetCompileCount(), compiles + 1);

    // Mended code compiles again.
    editable.m_code = "\t\tsdfValue = length(localPos) - param0;\n";
    samples = Evaluate(root, {{0.25f, 0.0f, 0.0f}});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_NEAR(samples[0].distance, -0.5f, 1e-6f);
    EXPECT_EQ(root.GetGenerator().GetCompileCount(), compiles + 2);
}

TEST_F(MeshingPointAndCodeKindsGpuTest, TextureMapOnlyColoursAndDisplacementIsSkippedWithItsChildren)
{
    const uint32_t texel = 51u | 102u << 8 | 153u << 16 | 255u << 24; // (0.2, 0.4, 0.6, 1)
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, &texel, 4, Gpu::FORMAT_R8G8B8A8_UNORM,
                                false, Gpu::FORMAT_UNKNOWN));
    Fwd::MeshingRootNode root;
    Fwd::MeshingPrimitiveNode sphere;
    Fwd::MeshingDisplacementNode displacement;
    Fwd::MeshingPrimitiveNode hidden;
    Fwd::MeshingTextureMapNode textureMap;
    for (Tessarine::Scenegraph::BaseNode* node : {static_cast<Tessarine::Scenegraph::BaseNode*>(&sphere),
                                                  static_cast<Tessarine::Scenegraph::BaseNode*>(&hidden),
                                                  static_cast<Tessarine::Scenegraph::BaseNode*>(&textureMap)})
        AlwaysInRange(*node);
    sphere.m_primitiveType = hidden.m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
    sphere.m_sphereRadius.SetValue(1.0f);
    hidden.m_sphereRadius.SetValue(3.0f);
    hidden.m_csgMode = Fwd::kCsgUnion;
    displacement.AddChild(&hidden);
    textureMap.m_colourTexture = texture;
    textureMap.m_blendWeight.SetValue(1.0f);
    textureMap.m_falloffRadius.SetValue(10.0f);
    textureMap.m_falloffPower.SetValue(1.0f);
    const float tint[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    std::copy(tint, tint + 4, textureMap.m_materialColour);
    root.AddChild(&sphere);
    root.AddChild(&displacement);
    root.AddChild(&textureMap);
    const std::vector<MeshingPoint> points = SpreadPoints(16, 2.0f);
    std::vector<MeshingSample> samples = Evaluate(root, points);
    ASSERT_EQ(samples.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const MeshingPoint& p = points[i];
        // The sphere alone: the displacement and its child add nothing.
        EXPECT_NEAR(samples[i].distance, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1.0f, 1e-5f) << i;
        // Well inside the falloff box the weight is 1: the tinted texture is
        // added to white.
        EXPECT_NEAR(samples[i].colour[0], 1.2f, 2e-3f) << i;
        EXPECT_NEAR(samples[i].colour[1], 1.2f, 2e-3f) << i;
        EXPECT_NEAR(samples[i].colour[2], 1.6f, 2e-3f) << i;
        EXPECT_NEAR(samples[i].colour[3], 2.0f, 2e-3f) << i;
    }
    // Without a texture nothing is added (and nothing of the last frame's
    // binding is read).
    textureMap.m_colourTexture = nullptr;
    samples = Evaluate(root, points);
    ASSERT_EQ(samples.size(), points.size());
    for (const MeshingSample& s : samples)
        for (float c : s.colour) EXPECT_EQ(c, 1.0f);
}

} // namespace
