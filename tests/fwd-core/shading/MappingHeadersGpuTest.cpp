// The mapping and mapped-sampling shader headers, run in a compute pass
// against values worked out by hand.

#include "UberShaderTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"

#include <cstring>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The lattice value the fractal noise blends, with the wrapping 32-bit
// arithmetic of the shader.
double LatticeValue(int x, int y, int z)
{
    uint32_t n = uint32_t(x + 57 * y + 113 * z);
    n = (n << 13) ^ n;
    const uint32_t hash = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return 1.0 - double(hash) / 1073741824.0;
}

using MappingHeadersGpuTest = HeaderEffectGpuFixture;

TEST_F(MappingHeadersGpuTest, MappingsProjectAndSamplesFollowTheirKinds)
{
    Tessarine::Core::Ref<Fwd::BaseShader> effect = CompileDataEffect("fwd/mapping-headers.fx");
    ASSERT_NE(effect.Get(), nullptr);

    Tessarine::Core::Matrix44 world;
    world.SetIdentity();
    world.m[3][0] = 1.0f;
    effect->GetVariableByName("TestWorld")->SetMatrix(world);
    // Eight white texels then eight black.
    uint8_t texels[16 * 4];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) texels[i * 4 + c] = c == 3 ? 255 : (i < 8 ? 255 : 0);
    Tessarine::Core::Ref<D3D11::Texture> image(new D3D11::Texture());
    ASSERT_TRUE(image->Create(16, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels, 64, Gpu::FORMAT_UNKNOWN, false,
                              Gpu::FORMAT_UNKNOWN));
    effect->GetVariableByName("MappingImageTexture")->SetTexture(image.Get());

    const std::vector<float> v = RunIntoOut(effect.Get(), 19);
    ASSERT_EQ(v.size(), size_t(19 * 4));

    const double grey = 0.9999; // white through the grey weights
    const struct {
        const char* what;
        int index;
        double expected;
    } cases[] = {
        {"planar u", 0, 0.75}, {"planar v", 1, 0.25}, {"planar depth", 2, 0.5},
        {"scaled and offset u", 4, 1.6}, {"scaled v", 5, 0.25},
        {"one dimension drops v", 8, 0}, {"and depth", 9, 0}, {"two keep v", 10, 0.25}, {"drop depth", 11, 0},
        {"cubic, x largest: z first", 12, 0.75}, {"then y", 13, 1.0}, {"then x", 14, 1.5},
        {"cubic, y largest: x", 16, 0.6}, {"then z", 17, 1.0}, {"then y", 18, -1.0},
        {"cubic tie unchanged", 20, 1.0}, {"", 21, 1.0}, {"", 22, 1.0},
        {"spherical ahead u", 24, 0.5}, {"v", 25, 0.5}, {"radius", 26, 1.0},
        // A wall facing +z keeps x across and y up.
        {"face map of a wall: across", 28, 0.6}, {"up", 29, 0.7}, {"depth", 30, 0.8},
        {"face map of a floor: across", 32, 0.4}, {"up", 33, 0.8}, {"depth", 34, 0.7},
        {"equirectangular u", 36, 0.875}, {"v", 37, 0.75}, {"radius", 38, 1.0},
        {"world position moves with the world", 40, 1.0}, {"", 41, 0.5},
        {"texture coordinate u", 44, 0.25}, {"v", 45, 0.75}, {"", 46, 0.5},
        {"vertex index x", 48, 3.0 / 256 + 0.5}, {"y", 49, 5.0 / 256 + 0.5}, {"z", 50, 7.0 / 256 + 0.5},
        {"the mapping transform moves the point", 54, 1.5},
        {"world normals ignore translation", 56, 0.5}, {"", 57, 1.0}, {"", 58, 0.5},
        {"full at the top", 60, 1.0}, {"nothing under the threshold", 61, 0.0},
        {"the rest stretched", 62, 0.5}, {"threshold 1 gives 0, not infinity", 63, 0.0},
        {"no noise without amount", 66, 0.0},
        {"lattice value", 68, LatticeValue(1, 2, 3)}, {"negative lattice value", 69, LatticeValue(-4, 0, 7)},
        {"no octaves", 70, 0.0},
        // Black neighbours differ by more than the edge limit and count for
        // nothing, so a white texel next to an edge stays white.
        {"white beside the edge", 72, grey}, {"black beside the edge", 73, 0.0},
        {"grey weights alpha", 74, 0.3333 * 0.5},
        // A function that takes the texture as a parameter samples it too.
        {"bicubic sampling inside the white", 75, 1.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(v[c.index], c.expected, 1e-4) << c.what << " [" << c.index << "]";
    // Sparse noise with every cell lit lies within 0.1 .. 1 and varies.
    EXPECT_GE(v[64], 0.1f);
    EXPECT_LE(v[65], 1.0f);
    EXPECT_GT(v[65] - v[64], 0.2f);
}

} // namespace

namespace {

// The deferred lighting functions reconstruct a pixel's world position
// through the frame's inverse view-projection, as the CPU does.
TEST_F(MappingHeadersGpuTest, DeferredLightingFunctionsReconstructWorldPositions)
{
    Tessarine::Core::Ref<Fwd::BaseShader> effect = CompileDataEffect("fwd/deferred-lighting-functions.fx");
    ASSERT_NE(effect.Get(), nullptr);
    // A camera that scales and moves: x by 2, y by 4, shifted along z.
    Tessarine::Core::Matrix44 projection;
    projection.SetIdentity();
    projection.m[0][0] = 0.5f;
    projection.m[1][1] = 0.25f;
    projection.m[3][2] = 0.5f;
    m_context->m_view.SetIdentity();
    m_context->m_projection = projection;
    m_context->UpdateViewMatrices();
    const float size[2] = {40.0f, 20.0f};
    effect->GetVariableBySemantic("RENDERLAYERSIZE")->SetRawValue(size, sizeof(size));

    const std::vector<float> v = RunIntoOut(effect.Get(), 2);
    ASSERT_EQ(v.size(), size_t(8));
    // Pixel (30, 10) of 40 x 20 is clip (0.5, 0): world (1, 0, 0.25 - 0.5).
    // The coordinate (0.75, 0.25) is pixel (30, 5), clip (0.5, 0.5).
    const float expected[8] = {1.0f, 0.0f, -0.25f, 0.0f, 1.0f, 2.0f, -0.25f, 0.0f};
    for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_NEAR(v[i], expected[i], 1e-5) << i;
}

} // namespace
