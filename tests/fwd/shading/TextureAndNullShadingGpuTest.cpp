// The texture and null shading nodes on a device: settings out of range
// still compile into the uber shader's shading-node permutation, and the
// nodes' values reach the frame as a CPU mirror of the statements says.
#include "PrimitiveFrameSupport.h"
#include "ShadingTestNode.h"

#include "d3d11/Texture.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/NullShadingNode.h"
#include "fwd/shading/TextureShadingNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::MaterialNode;
using Tessarine::Fwd::NullShadingNode;
using Tessarine::Fwd::Primitive3DNode;
using Tessarine::Fwd::ShadingBaseNode;
using Tessarine::Fwd::TextureShadingNode;

namespace {

constexpr uint32_t kSbShadingNodes = 0x4000000, kSbTessellation = 0x40;

enum SbKind { kSbTexture, kSbNull, kSbTest };

std::unique_ptr<ShadingBaseNode> SbMakeNode(SbKind kind)
{
    switch (kind) {
    case kSbTexture: return std::make_unique<TextureShadingNode>();
    case kSbNull: return std::make_unique<NullShadingNode>();
    default: return std::make_unique<ShadingTestNode>();
    }
}

class TextureAndNullShadingGpuTest : public PrimitiveFrameGpuFixture {
protected:
    struct Case {
        SbKind kind;
        int32_t mapping, channel, blend, stage, own;
    };

    // Each case's text compiled once as the uber shader's shading-node
    // permutation (with tessellation for the tessellation stage); a failure
    // names its case.
    void Compile(const std::vector<Case>& cases)
    {
        Tessarine::Fwd::Shader* uber = m_manager->GetDefaultUberShader();
        ASSERT_NE(uber, nullptr);
        for (const Case& c : cases) {
            std::unique_ptr<ShadingBaseNode> node = SbMakeNode(c.kind);
            node->m_mappingType = c.mapping;
            node->m_outputChannel = c.channel;
            node->m_blendMode = c.blend;
            node->m_shaderStage = c.stage;
            if (auto* texture = dynamic_cast<TextureShadingNode*>(node.get())) texture->m_textureChannel = c.own;
            if (auto* null = dynamic_cast<NullShadingNode*>(node.get())) null->m_swizzleMask = c.own;
            node->GenerateShadingCode();
            const uint32_t features = kSbShadingNodes | (c.stage == 1 ? kSbTessellation : 0u);
            EXPECT_NE(uber->GetPermutation({features, 0, 0, node->GetGeneratedCode()}), nullptr)
                << "kind " << c.kind << ", mapping " << c.mapping << ", channel " << c.channel << ", blend "
                << c.blend << ", stage " << c.stage << ", own setting " << c.own << "\n"
                << node->GetGeneratedCode();
        }
    }
};

// Blend mode, mapping type, texture channel and swizzle mask out of range
// (no statement, or the fallback) and a "Normal" output of the normalised
// mask at the tessellation stage: the texts still compile.
TEST_F(TextureAndNullShadingGpuTest, SettingsOutOfRangeCompile)
{
    Compile({{kSbNull, -1, 3, 99, 0, 99}, {kSbNull, 4, 3, 2, 1, 6}, {kSbTexture, 99, 99, 3, 2, 99}});
}

class TextureAndNullShadingPixelsGpuTest : public PrimitiveFrameGpuFixture {
protected:
    void SetUp() override
    {
        PrimitiveFrameGpuFixture::SetUp();
        m_plane.m_primitiveType = Primitive3DNode::kPlane;
        m_plane.m_axis = 2;
        m_material.SetEndTime(100000);
        m_plane.m_materialInput.AddLink(&m_material);
    }
    // The frame of the plane, filling the target, with one shading node.
    std::vector<Rgba> Frame(ShadingBaseNode& node)
    {
        m_material.AddChild(&node);
        m_material.Initialise(nullptr);
        const float background[4] = {0, 0, 1, 1};
        std::vector<Rgba> pixels = PrimitiveFrame(m_plane, m_material, background);
        m_material.RemoveChild(&node);
        return pixels;
    }
    // The texture coordinate at a pixel's centre: u across, v up.
    static void Uv(uint32_t x, uint32_t y, double& u, double& v)
    {
        u = (x + 0.5) / kSize;
        v = 1.0 - (y + 0.5) / kSize;
    }
    static int Byte(double value) { return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }
    // Counts the pixels off the mirror by more than the tolerance and names
    // the first.
    ::testing::AssertionResult MatchesMirror(const std::vector<Rgba>& pixels, Rgba (*mirror)(uint32_t, uint32_t),
                                             int tolerance)
    {
        size_t off = 0;
        std::string first;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const Rgba got = Pixel(pixels, x, y), want = mirror(x, y);
                if (NearBy(got, want, tolerance)) continue;
                if (!off++)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got.r) + " " +
                            std::to_string(got.g) + " " + std::to_string(got.b) + " " + std::to_string(got.a) +
                            " for " + std::to_string(want.r) + " " + std::to_string(want.g) + " " +
                            std::to_string(want.b) + " " + std::to_string(want.a);
            }
        if (!off) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << off << " pixels off, first " << first;
    }

    Primitive3DNode m_plane;
    MaterialNode m_material;
};

TEST_F(TextureAndNullShadingPixelsGpuTest, TheNullNodeShowsTextureCoordinatesAndTheNormalAsColours)
{
    NullShadingNode null;
    null.m_mappingType = ShadingBaseNode::kTextureCoordinate;
    EXPECT_TRUE(MatchesMirror(Frame(null),
                              [](uint32_t x, uint32_t y) {
                                  double u, v;
                                  Uv(x, y, u, v);
                                  return Rgba{Byte(u), Byte(v), 0, 255};
                              },
                              2));

    // The plane faces the camera: its normal (0, 0, -1) as a colour.
    null.m_mappingType = ShadingBaseNode::kWorldNormal;
    null.m_swizzleMask = NullShadingNode::kNormalisedBiased;
    null.m_codeDirty = 1;
    EXPECT_TRUE(MatchesMirror(Frame(null), [](uint32_t, uint32_t) { return Rgba{128, 128, 0, 255}; }, 2));
}

// An 8 x 8 image of distinct texels, and its bilinear, wrapping sample as
// the sampler takes it.
struct SbImage {
    static constexpr int kSide = 8;
    static Rgba Texel(int x, int y)
    {
        x = ((x % kSide) + kSide) % kSide;
        y = ((y % kSide) + kSide) % kSide;
        return {x * 32 + 16, y * 32 + 16, (x + y) % 2 ? 255 : 0, 255};
    }
    static void Sample(double u, double v, double out[4])
    {
        const double fx = u * kSide - 0.5, fy = v * kSide - 0.5;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const double ax = fx - x0, ay = fy - y0;
        for (int c = 0; c < 4; ++c) out[c] = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const Rgba t = Texel(x0 + i, y0 + j);
                const double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
                const int channels[4] = {t.r, t.g, t.b, t.a};
                for (int c = 0; c < 4; ++c) out[c] += w * channels[c] / 255.0;
            }
    }
};

TEST_F(TextureAndNullShadingPixelsGpuTest, TheTextureNodeSamplesWrappedAndTakesItsChannel)
{
    std::vector<uint8_t> texels;
    for (int y = 0; y < SbImage::kSide; ++y)
        for (int x = 0; x < SbImage::kSide; ++x) {
            const Rgba t = SbImage::Texel(x, y);
            texels.insert(texels.end(), {uint8_t(t.r), uint8_t(t.g), uint8_t(t.b), uint8_t(t.a)});
        }
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> image(new Tessarine::D3D11::Texture());
    ASSERT_TRUE(image->Create(SbImage::kSide, SbImage::kSide, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(),
                              SbImage::kSide * 4, Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
    const uint8_t red[4] = {255, 0, 0, 255};
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> redImage(new Tessarine::D3D11::Texture());
    ASSERT_TRUE(redImage->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, red, 4, Gpu::FORMAT_UNKNOWN, false,
                                 Gpu::FORMAT_UNKNOWN));

    TextureShadingNode node;
    node.m_mappingType = ShadingBaseNode::kTextureCoordinate;
    node.m_intensity.SetDefault(1.0f);
    // Coordinates from -0.75 to 1.25: the image wraps around at both ends.
    node.m_uvScaleX.SetDefault(2.0f);
    node.m_uvScaleY.SetDefault(2.0f);
    node.m_uvOffsetX.SetDefault(-0.75f);
    node.m_uvOffsetY.SetDefault(-0.75f);
    node.SetFallbackTexture(image.Get());
    EXPECT_TRUE(MatchesMirror(Frame(node),
                              [](uint32_t x, uint32_t y) {
                                  double u, v, s[4];
                                  Uv(x, y, u, v);
                                  SbImage::Sample(u * 2 - 0.75, v * 2 - 0.75, s);
                                  return Rgba{Byte(s[0]), Byte(s[1]), Byte(s[2]), Byte(s[3])};
                              },
                              3));

    // "Luminance" of pure red is the plain mean, a third, in every channel
    // of the colour's RGB.
    node.SetFallbackTexture(redImage.Get());
    node.m_textureChannel = TextureShadingNode::kLuminance;
    node.m_outputChannel = ShadingBaseNode::kColourRGB;
    node.m_codeDirty = 1;
    EXPECT_TRUE(MatchesMirror(Frame(node), [](uint32_t, uint32_t) { return Rgba{85, 85, 85, 255}; }, 1));

    // No texture at all samples transparent black.
    node.SetFallbackTexture(nullptr);
    node.m_textureChannel = TextureShadingNode::kRGBA;
    node.m_outputChannel = ShadingBaseNode::kColourRGBA;
    node.m_codeDirty = 1;
    const std::vector<Rgba> empty = Frame(node);
    EXPECT_TRUE(MatchesMirror(empty, [](uint32_t, uint32_t) { return Rgba{0, 0, 0, 0}; }, 1));
}

} // namespace
