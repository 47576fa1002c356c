// The surface modifiers' fragments in the compute harness: editable code,
// the pyroclastic near-surface displacement and the texture map's colour,
// with their values set by stand-in nodes through the node's parameter
// slot (the generator hands every kind it does not set itself to it).

#include "MeshingTestSupport.h"

#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

namespace Gpu = Tessarine::Platform::Gpu;
using Record = Fwd::MeshingNodeRecord;

// A stand-in that sets identity transforms and the given floats by slot,
// and binds a texture or volume into slot 3 or 4.
class MeshingModifierStandIn : public MeshingStandInNode {
public:
    using MeshingStandInNode::MeshingStandInNode;
    void SetGeneratorParameters(const Record& record, const Fwd::MeshingParameterFrame&) override
    {
        const Tessarine::Core::Matrix44 identity;
        if (record.Param(0)) record.Param(0)->SetMatrix(identity);
        // The texture map's uv transform (slot 2 is a float of the others).
        if (m_kind == Fwd::kMeshingKindTextureMap && record.Param(2)) record.Param(2)->SetMatrix(identity);
        for (const auto& [slot, value] : m_floats)
            if (record.Param(slot)) record.Param(slot)->SetFloat(value);
        for (const auto& [slot, value] : m_float4s)
            if (record.Param(slot)) record.Param(slot)->SetFloat4(value.data());
        if (m_enabled && record.Param(15)) record.Param(15)->SetUInt(1);
        if (m_volume && record.Param(3)) record.Param(3)->SetVolumeTexture(m_volume);
        if (m_texture && record.Param(4)) record.Param(4)->SetTexture(m_texture);
    }
    int32_t m_kind = 0;
    bool m_enabled = true;
    std::vector<std::pair<int, float>> m_floats;
    std::vector<std::pair<int, std::array<float, 4>>> m_float4s;
    D3D11::VolumeTexture* m_volume = nullptr;
    D3D11::Texture* m_texture = nullptr;
};

class MeshingSurfaceModifierGpuTest : public MeshingHarnessGpuFixture {
protected:
    // Points along x through a unit sphere at the origin.
    static std::vector<std::array<float, 4>> AlongX()
    {
        std::vector<std::array<float, 4>> points(kPoints, {0, 0, 0, 1});
        const float xs[] = {0.0f, 0.5f, 1.5f, 3.0f};
        for (int i = 0; i < 4; ++i) points[i] = {xs[i], 0, 0, 1};
        return points;
    }
};

TEST_F(MeshingSurfaceModifierGpuTest, EditableCodeSeesItsParameters)
{
    const struct {
        const char* code;
        float expected[4]; // at x = 0, 0.5, 1.5, 3
    } cases[] = {
            {"\t\tsdfValue = min(sdfValue, length(localPos - float3(param2, 0, 0)) - param0) * param1;\n",
             {-2.0f, -1.0f, 0.0f, 3.0f}},
            // No code: the field is left as it was.
            {"", {-1.0f, -0.5f, 0.5f, 2.0f}},
    };
    for (const auto& c : cases) {
        MeshingTree tree;
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
        auto& editable = tree.Add<MeshingModifierStandIn>(nullptr, Fwd::MeshingKindFactor::kEditable);
        editable.m_code = c.code;
        editable.m_floats = {{8, 0.5f}, {14, 2.0f}, {2, 1.0f}};
        const auto samples = Evaluate(tree, AlongX());
        ASSERT_EQ(samples.size(), size_t(kPoints)) << c.code;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(samples[i].distance, c.expected[i], 1e-5f) << c.code << " " << i;
    }
}

TEST_F(MeshingSurfaceModifierGpuTest, PyroclasticDisplacesOnlyNearSurfaces)
{
    // A 2 x 2 x 2 volume of 0.25: every sample adds 0.25 x amplitude.
    const float quarter[8] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->Create(2, 2, 2, 1, Gpu::FORMAT_R32_FLOAT, 0, quarter, 8, Gpu::FORMAT_UNKNOWN, false));
    const struct {
        int32_t octaves, alwaysEnabled;
        float expected[4];
    } cases[] = {
            // Near the sphere (|d| < 1) only: x = 0 sits at -1, outside the band.
            {1, 0, {-1.0f, -0.5f + 0.5f, 0.5f + 0.5f, 2.0f}},
            {3, 0, {-1.0f, -0.5f + 1.5f, 0.5f + 1.5f, 2.0f}},
            {1, 1, {-1.0f + 0.5f, -0.5f + 0.5f, 0.5f + 0.5f, 2.0f + 0.5f}},
    };
    for (const auto& c : cases) {
        MeshingTree tree;
        tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
        auto& pyro = tree.Add<MeshingModifierStandIn>(nullptr, Fwd::MeshingKindFactor::kPyroclastic);
        pyro.m_options[1] = c.octaves;
        pyro.m_alwaysEnabled = c.alwaysEnabled;
        pyro.m_floats = {{1, 1.0f}, {2, 2.0f}};
        pyro.m_float4s = {{10, {0.5f, 0.5f, 0.5f, 1}}, {11, {1, 1, 1, 1}}};
        pyro.m_volume = volume.Get();
        const auto samples = Evaluate(tree, AlongX());
        ASSERT_EQ(samples.size(), size_t(kPoints));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(samples[i].distance, c.expected[i], 1e-5f) << "octaves " << c.octaves << " point " << i;
    }
}

TEST_F(MeshingSurfaceModifierGpuTest, TextureMapAddsItsColourInsideItsBox)
{
    // A 1 x 1 texture: every sample reads it.
    const uint8_t texel[4] = {255, 128, 0, 255};
    Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texel, 4, Gpu::FORMAT_UNKNOWN, false,
                                Gpu::FORMAT_UNKNOWN));
    MeshingTree tree;
    tree.Primitive(nullptr, Fwd::MeshingPrimitiveNode::kSphere);
    auto& map = tree.Add<MeshingModifierStandIn>(nullptr, Fwd::MeshingKindFactor::kTextureMap);
    map.m_kind = Fwd::kMeshingKindTextureMap;
    map.m_texture = texture.Get();
    // Box half-size 2 (in x, running value, z), full weight 1 deep; power 1.
    map.m_floats = {{7, 2.0f}, {10, 1.0f}, {14, 1.0f}};
    map.m_float4s = {{11, {1, 1, 1, 1}}};
    std::vector<std::array<float, 4>> points(kPoints, {0, 0, 0, 1});
    points[0] = {0.0f, 0, 0, 1}; // running value -1: weight 1
    points[1] = {1.5f, 0, 0, 1}; // x 1.5, value 0.5: 0.5 deep
    points[2] = {2.5f, 0, 0, 1}; // outside the box: nothing
    const auto samples = Evaluate(tree, points);
    ASSERT_EQ(samples.size(), size_t(kPoints));
    const float g = 128.0f / 255.0f;
    const struct {
        int point;
        std::array<float, 4> colour;
    } cases[] = {{0, {2.0f, 1.0f + g, 1.0f, 2.0f}}, {1, {1.5f, 1.0f + 0.5f * g, 1.0f, 1.5f}}, {2, {1, 1, 1, 1}}};
    for (const auto& c : cases)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(samples[c.point].colour[k], c.colour[k], 2e-3f) << c.point << " " << k;
    // Colour only: the distance is the sphere's.
    EXPECT_NEAR(samples[1].distance, 0.5f, 1e-6f);
}

} // namespace
