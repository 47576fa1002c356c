// Tile shadow buffers: which lights of a group get which channel, and a
// spot light's shadow of a box on a wall evaluated per pixel from the
// layer's depth into its channel, through the deferred renderer's steps.

#include "FwdTestSupport.h"
#include "ShadowSceneSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/Texture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/deferred/DeferredShadowHooks.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/deferred/TileShadowBuffers.h"
#include "scenegraph/Node.h"
#include "scenegraph/lights/LightNode.h"

#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Scenegraph::LightNode;

namespace {

// Checks how a group of lights shares the channels of one shadow buffer, first on bare entries and
// then through a real render. The table test hands small groups to AssignChannels and compares the
// count, the shifts and the log. The GPU test draws a box and a wall, has the shadow hooks render
// the light's depth into its entry, builds the tile buffers from that entry and reads them back
// pixel by pixel. The order matters: frame passes first, then the light's shadows, then the tile
// buffers, with the textures handed back last.
constexpr float kTilePi = 3.14159265358979f;

TEST(TileShadowChannels, EvaluatedLightsTakeTheChannelsInOrderAndOthersNone)
{
    LightNode nodes[4];
    Fwd::RenderLayer layer;
    // Node 3 stands for a light the layer leaves out; nodes 0 to 2 stay usable, and several lights
    // of a case may share one of them.
    layer.m_excludedLights.PushBack(&nodes[3]);
    Fwd::RenderContext context;
    // Light kinds: 1 omni, 2 spot, 3 area, 0 directional.
    struct Light {
        int kind;
        int shadows;
        int node; // -1: none
    };
    struct Case {
        const char* what;
        std::vector<Light> lights;
        // Needs an entry for each of the buffer's channels even when the case has fewer lights, as
        // the check below indexes it up to kLightsPerBuffer. A shift is 8 times the channel, -1
        // means no channel.
        std::vector<int32_t> shifts;
        int evaluated;
        bool logged;
    } cases[] = {
        {"all four", {{2, 1, 0}, {1, 1, 1}, {3, 1, 2}, {2, 1, 2}}, {0, 8, 16, 24}, 4, false},
        {"second with shadows off", {{2, 1, 0}, {2, 0, 1}, {2, 1, 2}}, {0, -1, 8, -1}, 2, false},
        {"second without a node", {{2, 1, 0}, {2, 1, -1}, {1, 1, 2}}, {0, -1, 8, -1}, 2, true},
        {"directional and excluded", {{0, 1, 0}, {2, 1, 3}, {2, 1, 1}}, {-1, -1, 0, -1}, 1, false},
        {"a fifth is not taken", {{2, 1, 0}, {2, 1, 0}, {2, 1, 0}, {2, 1, 0}, {2, 1, 0}}, {0, 8, 16, 24}, 4, false},
    };
    for (const Case& c : cases) {
        // Sized once before the loop, so the addresses collected in `pointers` stay valid.
        std::vector<Fwd::DeferredLightEntry> entries(c.lights.size());
        std::vector<Fwd::DeferredLightEntry*> pointers;
        for (size_t i = 0; i < c.lights.size(); ++i) {
            entries[i].m_light.kind = c.lights[i].kind;
            entries[i].m_light.castsShadows = c.lights[i].shadows;
            entries[i].m_light.lightNode = c.lights[i].node >= 0 ? &nodes[c.lights[i].node] : nullptr;
            pointers.push_back(&entries[i]);
        }
        LogCapture log(true);
        // Left uninitialised: the call has to write each slot, also those past the end of a short
        // group, which are expected to be -1.
        int32_t shifts[Fwd::TileShadowBuffers::kLightsPerBuffer];
        EXPECT_EQ(Fwd::TileShadowBuffers::AssignChannels(pointers.data(), int32_t(pointers.size()), &layer, &context,
                                                         shifts),
                  c.evaluated)
            << c.what;
        for (int i = 0; i < Fwd::TileShadowBuffers::kLightsPerBuffer; ++i) EXPECT_EQ(shifts[i], c.shifts[size_t(i)]) << c.what;
        // Only the missing node is worth a record; lights with shadows off, directional or
        // excluded ones and a fifth light are passed over silently.
        EXPECT_EQ(HasRecord(log, 2, "lightNode != 0", ""), c.logged) << c.what;
    }
}

// The box (|x|, |y| <= 0.25, z 0..0.5) in front of a wall at z = 5, a spot
// light at (0, 0, -5) looking along +z: the camera sees the wall in the
// light's shadow in a ring around the box.
class TileShadowBuffersGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        MakeBox(m_box, m_boxData, 0.0f, 0.5f);
        m_boxData.m_material = &m_material;
        MakeWall(m_wall, m_wallData, 5.0f);
        m_wallData.m_material = &m_material;
    }
    void TearDown() override
    {
        // The meshes let go of their buffers before the base fixture is torn down.
        m_box.buffers.clear();
        m_wall.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    TestMesh m_box, m_wall;
    Fwd::MeshRenderData m_boxData, m_wallData;
    Fwd::MaterialShadingState m_material;
    LightNode m_lightNode;
    Tessarine::Scenegraph::Node m_node;
};

TEST_F(TileShadowBuffersGpuTest, ASpotLightsShadowLandsInItsChannelAroundTheBox)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5}, background);
    m_context->m_currentNode = &m_node;
    ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_boxData), nullptr);
    ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_wallData), nullptr);
    Fwd::DeferredLightEntry entry;
    // A reference into the entry, so what is set here is what RenderLightShadows later reads from
    // `entry`.
    Tessarine::Scenegraph::LightRecord& light = entry.m_light;
    light.kind = 2;
    light.transform.SetTranslation(0, 0, -5);
    // The far plane equals the light's range of 20, and the box face at distance 5 and the wall at
    // 10 both lie well inside it.
    light.projection.SetPerspectiveFovLH(kTilePi / 3, 1.0f, 0.01f, 20.0f);
    // Comes after the transform and the projection are set, since the matrices are derived from
    // them.
    light.DeriveMatrices();
    light.cone = kTilePi / 6;
    light.range = 20.0f;
    light.castsShadows = 1;
    light.shadowMapSize = 256;
    light.zBias = 50.0f;
    light.lightNode = &m_lightNode;
    m_context->m_lights.PushBack(light);
    m_manager->PrepareFrame(m_context.get());
    m_manager->ExecuteRenderPasses(m_context.get());

    Fwd::DeferredRenderer* renderer = m_manager->GetDeferredRenderer();
    ASSERT_NE(renderer, nullptr);
    Fwd::DeferredShadowHooks* hooks = renderer->GetShadowHooks();
    // Fills the entry's shadow textures, which the tile buffers below are made from.
    hooks->RenderLightShadows(*renderer, entry, m_context.get(), m_manager);
    ASSERT_NE(entry.m_shadowDepth, nullptr);
    EXPECT_NE(entry.m_minMaxDepth, nullptr);
    EXPECT_EQ(entry.m_varianceShadowMap, nullptr); // plain shadows

    // The light goes second in its group, after one whose shadows are off.
    Fwd::DeferredLightEntry off;
    off.m_light.kind = 2;
    off.m_light.lightNode = &m_lightNode;
    Fwd::DeferredLightEntry* group[2] = {&off, &entry};
    D3D11::Texture* shadow = nullptr;
    D3D11::Texture* depth = nullptr;
    ASSERT_TRUE(hooks->MakeTileShadowBuffers(*renderer, m_context.get(), m_manager, m_layer.get(), group, 2, shadow,
                                             depth));
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(depth, nullptr);
    // Second in the group but first to be evaluated: the light before it uses up no channel, so
    // the shift is 0 and not 8.
    EXPECT_EQ(entry.m_shadowChannelShift, 0);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), shadow->GetTexture());
    ASSERT_EQ(bytes.size(), size_t(kSize * kSize * 4));

    // Shadow on the wall: the box's near face (5 from the light) thrown 10
    // away, half-side 0.5; inside 0.25 the camera sees the box, lit.
    const float outer = 0.5f, inner = 0.25f;
    int wrong = 0, ring = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float cx = (x + 0.5f) / 32.0f - 1.0f, cy = 1.0f - (y + 0.5f) / 32.0f;
            // The larger of the two distances, because box and shadow are squares: equal values of
            // r form a square outline.
            const float r = std::max(std::fabs(cx), std::fabs(cy));
            const bool inRing = r > inner && r < outer;
            const uint8_t value = bytes[(y * kSize + x) * 4];
            // A pixel is 1/32 wide, so two pixels either side of both edges are left out, where
            // filtering or rounding may go either way. At x = 40 on the middle row cx is 0.266,
            // too near 0.25 to judge; at x = 44 it is 0.391 and must be dark.
            const bool nearEdge = std::fabs(r - inner) < 2.0f / 32 || std::fabs(r - outer) < 2.0f / 32;
            if (!nearEdge && (value < 128) != inRing) ++wrong;
            ring += inRing && !nearEdge;
            // The other channels belong to no light.
            EXPECT_EQ(bytes[(y * kSize + x) * 4 + 1], 0);
        }
    // Without this the test could pass with no shadowed pixel ever looked at.
    EXPECT_GT(ring, 0);
    EXPECT_EQ(wrong, 0);
    hooks->ReturnTileShadowBuffers(shadow, depth);
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    cache->UnlockCacheEntry(cache->GetDepthStencilList(), entry.m_shadowDepth);
    // Unlike the depth, which was asserted above, these two may be null here.
    if (entry.m_shadowNormal) cache->UnlockRenderTarget(entry.m_shadowNormal);
    if (entry.m_minMaxDepth) cache->UnlockRenderTarget(entry.m_minMaxDepth);
}

} // namespace
