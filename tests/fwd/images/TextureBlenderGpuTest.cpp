// The texture blender's GPU half against a CPU reference: two 8-bit
// textures (the second smaller than the first, so the blend fades toward
// black beyond it), each with its own brightness, mixed by blend amounts
// inside and outside 0-1 and scaled by "Brightness"; the one-texture copy;
// no first texture; and the projection from a linked camera.
#include "PostEffectTestSupport.h"

#include "fwd/images/TextureBlenderNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/CameraNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

class TextureBlenderGpuTest : public PostEffectGpuFixture {};

constexpr uint32_t kBlendW0 = 8, kBlendH0 = 8, kBlendW1 = 4, kBlendH1 = 5;

std::vector<uint8_t> BlendPattern(uint32_t w, uint32_t h, uint32_t seed)
{
    std::vector<uint8_t> rgba(w * h * 4);
    for (uint32_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 37u + seed * 101u) % 256u);
    return rgba;
}

// What the blender writes at texel (x, y), channel c, as a byte.
float BlendReference(const std::vector<uint8_t>& t0, const std::vector<uint8_t>* t1, uint32_t x, uint32_t y,
                     uint32_t c, float blend, float b0, float b1, float brightness)
{
    const float c0 = float(t0[(y * kBlendW0 + x) * 4 + c]) / 255.0f * b0;
    float out = c0 * brightness;
    if (t1) {
        const bool inside = x < kBlendW1 && y < kBlendH1;
        const float c1 = inside ? float((*t1)[(y * kBlendW1 + x) * 4 + c]) / 255.0f * b1 : 0.0f;
        out = (c0 + std::clamp(blend, 0.0f, 1.0f) * (c1 - c0)) * brightness;
    }
    return std::clamp(out, 0.0f, 1.0f) * 255.0f;
}

TEST_F(TextureBlenderGpuTest, BlendsTwoTexturesAsTheCpuReferenceDoes)
{
    const std::vector<uint8_t> bytes0 = BlendPattern(kBlendW0, kBlendH0, 1);
    const std::vector<uint8_t> bytes1 = BlendPattern(kBlendW1, kBlendH1, 2);
    D3D11::RenderTarget* t0 = UploadBytes(bytes0, kBlendW0, kBlendH0);
    D3D11::RenderTarget* t1 = UploadBytes(bytes1, kBlendW1, kBlendH1);
    ASSERT_TRUE(t0 && t1);
    Fwd::TextureBlenderNode blender;

    struct Case {
        const char* what;
        bool second;
        float blend, b0, b1, brightness;
    } cases[] = {
        {"a quarter of the way", true, 0.25f, 1.0f, 1.0f, 1.0f},
        {"1.5 blends as 1", true, 1.5f, 1.0f, 1.0f, 1.0f},
        {"-0.5 blends as 0", true, -0.5f, 1.0f, 1.0f, 1.0f},
        {"own and overall brightness", true, 0.5f, 0.5f, 1.5f, 0.8f},
        {"one texture is copied with both brightnesses", false, 0.3f, 0.6f, 1.0f, 1.25f},
    };
    for (const Case& c : cases) {
        blender.m_brightness.SetValue(c.brightness);
        blender.BlendTextures(m_context.get(), t0->GetTexture(), c.second ? t1->GetTexture() : nullptr, c.blend, c.b0,
                              c.b1);
        D3D11::RenderTarget* out = blender.GetBlendTarget();
        ASSERT_NE(out, nullptr) << c.what;
        EXPECT_EQ(blender.m_outputTexture, static_cast<void*>(out->GetTexture())) << c.what;
        EXPECT_EQ(out->GetWidth(), kBlendW0) << c.what;
        EXPECT_EQ(out->GetHeight(), kBlendH0) << c.what;
        const std::vector<uint8_t> got = ReadBytes(out);
        ASSERT_EQ(got.size(), size_t(kBlendW0 * kBlendH0 * 4)) << c.what;
        int wrong = 0;
        for (uint32_t y = 0; y < kBlendH0; ++y)
            for (uint32_t x = 0; x < kBlendW0; ++x)
                for (uint32_t ch = 0; ch < 4; ++ch) {
                    const float want = BlendReference(bytes0, c.second ? &bytes1 : nullptr, x, y, ch, c.blend, c.b0,
                                                      c.b1, c.brightness);
                    const float have = float(got[(y * kBlendW0 + x) * 4 + ch]);
                    if (std::fabs(want - have) > 1.01f && wrong++ < 4)
                        ADD_FAILURE() << c.what << ": texel " << x << "," << y << " channel " << ch << " is " << have
                                      << ", not " << want;
                }
    }
    Cache().UnlockRenderTarget(t0);
    Cache().UnlockRenderTarget(t1);
}

TEST_F(TextureBlenderGpuTest, WithoutAFirstTextureNothingIsBorrowedAndTheOutputIsEmpty)
{
    D3D11::RenderTarget* t1 = UploadBytes(BlendPattern(kBlendW1, kBlendH1, 3), kBlendW1, kBlendH1);
    ASSERT_NE(t1, nullptr);
    Fwd::TextureBlenderNode blender;
    const int lentBefore = CountLent(Cache());
    // Last frame's target goes back at the next blend.
    blender.BlendTextures(m_context.get(), t1->GetTexture(), nullptr, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(blender.m_outputTexture, nullptr);
    EXPECT_EQ(CountLent(Cache()), lentBefore + 1);
    blender.BlendTextures(m_context.get(), nullptr, t1->GetTexture(), 0.5f, 1.0f, 1.0f);
    EXPECT_EQ(blender.m_outputTexture, nullptr);
    EXPECT_EQ(blender.GetBlendTarget(), nullptr);
    EXPECT_EQ(CountLent(Cache()), lentBefore);
    Cache().UnlockRenderTarget(t1);
}

TEST_F(TextureBlenderGpuTest, ALinkedCameraTakesThePicturesAspectAndMapsOntoIt)
{
    D3D11::RenderTarget* t0 = UploadBytes(BlendPattern(kBlendW0, kBlendH1, 4), kBlendW0, kBlendH1);
    ASSERT_NE(t0, nullptr);
    // Clip corners onto texture corners: (-1, 1) is the top left (0, 0).
    const Tessarine::Core::Matrix44 b = Fwd::TextureBlenderNode::ClipToTextureMatrix();
    const float corners[2][4] = {{-1, 1, 0, 0}, {1, -1, 1, 1}};
    for (const auto& k : corners) {
        EXPECT_NEAR(k[0] * b.m[0][0] + k[1] * b.m[1][0] + b.m[3][0], k[2], 1e-6f);
        EXPECT_NEAR(k[0] * b.m[0][1] + k[1] * b.m[1][1] + b.m[3][1], k[3], 1e-6f);
    }

    Fwd::TextureBlenderNode blender;
    const Tessarine::Core::Matrix44 before = blender.m_matrix;
    // A node that is not a camera changes nothing.
    Tessarine::Scenegraph::Node notCamera;
    blender.m_projectionCamera.AddLink(&notCamera);
    blender.BlendTextures(m_context.get(), t0->GetTexture(), nullptr, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(std::memcmp(&blender.m_matrix, &before, sizeof(before)), 0);
    blender.m_projectionCamera.ClearLinks();

    Tessarine::Scenegraph::CameraNode camera;
    blender.m_projectionCamera.AddLink(&camera);
    // Without a first texture the matrix stays.
    blender.BlendTextures(m_context.get(), nullptr, nullptr, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(std::memcmp(&blender.m_matrix, &before, sizeof(before)), 0);

    blender.BlendTextures(m_context.get(), t0->GetTexture(), nullptr, 0.0f, 1.0f, 1.0f);
    // The camera was given the picture's aspect: its projection is that of
    // SetAspectRatio(8 / 5).
    Tessarine::Scenegraph::CameraNode reference;
    reference.SetAspectRatio(float(kBlendW0) / float(kBlendH1));
    const Tessarine::Core::Matrix44 expected = (camera.m_view * reference.m_projection) * b;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(blender.m_matrix.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
    // A point straight ahead of the camera lands in the middle of the picture.
    const float p[4] = {0, 0, 10, 1};
    float q[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) q[c] += p[r] * blender.m_matrix.m[r][c];
    EXPECT_NEAR(q[0] / q[3], 0.5f, 1e-4f);
    EXPECT_NEAR(q[1] / q[3], 0.5f, 1e-4f);
    blender.m_projectionCamera.ClearLinks();
    Cache().UnlockRenderTarget(t0);
}

} // namespace
