// The baked-lightmap node: which lightmap the objects below it get, and
// the animation frames it decodes into its own single-channel texture
// (read back and compared with the decoder's own output).
#include "FwdTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/lights/ApplyBakedLightmapNode.h"
#include "resource/BakedLightmapAnimation.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

// Notes the lightmap the context held when it rendered.
class LightmapProbeNode : public Scenegraph::BaseNode {
public:
    LightmapProbeNode() { SetEndTime(100000); }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*) override
    {
        m_seen = context->m_subtreeTexture;
        m_rendered = true;
    }
    void* m_seen = nullptr;
    bool m_rendered = false;
};

// A 32 x 16 animation at 10 frames a second: frame f is a flat grey of
// 40 + 100 f with a bright corner tile, the corner moving to the right.
void MakeLightmapAnimation(TessarineResource::BakedLightmapAnimation& animation, int frames)
{
    animation.Init(32, 16, 10);
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> image(32 * 16, uint8_t(40 + 100 * f));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) image[y * 32 + x + (f % 2) * 16] = 250;
        float transform[16] = {};
        for (int i = 0; i < 4; ++i) transform[i * 5] = float(f + 1);
        animation.AddFrame(image.data(), transform);
    }
    animation.Finalize();
}

class ApplyBakedLightmapGpuTest : public FwdGpuFixture {
protected:
    std::vector<uint8_t> ReadDecoded(D3D11::Texture* texture)
    {
        std::vector<uint8_t> out;
        if (!texture) return out;
        Core::Ref<D3D11::Texture> staging(new D3D11::Texture());
        if (!staging->CreateStaging(texture->GetWidth(), texture->GetHeight(), Platform::Gpu::FORMAT_R8_UNORM))
            return out;
        Context()->CopyResource(staging->GetTexture(), texture->GetTexture());
        void* mapped = nullptr;
        uint32_t pitch = 0;
        if (!staging->LockRead(0, &mapped, &pitch, true)) return out;
        out.resize(size_t(texture->GetWidth()) * texture->GetHeight());
        for (uint32_t y = 0; y < texture->GetHeight(); ++y)
            std::memcpy(out.data() + size_t(y) * texture->GetWidth(), static_cast<uint8_t*>(mapped) + size_t(y) * pitch,
                        texture->GetWidth());
        staging->Unlock(0);
        return out;
    }
    // The mean of each 16 x 16 tile (the decoder adds a grain to each
    // texel, different on every decode).
    static std::vector<double> TileMeans(const std::vector<uint8_t>& texels, uint32_t width)
    {
        const uint32_t height = uint32_t(texels.size() / width);
        std::vector<double> means((width / 16) * (height / 16), 0.0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) means[(y / 16) * (width / 16) + x / 16] += texels[y * width + x] / 256.0;
        return means;
    }
    // The decoder's own output for the time, tile by tile.
    static std::vector<double> DecodedTileMeans(TessarineResource::BakedLightmapAnimation& animation, float time)
    {
        std::vector<uint8_t> texels(size_t(animation.m_width) * animation.m_height);
        EXPECT_TRUE(animation.Decode(time, texels.data(), nullptr));
        return TileMeans(texels, animation.m_width);
    }
    static void ExpectTileMeans(const std::vector<double>& actual, const std::vector<double>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 8.0) << "tile " << i;
    }
};

TEST_F(ApplyBakedLightmapGpuTest, FramesAreDecodedForTheTimeAndTheLastOneIsHeldPastTheEnd)
{
    TessarineResource::BakedLightmapAnimation animation;
    MakeLightmapAnimation(animation, 2);
    Fwd::ApplyBakedLightmapNode node;
    node.m_animation = &animation;
    // Frame f has its bright tile on the left (f even) or the right; past
    // the last frame the last one is held.
    const struct {
        float time;
        bool brightLeft;
    } cases[] = {{0.0f, true}, {0.15f, false}, {5.0f, false}, {1000.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        m_context->m_time = c.time;
        node.Render(m_context.get(), m_manager);
        ASSERT_NE(node.GetDecodedTexture(), nullptr);
        EXPECT_EQ(node.GetCurrentLightmap(), static_cast<Core::BaseTexture*>(node.GetDecodedTexture()));
        const std::vector<uint8_t> texels = ReadDecoded(node.GetDecodedTexture());
        ASSERT_EQ(texels.size(), 32u * 16u);
        const std::vector<double> tiles = TileMeans(texels, 32);
        ExpectTileMeans(tiles, DecodedTileMeans(animation, c.time));
        EXPECT_EQ(tiles[0] > tiles[1], c.brightLeft);
    }
    // The frame's matrix followed by the texture bias: (f + 1) on the
    // diagonal, then scale (0.5, -0.5) and offset (0.5, 0.5) times w.
    const Core::Matrix44& m = node.GetLightmapTransform();
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], -1.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 1.0f);
}

TEST_F(ApplyBakedLightmapGpuTest, ASizeChangeMakesANewTextureOfTheNewSize)
{
    TessarineResource::BakedLightmapAnimation first, second;
    MakeLightmapAnimation(first, 1);
    second.Init(16, 48, 25);
    std::vector<uint8_t> image(16 * 48, 77);
    second.AddFrame(image.data(), nullptr);
    second.Finalize();
    Fwd::ApplyBakedLightmapNode node;
    node.m_animation = &first;
    node.Render(m_context.get(), m_manager);
    ASSERT_NE(node.GetDecodedTexture(), nullptr);
    node.m_animation = &second;
    node.Render(m_context.get(), m_manager);
    ASSERT_NE(node.GetDecodedTexture(), nullptr);
    EXPECT_EQ(node.GetDecodedTexture()->GetWidth(), 16u);
    EXPECT_EQ(node.GetDecodedTexture()->GetHeight(), 48u);
    ExpectTileMeans(TileMeans(ReadDecoded(node.GetDecodedTexture()), 16), DecodedTileMeans(second, 0.0f));
    // Without an animation there is no lightmap at all.
    node.m_animation = nullptr;
    node.Render(m_context.get(), m_manager);
    EXPECT_EQ(node.GetCurrentLightmap(), nullptr);
}

TEST_F(ApplyBakedLightmapGpuTest, ALinkedRenderToTextureWinsOverTheAnimation)
{
    TessarineResource::BakedLightmapAnimation animation;
    MakeLightmapAnimation(animation, 1);
    Fwd::RenderToTextureNode target;
    target.m_viewProjection.m[2][3] = 7.0f;
    Scenegraph::Node other;
    Fwd::ApplyBakedLightmapNode node;
    node.m_animation = &animation;

    // A node of another kind is passed over for the animation.
    node.m_lightmapTextureNode.AddLink(&other);
    node.Render(m_context.get(), m_manager);
    EXPECT_EQ(node.GetCurrentLightmap(), static_cast<Core::BaseTexture*>(node.GetDecodedTexture()));

    Fwd::ApplyBakedLightmapNode linked;
    linked.m_animation = &animation;
    linked.m_lightmapTextureNode.AddLink(&target);
    linked.Render(m_context.get(), m_manager);
    ASSERT_NE(target.GetOutputTexture(), nullptr);
    EXPECT_EQ(linked.GetCurrentLightmap(), static_cast<Core::BaseTexture*>(target.GetOutputTexture()));
    EXPECT_EQ(linked.GetDecodedTexture(), nullptr);
    EXPECT_FLOAT_EQ(linked.GetLightmapTransform().m[2][3], 7.0f);
}

TEST_F(ApplyBakedLightmapGpuTest, ChildrenSeeTheLightmapByApplyTypeAndTheOuterValueComesBack)
{
    TessarineResource::BakedLightmapAnimation animation;
    MakeLightmapAnimation(animation, 1);
    int outer = 0;
    const struct {
        const char* name;
        int32_t applyType;
        bool enabled;
        bool seesOwn; // else: outer when unchanged, none when removed
        bool seesNone;
    } cases[] = {
        {"diffuse lightmap", 0, true, true, false},
        {"projected removes it", 1, true, false, true},
        {"unknown type leaves it", 5, true, false, false},
        {"disabled leaves it", 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LightmapProbeNode child;
        Fwd::ApplyBakedLightmapNode node;
        node.AddChild(&child);
        node.m_animation = &animation;
        node.m_applyType = c.applyType;
        node.Render(m_context.get(), m_manager);
        node.m_enabled = c.enabled ? 1 : 0;
        m_context->m_subtreeTexture = &outer;
        node.RenderChildren(nullptr, m_context.get(), m_manager);
        ASSERT_TRUE(child.m_rendered);
        void* const expected = c.seesOwn ? node.GetCurrentLightmap() : c.seesNone ? nullptr : &outer;
        EXPECT_EQ(child.m_seen, expected);
        EXPECT_EQ(m_context->m_subtreeTexture, &outer);
        m_context->m_subtreeTexture = nullptr;
    }
}

} // namespace
