// The voxel renderer with a test effect (tests/data/fwd/voxel-renderer-
// march.fx: a front-to-back march along +z, one pixel per voxel column) and
// a stand-in voxel record, against the same march on the CPU: the record's
// volume and sizes reach the effect, a record is drawn once per hand-over,
// and the voxel root hands its set to renderer children as to affectors.
#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/meshing/VoxelRendererNode.h"
#include "support/gpu/ReadBack.h"

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kGrid = 8;
using Texel = std::array<float, 4>;

class VoxelRendererGpuTest : public FwdGpuFixture {
protected:
    // The renderer's draw into a cleared 8 x 8 float target, read back.
    std::vector<Texel> Draw(Fwd::VoxelRendererNode& node)
    {
        D3D11::RenderTarget* target =
                Fwd::BorrowFieldTarget(kGrid, kGrid, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT);
        EXPECT_NE(target, nullptr);
        if (!target) return {};
        target->Clear(0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_TRUE(Fwd::FluidPass::PushTargets(&target, 1));
        node.RaytraceVoxels(m_context.get());
        Fwd::FluidPass::Pop();
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture(), 0);
        Fwd::ReturnFieldTarget(target);
        std::vector<Texel> texels(bytes.size() / sizeof(Texel));
        std::memcpy(texels.data(), bytes.data(), texels.size() * sizeof(Texel));
        return texels;
    }
};

TEST_F(VoxelRendererGpuTest, TheRecordIsMarchedOncePerHandOver)
{
    // A volume of random colours, a third of the voxels empty.
    std::vector<Texel> voxels(kGrid * kGrid * kGrid);
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (Texel& v : voxels) {
        v = {unit(random), unit(random), unit(random), unit(random) * 0.6f};
        if (unit(random) < 0.33f) v = {0, 0, 0, 0};
    }
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->Create(kGrid, kGrid, kGrid, 1, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 0,
                               voxels.data(), kGrid * 16, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false));
    Ref<Fwd::BaseShader> effect = LoadTestEffect("fwd/voxel-renderer-march.fx");
    Fwd::VoxelRendererNode node;
    node.SetEffect(effect.Get());
    Fwd::MeshingVoxelTextureSet record;
    record.m_voxelTexture = volume.Get();
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);

    // Unfed, the renderer draws nothing.
    for (const Texel& t : Draw(node)) EXPECT_EQ(t[0], 0.5f);

    // Fed through the affector hand-over, it draws the march once.
    static_cast<Fwd::MeshingVoxelAffector&>(node).UpdateVoxels(m_context.get(), &record);
    const std::vector<Texel> drawn = Draw(node);
    ASSERT_EQ(drawn.size(), size_t(kGrid * kGrid));
    for (uint32_t y = 0; y < kGrid; ++y)
        for (uint32_t x = 0; x < kGrid; ++x) {
            float colour[3] = {0, 0, 0}, opacity = 0;
            for (uint32_t z = 0; z < kGrid; ++z) {
                const Texel& v = voxels[(z * kGrid + y) * kGrid + x];
                for (int c = 0; c < 3; ++c) colour[c] += (1.0f - opacity) * v[3] * v[c];
                opacity += (1.0f - opacity) * v[3];
            }
            const Texel& got = drawn[y * kGrid + x];
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], colour[c], 1e-4f) << x << "," << y;
            EXPECT_NEAR(got[3], opacity, 1e-4f) << x << "," << y;
        }
    EXPECT_EQ(node.GetRecord(), nullptr);
    for (const Texel& t : Draw(node)) EXPECT_EQ(t[0], 0.5f);

    // Disabled, or without an effect, a handed record is not drawn.
    node.SetRecord(&record);
    node.m_enabled = 0;
    for (const Texel& t : Draw(node)) EXPECT_EQ(t[0], 0.5f);
    node.m_enabled = 1;
    node.SetEffect(nullptr);
    node.SetRecord(&record);
    for (const Texel& t : Draw(node)) EXPECT_EQ(t[0], 0.5f);
    m_manager->ResetFrame();
}

TEST_F(VoxelRendererGpuTest, TypeIdsAndInputs)
{
    // The voxel root hands its set to children whose type id has the
    // renderer's factor, as to those with the affectors'.
    EXPECT_EQ(Fwd::VoxelRendererNode::kTypeId, 661u);
    Fwd::VoxelShadowRendererNode shadow;
    EXPECT_EQ(shadow.GetTypeId(), 673u);
    Tessarine::Scenegraph::NodeInputList inputs;
    shadow.GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 1);
    EXPECT_STREQ(inputs[0]->GetName(), "Light");
    EXPECT_EQ(shadow.m_size, 1024u);
}

} // namespace
