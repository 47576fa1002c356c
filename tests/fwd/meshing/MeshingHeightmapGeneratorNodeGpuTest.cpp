// The height-map generator root: grid sizes as used and the mip chain
// (a table); the heights of a 64 x 64 window over a sphere field against
// the CPU field, and a focus moving by 8
// texels along x or along y with regeneration off: the shifted maps equal
// those of a full regeneration at the new place, only the uncovered band
// is sampled, and a move within one step samples nothing. Seen from above
// in a frame with a G-buffer pass, the shadow job's baked shadows of the
// pit under a low sun against a CPU march over the same field (the pit's
// far wall, under the sunlit rim, is shadowed; the outer slope facing the
// sun is not), and the shading job's hard contour lines against the CPU
// heights; with "Visible" below 0.1 both jobs still run.
#include "MeshingTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/lights/LightRecord.h"
#include "fwd/meshing/MeshingHeightmapGeneratorNode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TessTest;

namespace {

using Heightmap = Fwd::MeshingHeightmapGeneratorNode;

TEST(MeshingHeightmapGeneratorSettings, GridSizesAndMipLevels)
{
    const std::pair<uint32_t, uint32_t> sizes[] = {{0, 16}, {15, 16}, {128, 128}, {8192, 8192}, {100000, 8192}};
    for (const auto& [size, used] : sizes) EXPECT_EQ(Heightmap::ClampGridSize(size), used) << size;
    const std::pair<uint32_t, uint32_t> levels[] = {{64, 1}, {128, 1}, {256, 2}, {4096, 6}};
    for (const auto& [width, count] : levels) EXPECT_EQ(Heightmap::MipLevels(width), count) << width;
    const std::pair<int32_t, int32_t> steps[] = {{0, 0}, {7, 0}, {8, 8}, {37, 32}, {-9, -8}};
    for (const auto& [texel, step] : steps) EXPECT_EQ(Heightmap::RoundToStep(texel), step) << texel;
}

constexpr uint32_t kHmSize = 64;
constexpr float kHmRadius = 0.5f;

class MeshingHeightmapGeneratorGpuTest : public FwdGpuFixture {
protected:
    std::unique_ptr<Heightmap> MakeNode(uint8_t alwaysRegenerate)
    {
        auto node = std::make_unique<Heightmap>();
        node->m_gridWidth = node->m_gridHeight = kHmSize;
        node->m_alwaysRegenerate = alwaysRegenerate;
        Scenegraph::EnvelopeList envelopes;
        node->GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        // Heights, tessellation and shading at unit scale, which the expected fields below are worked out for.
        node->m_heightmapScale.SetValue(1.0f);
        node->m_tessellationDistanceScale.SetValue(1.0f);
        node->m_shaderLodDistance.SetValue(1.0f);
        auto sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        sphere->SetEndTime(100000);
        sphere->m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        sphere->m_csgMode = 1;
        Scenegraph::EnvelopeList own;
        sphere->GetEnvelopes(own);
        for (uint32_t i = 0; i < own.GetCount(); ++i) own[i]->SetValue(own[i]->GetDefaultValue());
        sphere->m_sphereRadius.SetValue(kHmRadius);
        node->AddChild(sphere.get());
        node->m_focusMover.AddLink(&m_focus);
        m_spheres.push_back(std::move(sphere));
        EXPECT_NE(node->PrepareGeneratedShader(false, true), nullptr);
        return node;
    }
    void MoveFocus(float x, float z)
    {
        m_focus.m_worldMatrix.m[3][0] = x;
        m_focus.m_worldMatrix.m[3][2] = z;
    }
    // (red, green) of every texel of a level of the height map.
    std::vector<std::array<float, 4>> Heights(Heightmap& node, uint32_t level = 0)
    {
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), node.GetHeightMap()->GetTexture(), level),
                               2);
    }
    void TearDown() override
    {
        m_spheres.clear();
        FwdGpuFixture::TearDown();
    }

    Scenegraph::BaseNode m_focus;
    std::vector<std::unique_ptr<Fwd::MeshingPrimitiveNode>> m_spheres;
};

// The field at texel (i, j) of a window whose centre is the focus texel.
float HmCpuHeight(int32_t i, int32_t j, int32_t focusX, int32_t focusY)
{
    const float cx = (float(focusX) / kHmSize * 2 - 1), cz = (float(focusY) / kHmSize * 2 - 1);
    const float x = (float(i) + 0.5f) / kHmSize * 2 - 1 + cx, z = (float(j) + 0.5f) / kHmSize * 2 - 1 + cz;
    return std::sqrt(x * x + z * z) - kHmRadius;
}

TEST_F(MeshingHeightmapGeneratorGpuTest, HeightsAreTheFieldAtTheWindowPoints)
{
    auto node = MakeNode(1);
    node->GenerateMaps(m_context.get());
    ASSERT_NE(node->GetHeightMap(), nullptr);
    EXPECT_EQ(node->GetFocusX(), 32);
    EXPECT_EQ(node->GetFocusY(), 32);
    const auto heights = Heights(*node);
    ASSERT_EQ(heights.size(), size_t(kHmSize) * kHmSize);
    int wrong = 0;
    for (int32_t j = 0; j < int32_t(kHmSize); ++j)
        for (int32_t i = 0; i < int32_t(kHmSize); ++i) {
            const float expected = HmCpuHeight(i, j, 32, 32);
            const auto& texel = heights[size_t(j) * kHmSize + size_t(i)];
            if (std::fabs(texel[0] - expected) > 2e-3f || std::fabs(texel[1] - expected) > 2e-3f) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MeshingHeightmapGeneratorGpuTest, AFocusMoveOfEightTexelsEqualsAFullRegeneration)
{
    const float texel = 2.0f / kHmSize; // world units of a texel at scale 1
    struct Case {
        const char* name;
        float x, z;
    } cases[] = {{"8 texels along x", 8 * texel, 0}, {"8 texels along y", 0, 8 * texel},
                 {"back 16 along x", -16 * texel, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveFocus(0, 0);
        auto shifted = MakeNode(0);
        shifted->GenerateMaps(m_context.get());
        ASSERT_NE(shifted->GetHeightMap(), nullptr);
        EXPECT_EQ(shifted->GetLastSampledTexels(), uint64_t(kHmSize) * kHmSize);
        // Within one step: nothing moves, nothing is sampled.
        MoveFocus(3 * texel, 3 * texel);
        shifted->GenerateMaps(m_context.get());
        EXPECT_EQ(shifted->GetLastSampledTexels(), 0u);

        MoveFocus(c.x + 0.25f * texel, c.z + 0.25f * texel);
        shifted->GenerateMaps(m_context.get());
        const uint64_t moved = uint64_t(std::fabs((c.x + c.z) / texel) + 0.5f);
        EXPECT_EQ(shifted->GetLastSampledTexels(), (moved + 32) * kHmSize);
        auto full = MakeNode(1);
        full->GenerateMaps(m_context.get());
        EXPECT_EQ(full->GetFocusX(), shifted->GetFocusX());
        EXPECT_EQ(full->GetFocusY(), shifted->GetFocusY());
        const auto a = Heights(*shifted), b = Heights(*full);
        ASSERT_EQ(a.size(), b.size());
        int wrong = 0;
        for (size_t k = 0; k < a.size(); ++k)
            if (std::fabs(a[k][0] - b[k][0]) > 1e-3f || std::fabs(a[k][1] - b[k][1]) > 1e-3f) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

// The layer seen from straight above: view x = world x, view y = world z,
// view z = 5 - world y, so pixel (px, py) shows the window point
// ((px + 0.5) / 32 - 1, 1 - (py + 0.5) / 32); a sun low over +x.
class MeshingHeightmapScreenJobsGpuTest : public MeshingHeightmapGeneratorGpuTest {
protected:
    static constexpr float kToLight[3] = {0.970143f, 0.242536f, 0.0f}; // normalize(1, 0.25, 0)

    void SetUp() override
    {
        MeshingHeightmapGeneratorGpuTest::SetUp();
        Tessarine::Core::Matrix44 view;
        view.m[1][1] = 0.0f;
        view.m[1][2] = -1.0f;
        view.m[2][1] = 1.0f;
        view.m[2][2] = 0.0f;
        view.m[3][2] = 5.0f;
        m_camera->m_view = view;
    }
    void TerrainFrame(Heightmap& node)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_time = 1.0f;
        Scenegraph::LightRecord light;
        for (int k = 0; k < 3; ++k) light.transform.m[2][k] = -kToLight[k];
        light.direction = Tessarine::Core::Vector3(-kToLight[0], -kToLight[1], -kToLight[2]);
        m_context->m_lights.PushBack(light);
        node.Render(m_context.get(), m_manager);
        RunFrame();
    }
    // The first channel of every texel of a layer target, 0..1.
    std::vector<float> Channel0(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        std::vector<float> out;
        if (target->GetFormat() == Tessarine::Platform::Gpu::FORMAT_R16G16B16A16_FLOAT) {
            for (const auto& texel : HalfFloatTexels(bytes, 4)) out.push_back(texel[0]);
        } else {
            for (size_t i = 0; i + 3 < bytes.size(); i += 4) out.push_back(bytes[i] / 255.0f);
        }
        return out;
    }
    static void WindowPoint(uint32_t px, uint32_t py, float& x, float& z)
    {
        x = (px + 0.5f) / 32.0f - 1.0f;
        z = 1.0f - (py + 0.5f) / 32.0f;
    }
};

float HmCpuField(float x, float z) { return std::sqrt(x * x + z * z) - kHmRadius; }

// The soft march of the shadow job over the exact field (a 64-texel map
// has one mip level, so every step reads the heights themselves).
float HmCpuShadow(float x, float z)
{
    const float toLight[3] = {0.970143f / 2.0f, 0.242536f, 0.0f};
    const float length = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1]);
    const float dir[3] = {toLight[0] / length, toLight[1] / length, 0.0f};
    const float u0 = x * 0.5f + 0.5f, v0 = z * 0.5f + 0.5f, h0 = HmCpuField(x, z);
    float distance = 0.0f, sum = 0.0f;
    for (int k = 0; k < 60; ++k) {
        distance += (1.0f / kHmSize) * (1.0f + std::exp2(k / 12.0f)) * 2.0f;
        const float u = u0 + dir[0] * distance, h = h0 + dir[1] * distance, v = v0 + dir[2] * distance;
        if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) break;
        const float terrain = HmCpuField(u * 2.0f - 1.0f, v * 2.0f - 1.0f);
        sum += std::clamp((terrain - h - distance * 0.5f) / distance * 20.0f, 0.0f, 1.0f);
    }
    return std::clamp(1.0f - sum, 0.0f, 1.0f);
}

TEST_F(MeshingHeightmapScreenJobsGpuTest, ThePitShadowsItselfUnderALowSun)
{
    auto node = MakeNode(1);
    TerrainFrame(*node);
    ASSERT_NE(m_layer->m_bakedShadowTarget, nullptr);
    const std::vector<float> shadow = Channel0(m_layer->m_bakedShadowTarget);
    ASSERT_EQ(shadow.size(), size_t(kSize) * kSize);
    auto at = [&](float x, float z) {
        const uint32_t px = uint32_t((x + 1.0f) * 32.0f), py = uint32_t((1.0f - z) * 32.0f);
        return shadow[size_t(py) * kSize + px];
    };
    // The bowl's walls rise at 1 in 1, steeper than the sun: the wall
    // facing away from it is shadowed, and so is the foot of the wall
    // facing it, under the far rim; its upper part is not.
    EXPECT_LT(at(0.2f, 0.0f), 0.05f);
    EXPECT_LT(at(0.8f, 0.3f), 0.05f);
    EXPECT_LT(at(-0.2f, 0.0f), 0.05f);
    EXPECT_GT(at(-0.6f, 0.0f), 0.95f);
    EXPECT_GT(at(-0.8f, 0.0f), 0.95f);
    int wrong = 0, inside = 0;
    for (uint32_t py = 2; py + 2 < kSize; ++py)
        for (uint32_t px = 2; px + 2 < kSize; ++px) {
            float x, z;
            WindowPoint(px, py, x, z);
            ++inside;
            wrong += std::fabs(shadow[size_t(py) * kSize + px] - HmCpuShadow(x, z)) > 0.15f ? 1 : 0;
        }
    EXPECT_LE(wrong, inside / 20);
}

TEST_F(MeshingHeightmapScreenJobsGpuTest, TheNearTerrainTakesHardContourLines)
{
    auto node = MakeNode(1);
    node->m_renderContoursBlend.SetValue(1.0f);
    node->m_contourSpacing.SetValue(0.25f);
    TerrainFrame(*node);
    ASSERT_NE(m_layer->GetColourTarget(), nullptr);
    const std::vector<float> colour = Channel0(m_layer->GetColourTarget());
    ASSERT_EQ(colour.size(), size_t(kSize) * kSize);
    int soft = 0, wrong = 0, lines = 0, inside = 0;
    for (uint32_t py = 2; py + 2 < kSize; ++py)
        for (uint32_t px = 2; px + 2 < kSize; ++px) {
            float x, z;
            WindowPoint(px, py, x, z);
            const float h = HmCpuField(x, z);
            const float c = (h - 0.125f) / 0.25f - std::floor((h - 0.125f) / 0.25f);
            const bool line = 1.0f - c * 15.0f > 0.5f;
            const float got = colour[size_t(py) * kSize + px];
            ++inside;
            lines += line ? 1 : 0;
            soft += got > 0.1f && got < 0.9f ? 1 : 0;
            wrong += (got > 0.5f) != line ? 1 : 0;
        }
    EXPECT_GT(lines, 0);
    EXPECT_LE(soft, inside / 50);
    EXPECT_LE(wrong, inside / 20);
}

TEST_F(MeshingHeightmapScreenJobsGpuTest, BelowVisibilityTheJobsStillRun)
{
    auto node = MakeNode(1);
    node->m_visible.SetValue(0.05f);
    TerrainFrame(*node);
    // Nothing drawn: the baked shadows are held and lit everywhere.
    ASSERT_NE(m_layer->m_bakedShadowTarget, nullptr);
    const std::vector<float> shadow = Channel0(m_layer->m_bakedShadowTarget);
    int dark = 0;
    for (float value : shadow) dark += value < 0.99f ? 1 : 0;
    EXPECT_EQ(dark, 0);
}

TEST(MeshingHeightmapGeneratorSettings, JobPriorities)
{
    const std::pair<Heightmap::JobKind, int32_t> jobs[] = {
            {Heightmap::kPreJob, 5000000}, {Heightmap::kPostJob, 5000000}, {Heightmap::kShadowJob, 500},
            {Heightmap::kShadingJob, 0}};
    for (const auto& [kind, priority] : jobs) EXPECT_EQ(Heightmap::GetJobPriority(kind), priority) << kind;
}

} // namespace
