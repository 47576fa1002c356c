// The height-map generator root: grid sizes as used and the mip chain
// (a table); the heights of a 64 x 64 window over a sphere field against
// the CPU field, and a focus moving by 8
// texels along x or along y with regeneration off: the shifted maps equal
// those of a full regeneration at the new place, only the uncovered band
// is sampled, and a move within one step samples nothing.
#include "MeshingTestSupport.h"

#include "d3d11/Texture.h"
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

} // namespace
