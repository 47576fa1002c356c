/*
 * Lights the scene from sample directions over the sky and keeps a depth atlas with one shadow map
 * tile per direction. Render lists the light, picks the effect and queues the shadow job; the job
 * then calls RenderShadowMaps, which draws the next batch of tiles and uploads directions and
 * matrices. The counter m_directionsRendered links the frames: it chooses the next tile and
 * returns to zero with the atlas. Direction i, matrix i and tile i belong together, so a new
 * direction count replaces all of them.
 */
#include "fwd/SkyLightNode.h"

#include "core/math/SampleSets.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/GpuMarker.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShadowMapRenderer.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr int32_t kShadowCasterPass = -6;
constexpr int32_t kSkyLightKind = 9;
constexpr float kTwoPi = 6.28318530717958f;

// What every sky light shares: its effect and the white environment,
// made by the first node that needs them and freed with the last node.
struct Shared {
    Core::Ref<BaseShader> effect;
    // Remembers a failed load so that it is not tried again on every Render.
    bool effectFailed = false;
    Core::Ref<D3D11::TextureArray> white;
    int32_t nodes = 0;
};
Shared& Common()
{
    static Shared shared;
    return shared;
}

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    Gpu::Viewport viewport{};
    viewport.TopLeftX = float(x);
    viewport.TopLeftY = float(y);
    viewport.Width = float(width);
    viewport.Height = float(height);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
}

} // namespace

void SkyLightNode::ShadowMapJob::Execute(RenderContext* context, RenderManager* manager)
{
    m_node->RenderShadowMaps(context, manager);
}

SkyLightNode::SkyLightNode()
    : m_skyDomeRadius("Sky Dome Radius", 100.0f), m_brightness("Brightness", 1.0f),
      m_domeVerticalWeight("Dome Vertical Weight", 1.0f), m_shadowMapJob(new ShadowMapJob(this))
{
    ++Common().nodes;
    GenerateDirections();
}

SkyLightNode::~SkyLightNode()
{
    ReturnAtlas();
    // Assigning a fresh Shared drops the effect and the white cube and also clears effectFailed,
    // so a node made later tries the load again.
    if (--Common().nodes == 0) Common() = Shared();
}

int32_t SkyLightNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    const int32_t count = Node::GetEnvelopes(out);
    out.PushBack(&m_brightness);
    out.PushBack(&m_skyDomeRadius);
    out.PushBack(&m_domeVerticalWeight);
    return count + 3;
}

void SkyLightNode::GenerateDirections()
{
    const uint32_t n = m_numDirections;
    std::vector<Core::Vector3> uv(n);
    uint32_t counter = 1;
    Core::StratifiedSamples2D(n, uv.data(), counter);
    m_directions.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const float u = uv[i].x, v = uv[i].y;
        float x, y, z;
        if (m_omnidirectional) {
            z = 2.0f * u - 1.0f;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            x = std::cos(kTwoPi * v) * r;
            y = std::sin(kTwoPi * v) * r;
        } else {
            const float r = std::sqrt(std::max(0.0f, 1.0f - u));
            x = std::cos(kTwoPi * v) * r;
            y = std::sin(kTwoPi * v) * r;
            z = std::sqrt(u);
        }
        m_directions[i] = Core::Vector3(x, z, y); // the pole is up (+y)
    }
    m_transforms.assign(n, Core::Matrix44());
}

void SkyLightNode::SetEffect(BaseShader* effect) { m_ownEffect = Core::Ref<BaseShader>::Share(effect); }

void SkyLightNode::SetNumDirections(uint32_t count)
{
    // Clamped before the comparison, so asking for 4 while 16 are in use changes nothing and keeps
    // the atlas.
    count = std::max(count, kMinDirections);
    if (count == m_numDirections) return;
    m_numDirections = count;
    GenerateDirections();
    ReturnAtlas();
}

// Adds a column when the grid is square and a row otherwise, so columns exceed rows by at most
// one: 256 directions give 16 x 16, and 17 give 5 x 4 with three tiles left empty.
void SkyLightNode::AtlasGrid(uint32_t directions, uint32_t& columns, uint32_t& rows)
{
    columns = rows = 1;
    while (columns * rows < directions) {
        if (columns == rows) ++columns;
        else ++rows;
    }
}

void SkyLightNode::ReturnAtlas()
{
    // The atlas is borrowed from the cache and has to be unlocked there; without a device the
    // pointer is just dropped.
    if (m_depthAtlas)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetDepthStencilList(), m_depthAtlas);
    m_depthAtlas = nullptr;
    m_directionsRendered = 0;
}

void SkyLightNode::ReleaseFrameResources()
{
    Node::ReleaseFrameResources();
    ReturnAtlas();
}

D3D11::TextureArray* SkyLightNode::GetEnvironmentCube()
{
    Shared& shared = Common();
    if (!shared.white && D3D11::RenderDevice::GetInstance()) {
        Gpu::Texture2DDesc desc;
        desc.Width = desc.Height = 1;
        desc.ArraySize = 6;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        const uint32_t white = 0xFFFFFFFFu;
        Core::Ref<D3D11::TextureArray> cube(new D3D11::TextureArray());
        if (cube->CreateFromDesc(desc, &white, 4, Gpu::FORMAT_R8G8B8A8_UNORM)) shared.white = std::move(cube);
    }
    return shared.white.Get();
}

void SkyLightNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    m_excludedObjectMask = 0;
    m_bakedObjectMask = 0;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    Scenegraph::LightRecord record;
    record.kind = kSkyLightKind;
    record.ownerNode = this;
    // Listed before the effect is looked up, so the light is in the frame's list even when no
    // effect can be loaded.
    context->m_lights.PushBack(record);
    Shared& shared = Common();
    if (!m_ownEffect && !shared.effect && !shared.effectFailed) {
        shared.effect = BaseShader::CreateFromEmbedded("SkyLightShader.fx");
        shared.effectFailed = !shared.effect;
    }
    m_effect = m_ownEffect ? m_ownEffect.Get() : shared.effect.Get();
    if (!m_effect) return;
    if (manager && manager->GetRenderPass(-5)) manager->AddPreRenderOperation(m_shadowMapJob.Get());
}

bool SkyLightNode::MakeBuffers()
{
    const uint32_t n = m_numDirections;
    auto make = [n](Core::Ref<D3D11::StructuredBuffer>& buffer, uint32_t size) {
        if (buffer && buffer->GetElementCount() == n) return true;
        buffer.Reset(new D3D11::StructuredBuffer());
        if (buffer->Create(n, size, true, false, nullptr)) return true;
        buffer.Reset();
        return false;
    };
    return make(m_transformBuffer, 64) && make(m_positionBuffer, 16);
}

void SkyLightNode::RenderShadowMaps(RenderContext* context, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Cache();
    if (!context || !manager || !device || !cache || !m_effect || m_directions.empty()) return;
    const uint32_t n = m_numDirections;
    if (m_bakedObjectMask) {
        const uint32_t affecting = GetAffectingObjectMask();
        // Baked objects need no new maps once every direction has been rendered and the sky
        // affects all of them.
        if (m_directionsRendered >= n && (affecting & m_bakedObjectMask) == m_bakedObjectMask) return;
    }
    if (!MakeBuffers()) return;
    // Omnidirectional skies sample the environment on the GPU and shadow
    // through a point cache's splats; neither exists here.
    if (m_omnidirectional) return;

    if (auto* positions = static_cast<float*>(m_positionBuffer->Lock())) {
        for (uint32_t i = 0; i < n; ++i) {
            positions[i * 4 + 0] = m_directions[i].x;
            positions[i * 4 + 1] = m_directions[i].y;
            positions[i * 4 + 2] = m_directions[i].z;
            positions[i * 4 + 3] = 0.0f;
        }
        m_positionBuffer->Unlock();
    }
    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    uint32_t columns, rows;
    AtlasGrid(n, columns, rows);
    const uint32_t size = m_shadowMapSize;
    // Capped at n so that no direction is drawn twice in one call. With n = 1000 and 256 per
    // frame, the counter runs 64, 320, 576, 832, 1088, so the fifth frame finishes the set and
    // renews directions 0 to 87.
    uint32_t count = std::min(n, m_rendersPerFrame);
    if (!m_depthAtlas) {
        m_depthAtlas = cache->GetDepthStencil(int32_t(columns * size), int32_t(rows * size), Gpu::FORMAT_D32_FLOAT, 1);
        if (!m_depthAtlas) return;
        // Tiles whose turn has not come yet must read as 1.0, not as whatever the cached target
        // held before.
        m_depthAtlas->Clear(1.0f);
        m_directionsRendered = 0;
        count = std::min(n, kFirstFrameRenders);
    }
    {
        GpuMarker marker("RenderSkyLightShadowMaps");
        device->PushRenderTargets(nullptr, 0, m_depthAtlas, false);
        const float radius = m_skyDomeRadius.GetValue();
        Core::Matrix44 projection;
        projection.SetOrthographic(radius * 0.5f, radius * 0.5f, 0.1f, radius * 2.0f);
        const Core::Matrix44 toTexture = ShadowMaps::ShadowTextureScaleBias(int32_t(size), 1.0f, 0.0f);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t i = m_directionsRendered % n;
            // Tiles fill the atlas row by row: with 16 columns and 512-pixel maps, direction 17
            // gets column 1 and row 1, the tile at (512, 512).
            SetViewport((i % columns) * size, (i / columns) * size, size, size);
            Core::Matrix44 lookAt;
            const Core::Vector3 eye = m_directions[i] * radius;
            // Straight up the look-at needs another up axis.
            const Core::Vector3 up = std::fabs(m_directions[i].y) > 0.999f ? Core::Vector3(0, 0, 1) : Core::Vector3(0, 1, 0);
            lookAt.SetLookAt(Core::Vector3(0, 0, 0), eye, up);
            // The look-at is built in node space. Its inverse places the camera there, the world
            // matrix carries that placement into the world, and the outer inverse turns it back
            // into a view matrix.
            const Core::Matrix44 view =
                Core::MatrixInverse(nullptr, Core::MatrixInverse(nullptr, lookAt) * m_worldMatrix);
            // A full-screen draw stays inside the viewport and resets this tile alone; clearing
            // the depth target would wipe the other directions' maps.
            m_effect->DrawFullScreen("ClearShadowDepth");
            context->m_view = view;
            context->m_projection = projection;
            context->UpdateViewMatrices();
            if (manager->GatherPassElements(context, kShadowCasterPass) > 0) {
                m_transforms[i] = view * projection * toTexture;
                manager->RenderBufferedDrawcalls(context, kShadowCasterPass);
            }
            ++m_directionsRendered;
        }
        device->PopRenderTargets();
    }
    if (auto* transforms = static_cast<float*>(m_transformBuffer->Lock())) {
        // Every matrix is written, not just this frame's, and transposed on the way: m[3][0] lands
        // in float 3 of its 16.
        for (uint32_t i = 0; i < n; ++i)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) transforms[i * 16 + r * 4 + c] = m_transforms[i].m[c][r];
        m_transformBuffer->Unlock();
    }
    // The loop overwrote the camera in the shared context, so the passes that follow need it back.
    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
}

} // namespace Tessarine::Fwd
