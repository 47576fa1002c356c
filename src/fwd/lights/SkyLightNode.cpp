/*
 * Adds a sky light to the frame and prepares the depth maps and buffers that shadow it from many
 * directions. Render pushes the light's record, picks the effect and queues a job; the job later
 * calls RenderShadowMaps, which takes one of two paths. The directional path draws shadow casters
 * into the tiles of a depth atlas, some directions per frame. The omnidirectional path samples the
 * environment on the GPU and rasterises cached surface points into a texture array.
 * DescribeSkyLight gathers the results for readers. The direction set, the atlas and
 * m_directionsRendered belong together and have to be reset together.
 */
#include "fwd/lights/SkyLightNode.h"

#include "core/math/SampleSets.h"
#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderManager.h"
#include "fwd/deferred/ShadowMapRenderer.h"
#include "platform/gpu/Context.h"
#include "fwd/raytrace/SkyLightSources.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_skyLightNodeListed =
        Scenegraph::ListParameterTable("SkyLightNode", kSkyLightNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

constexpr int32_t kShadowCasterPass = -6;
constexpr int32_t kSkyLightKind = 9;
constexpr float kSkyTwoPi = 6.28318530717958f;
// The imperfect maps are refreshed in turn, 8 a frame: 128 directions take 16 frames to go round.
constexpr uint32_t kImperfectMapsPerFrame = 8;
const char* const kSource = "SkyLightNode";

// What every sky light shares: its effect and the white environment,
// made by the first node that needs them and freed with the last node.
struct Shared {
    Core::Ref<BaseShader> effect;
    // Remembers a failed creation so that Render does not try again each frame. It is cleared with
    // the rest of the struct when the last node goes.
    bool effectFailed = false;
    Core::Ref<D3D11::TextureArray> white;
    int32_t nodes = 0;
};
Shared& Common()
{
    static Shared shared;
    return shared;
}

// Null without a device, so callers have to check before borrowing or returning a texture.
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
    // MinDepth stays 0 from the zero initialisation, giving the full 0 to 1 depth range.
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
}

void SetUInt(BaseShader* e, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

// The write flag picks the unordered access or the shader resource slot. A null buffer clears that
// slot, which is how the passes below release a buffer before its next use.
void SetBuffer(BaseShader* e, const char* semantic, D3D11::StructuredBuffer* buffer, bool write)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) {
        if (write) p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
        else p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
    }
}

// Runs a compute technique; false without it.
bool Dispatch(BaseShader* e, RenderContext* context, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    if (!e->SetTechnique(e->GetTechnique(technique))) return false;
    e->DispatchAllPasses(*context, x, y, z);
    return true;
}

// Writes stay bound after a dispatch; the next reader needs them gone.
void UnbindComputeWrites()
{
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        // Eight nulls clear slots 0 to 7. D3D11 binds null in place of a resource for reading
        // while it is still bound for writing, so a leftover here would make a later pass read
        // nothing.
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// The object-index bits (index modulo 32, indices 0 to 255) of the
// manager's elements drawn for `linked` (the element's node or its first
// parent), or of all of them without one.
uint32_t ObjectMaskOf(const RenderManager* manager, const Scenegraph::BaseNode* linked)
{
    uint32_t mask = 0;
    for (int32_t i = 0; i < manager->GetElementCount(); ++i) {
        const RenderElement* element = manager->GetElement(i);
        const int32_t index = element->GetObjectIndex();
        // Elements without an index in range have no bit and are left out of the mask.
        if (index < 0 || index >= 256) continue;
        const Scenegraph::BaseNode* node = element->m_node;
        // Only the node itself and its first parent are compared, so an element deeper below the
        // linked node does not match.
        if (linked && (!node || (node != linked && (node->GetNumParents() == 0 || node->GetParent(0) != linked))))
            continue;
        // Indices 32 apart share a bit: 5 and 37 both set bit 5, so a set bit can stand for
        // several objects.
        mask |= 1u << (uint32_t(index) % 32u);
    }
    return mask;
}

} // namespace

void SkyLightNode::ShadowMapJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The node clears m_node when it is destroyed, so a job still held elsewhere then does
    // nothing.
    if (m_node) m_node->RenderShadowMaps(context, manager);
}

SkyLightNode::SkyLightNode()
    : m_objects("Objects", Scenegraph::NodeInput::kMaxLinks)
    , m_environmentMap("Environment Map", 1)
    , m_pointCache("Point Cache", 1)
    , m_shadowMapJob(new ShadowMapJob(this))
{
    Scenegraph::NameParameters(*this, kSkyLightNodeParameters);
    ++Common().nodes;
    GenerateDirections();
}

SkyLightNode::~SkyLightNode()
{
    // The job is counted separately and may outlive the node, so its back pointer is cut first.
    m_shadowMapJob->m_node = nullptr;
    ReturnAtlas();
    ReturnOmnidirectional();
    // Assigning a fresh Shared drops the effect and the white cube and also forgets a failed
    // creation, so the next first node starts from nothing.
    if (--Common().nodes == 0) Common() = Shared();
}

int32_t SkyLightNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_environmentMap);
    out.PushBack(&m_pointCache);
    return 3 + Node::GetNodeInputs(out);
}

// Copies the node's present state, so it should run after RenderShadowMaps to see this frame's
// maps. Fetching the environment may create the shared white cube on the way.
void SkyLightNode::DescribeSkyLight(const RenderManager* manager, SkyLightView& view)
{
    view.depthAtlas = GetDepthAtlas();
    view.shadowMapSize = m_shadowMapSize;
    view.numDirections = GetNumDirections();
    view.positionBuffer = GetPositionBuffer();
    view.colourBuffer = GetColourBuffer();
    view.transformBuffer = GetTransformBuffer();
    view.environmentCube = GetEnvironmentCube();
    view.domeVerticalWeight = m_domeVerticalWeight.GetValue();
    view.brightness = m_brightness.GetValue();
    view.affectingObjectMask = GetAffectingObjectMask(manager);
    view.excludedObjectMask = m_excludedObjectMask;
    view.worldMatrix = GetWorldMatrix();
    view.omnidirectional = m_omnidirectional != 0;
    view.imperfectAtlas = GetImperfectAtlas();
}

uint32_t SkyLightNode::GetAffectingObjectMask(const RenderManager* manager) const
{
    if (!manager) return 0;
    const uint32_t links = m_objects.GetNumLinks();
    // No links means the sky affects everything, given as a full mask. Links that match no drawn
    // element give 0 instead. RenderShadowMaps relies on the full value to recognise the unlinked
    // case.
    if (links == 0) return 0xFFFFFFFFu;
    uint32_t mask = 0;
    for (uint32_t l = 0; l < links; ++l)
        if (const Scenegraph::BaseNode* linked = m_objects.GetNode(l)) mask |= ObjectMaskOf(manager, linked);
    return mask;
}

// Fills m_directions with unit vectors from stratified samples, spread over the sphere or the
// upper hemisphere depending on the mode. It also resets the transforms to the same count, so maps
// drawn for the old set no longer fit; callers that change the count or mode return the atlas as
// well.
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
            // Spreads directions evenly over the whole sphere, as equal steps in height cover
            // equal areas. For u = 0.75, z is 0.5 and r is about 0.866. The max keeps rounding
            // from passing a negative value to sqrt.
            z = 2.0f * u - 1.0f;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            x = std::cos(kSkyTwoPi * v) * r;
            y = std::sin(kSkyTwoPi * v) * r;
        } else {
            // Weights directions by the cosine to the pole, so more of them lie near the zenith
            // than near the horizon. For u = 0.25, z is 0.5 and r is about 0.866, again a unit
            // vector.
            const float r = std::sqrt(std::max(0.0f, 1.0f - u));
            x = std::cos(kSkyTwoPi * v) * r;
            y = std::sin(kSkyTwoPi * v) * r;
            z = std::sqrt(u);
        }
        m_directions[i] = Core::Vector3(x, z, y); // the pole is up (+y)
    }
    m_transforms.assign(n, Core::Matrix44());
    // Records the mode this set was made for; RenderShadowMaps compares it with m_omnidirectional
    // to notice a switch.
    m_directionsOmnidirectional = m_omnidirectional != 0;
}

// Render chooses between this effect and the shared one, so a change shows from the next Render
// on.
void SkyLightNode::SetEffect(BaseShader* effect) { m_ownEffect = Core::Ref<BaseShader>::Share(effect); }

void SkyLightNode::SetNumDirections(uint32_t count)
{
    count = std::max(count, kMinDirections);
    // An unchanged count keeps the maps drawn so far. A new one changes the atlas grid, so the
    // atlas goes back here; the buffers and the imperfect atlas are compared with the count when
    // next used and remade then.
    if (count == m_numDirections) return;
    m_numDirections = count;
    GenerateDirections();
    ReturnAtlas();
}

// Finds a near-square grid with room for the directions by adding a column and a row in turn. For
// 5 directions it goes 1x1, 2x1, 2x2, 3x2 and stops with one tile spare. Columns equal rows or
// exceed them by one.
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
    if (m_depthAtlas)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetDepthStencilList(), m_depthAtlas);
    m_depthAtlas = nullptr;
    // The progress count describes the atlas contents, so it cannot outlive them. At 0 it also
    // stops RenderShadowMaps from treating the maps as complete.
    m_directionsRendered = 0;
}

// Gives back both textures of the omnidirectional path and restarts the refresh at map 0, since
// the next atlas begins cleared. Without a cache the pointers are just dropped.
void SkyLightNode::ReturnOmnidirectional()
{
    D3D11::RenderTargetCache* cache = Cache();
    for (D3D11::TextureArray** array : {&m_cdf, &m_imperfectAtlas}) {
        if (*array && cache) cache->UnlockTextureArray(*array);
        *array = nullptr;
    }
    m_imperfectMapOffset = 0;
}

void SkyLightNode::ReleaseFrameResources()
{
    Node::ReleaseFrameResources();
    // The next directional pass therefore borrows a newly cleared atlas and starts again with its
    // larger or smaller first batch, kFirstFrameRenders.
    ReturnAtlas();
    // The imperfect maps persist, refreshed a few per frame; the CDF is
    // made again from the environment.
    D3D11::RenderTargetCache* cache = Cache();
    if (m_cdf && cache) cache->UnlockTextureArray(m_cdf);
    m_cdf = nullptr;
}

// Prefers the linked source's cube. With no link, a node of another type or a source without a
// cube yet, it falls back to a white cube, so the sky lights with an even colour.
D3D11::TextureArray* SkyLightNode::GetEnvironmentCube()
{
    if (m_environmentMap.GetNumLinks() > 0)
        if (auto* source = dynamic_cast<EnvironmentCubeSource*>(m_environmentMap.GetNode(0)))
            if (D3D11::TextureArray* cube = source->GetEnvironmentCubeArray()) return cube;
    Shared& shared = Common();
    if (!shared.white && D3D11::RenderDevice::GetInstance()) {
        Gpu::Texture2DDesc desc;
        // One texel per face is enough for a constant colour; the 6 slices are the cube's faces.
        desc.Width = desc.Height = 1;
        desc.ArraySize = 6;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        const uint32_t white = 0xFFFFFFFFu;
        Core::Ref<D3D11::TextureArray> cube(new D3D11::TextureArray());
        // The cube is stored only once it is created, so after a failure the pointer stays null
        // and a later call tries again.
        if (cube->CreateFromDesc(desc, &white, 4, Gpu::FORMAT_R8G8B8A8_UNORM)) shared.white = std::move(cube);
    }
    return shared.white.Get();
}

void SkyLightNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    // Both masks are cleared before the early return, so a disabled node drops them as well.
    // Whoever sets them has to do so after Render and before they are read.
    m_excludedObjectMask = 0;
    m_bakedObjectMask = 0;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    Scenegraph::LightRecord record;
    record.kind = kSkyLightKind;
    record.ownerNode = this;
    // The record goes in before the effect is looked up, so the light is listed even when it
    // cannot render shadow maps.
    context->m_lights.PushBack(record);
    Shared& shared = Common();
    if (!m_ownEffect && !shared.effect && !shared.effectFailed) {
        shared.effect = BaseShader::CreateFromEmbedded("SkyLightShader.fx");
        shared.effectFailed = !shared.effect;
    }
    // A plain pointer, kept alive by m_ownEffect or by the shared struct. Render picks it afresh,
    // and the queued job uses it later in the frame.
    m_effect = m_ownEffect ? m_ownEffect.Get() : shared.effect.Get();
    if (!m_effect) return;
    if (manager && manager->GetRenderPass(-5)) manager->AddPreRenderOperation(m_shadowMapJob.Get());
}

bool SkyLightNode::MakeBuffers()
{
    const uint32_t n = m_numDirections;
    // Directional skies write their buffers from the CPU, omnidirectional
    // ones on the GPU.
    const bool writable = !m_omnidirectional;
    auto make = [&](Core::Ref<D3D11::StructuredBuffer>& buffer, uint32_t size) {
        // A buffer is kept when both its element count and its access mode still fit.
        // m_buffersWritable therefore has to hold the old mode until the calls below are done.
        if (buffer && buffer->GetElementCount() == n && m_buffersWritable == writable) return true;
        buffer.Reset(new D3D11::StructuredBuffer());
        if (buffer->Create(n, size, writable, !writable, nullptr)) return true;
        buffer.Reset();
        return false;
    };
    // Directional skies do not remake the colour buffer, so on a switch of mode it is dropped here
    // rather than left behind.
    if (m_buffersWritable != writable) m_colourBuffer.Reset();
    // The sizes are bytes per direction: 64 for a 4x4 float matrix, 16 for four floats.
    bool made = make(m_transformBuffer, 64) && make(m_positionBuffer, 16);
    if (made && !writable) made = make(m_colourBuffer, 16);
    m_buffersWritable = writable;
    return made;
}

// Runs from the queued job and brings the node's maps up to date. It first decides whether the
// finished maps can stay, then handles a switch of mode, then makes the buffers, and finally takes
// the omnidirectional or the directional path. The order matters: the buffers are sized and given
// their access for the mode that is settled by then.
void SkyLightNode::RenderShadowMaps(RenderContext* context, RenderManager* manager)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = Cache();
    if (!context || !manager || !device || !cache || !m_effect || m_directions.empty()) return;
    const uint32_t n = m_numDirections;
    if (m_bakedObjectMask) {
        uint32_t affecting = GetAffectingObjectMask(manager);
        // The full mask means no links, so it is replaced by the bits of the elements really
        // drawn. Otherwise the test below would pass even when a baked object is absent.
        if (affecting == 0xFFFFFFFFu) affecting = ObjectMaskOf(manager, nullptr);
        // Finished maps are kept while the baked objects are all among the affecting ones. With
        // baked bits 0110, affecting bits 1110 keep the maps, while 0100 makes them render on.
        if (m_directionsRendered >= n && (affecting & m_bakedObjectMask) == m_bakedObjectMask) return;
    }
    if ((m_omnidirectional != 0) != m_directionsOmnidirectional) {
        // A change of mode: new directions, and the maps start over.
        GenerateDirections();
        ReturnAtlas();
        ReturnOmnidirectional();
    }
    if (!MakeBuffers()) return;
    if (m_omnidirectional) {
        RenderOmnidirectional(context);
        return;
    }
    if (m_imperfectAtlas || m_cdf) ReturnOmnidirectional();

    if (auto* positions = static_cast<float*>(m_positionBuffer->Lock())) {
        for (uint32_t i = 0; i < n; ++i) {
            positions[i * 4 + 0] = m_directions[i].x;
            // Direction i starts at float i * 4, matching the 16-byte elements; the fourth float
            // fills the element.
            positions[i * 4 + 1] = m_directions[i].y;
            positions[i * 4 + 2] = m_directions[i].z;
            positions[i * 4 + 3] = 0.0f;
        }
        m_positionBuffer->Unlock();
    }
    // The loop below replaces the context's camera for each direction, so the caller's is kept and
    // put back at the end. The atlas failure return comes before that change and needs no
    // restoring.
    const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
    uint32_t columns, rows;
    AtlasGrid(n, columns, rows);
    const uint32_t size = m_shadowMapSize;
    uint32_t count = std::min(n, m_rendersPerFrame);
    if (!m_depthAtlas) {
        m_depthAtlas = cache->GetDepthStencil(int32_t(columns * size), int32_t(rows * size), Gpu::FORMAT_D32_FLOAT, 1);
        if (!m_depthAtlas) return;
        // Depth 1 is the far plane, so tiles not drawn yet hold no occluder. A new atlas also uses
        // its own batch size in place of m_rendersPerFrame.
        m_depthAtlas->Clear(1.0f);
        m_directionsRendered = 0;
        count = std::min(n, kFirstFrameRenders);
    }
    {
        GpuMarker marker("RenderSkyLightShadowMaps");
        device->PushRenderTargets(nullptr, 0, m_depthAtlas, false);
        const float radius = m_skyDomeRadius.GetValue();
        Core::Matrix44 projection;
        // The depth range is twice the radius, enough to cross the dome from side to side: for a
        // radius of 100 it runs from 0.1 to 200.
        projection.SetOrthographic(radius * 0.5f, radius * 0.5f, 0.1f, radius * 2.0f);
        const Core::Matrix44 toTexture = ShadowMaps::ShadowTextureScaleBias(int32_t(size), 1.0f, 0.0f);
        for (uint32_t k = 0; k < count; ++k) {
            // Directions are taken in turn across frames, as the count keeps growing: with 128
            // directions, a count of 130 means direction 2.
            const uint32_t i = m_directionsRendered % n;
            // Tiles fill row by row. In a 3x2 grid of 256-texel maps, direction 4 is column 1, row
            // 1, so its viewport starts at (256, 256).
            SetViewport((i % columns) * size, (i / columns) * size, size, size);
            Core::Matrix44 lookAt;
            const Core::Vector3 eye = m_directions[i] * radius;
            // Straight up the look-at needs another up axis.
            const Core::Vector3 up = std::fabs(m_directions[i].y) > 0.999f ? Core::Vector3(0, 0, 1) : Core::Vector3(0, 1, 0);
            lookAt.SetLookAt(Core::Vector3(0, 0, 0), eye, up);
            // The look-at is built in the sky's own space. Inverting it gives camera to sky, the
            // node's world matrix takes that on to world, and the outer inverse gives world to
            // camera, so turning the node turns its directions.
            const Core::Matrix44 view =
                Core::MatrixInverse(nullptr, Core::MatrixInverse(nullptr, lookAt) * m_worldMatrix);
            // Resets the depth of this tile through a draw, which the viewport confines. Clearing
            // the depth view would wipe the other tiles, which still hold earlier directions.
            m_effect->DrawFullScreen("ClearShadowDepth");
            context->m_view = view;
            context->m_projection = projection;
            // The new camera has to be complete before the gather, which works from the context.
            context->UpdateViewMatrices();
            if (manager->GatherPassElements(context, kShadowCasterPass) > 0) {
                // Takes a world position to texture coordinates within one map. The scale and bias
                // depend on the map size and not on i, so no atlas offset is included.
                m_transforms[i] = view * projection * toTexture;
                manager->RenderBufferedDrawcalls(context, kShadowCasterPass);
            }
            ++m_directionsRendered;
        }
        device->PopRenderTargets();
    }
    if (auto* transforms = static_cast<float*>(m_transformBuffer->Lock())) {
        for (uint32_t i = 0; i < n; ++i)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) transforms[i * 16 + r * 4 + c] = m_transforms[i].m[c][r];
        m_transformBuffer->Unlock();
    }
    context->m_view = savedView;
    context->m_projection = savedProjection;
    context->UpdateViewMatrices();
}

} // namespace Tessarine::Fwd

namespace Tessarine::Fwd {

// Chains the GPU passes: CDF, sample points, point inputs, imperfect maps. Sample points are drawn
// only after a CDF was built in this call, while the maps depend on the point cache and its
// dispatch arguments. The writes are unbound at the end whichever steps ran.
void SkyLightNode::RenderOmnidirectional(RenderContext* context)
{
    if (m_depthAtlas) ReturnAtlas();
    if (BuildEnvironmentCDF(context)) GenerateSamplePoints(context);
    if (GeneratePointInputs() && m_pointDispatch && m_transformBuffer) GenerateImperfectShadowMaps(context);
    UnbindComputeWrites();
}

bool SkyLightNode::BuildEnvironmentCDF(RenderContext* context)
{
    D3D11::TextureArray* environment = GetEnvironmentCube();
    D3D11::RenderTargetCache* cache = Cache();
    if (!environment || !cache) return false;
    const Gpu::Texture2DDesc& desc = environment->GetDesc();
    // The shared white cube is 1 by 1 and stops here, so no CDF is made from it and
    // RenderOmnidirectional skips the sample points.
    if (desc.Width < 2 || desc.Height < 2) return false;
    if (desc.Width != desc.Height)
        TESS_LOG(2, kSource, "w == h") << "Error: the environment's faces are not square";
    // Counts the full mip chain down to 1x1: a width of 8 halves to 4, 2, 1, giving 4 levels.
    uint32_t levels = 1;
    for (uint32_t w = desc.Width, h = desc.Height; w > 1 || h > 1; w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
        ++levels;
    // D3D11 generates mips only for a texture that can also be a render target, hence the extra
    // bind flag.
    D3D11::TextureArray* cdf = cache->GetTextureArray(int32_t(desc.Width), int32_t(desc.Height), 6,
                                                      Gpu::FORMAT_R32G32_FLOAT, Gpu::FORMAT_R32G32_FLOAT, false, levels,
                                                      true, Gpu::RESOURCE_MISC_GENERATE_MIPS, Gpu::BIND_RENDER_TARGET);
    if (!cdf) return false;
    if (m_effect->GetTechnique("CalculateCDFLevel0")) {
        SetUInt(m_effect, "CUBEMAPSIZE", desc.Width);
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("CUBEENVMAPARRAY")) p->SetTextureArray(environment);
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("RWDSTTEXTURE"))
            p->SetUnorderedAccessView(cdf->GetUnorderedAccessView());
        // Adding 7 before dividing rounds up to whole groups of 8, so a width of 100 gives 13 and
        // the edge texels are covered.
        Dispatch(m_effect, context, "CalculateCDFLevel0", (desc.Width + 7) / 8, (desc.Height + 7) / 8, 1);
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("RWDSTTEXTURE")) p->SetUnorderedAccessView(nullptr);
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("CUBEENVMAPARRAY")) p->SetTextureArray(nullptr);
        // The texture must be free of its write binding before the mips are generated from level
        // 0.
        UnbindComputeWrites();
        if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) gpu->GenerateMips(cdf->GetShaderResourceView());
    }
    // The old CDF is given back only now, so a failed request above leaves it in place and the
    // cache cannot hand the same texture out twice.
    if (m_cdf) cache->UnlockTextureArray(m_cdf);
    m_cdf = cdf;
    m_cdfLevels = levels;
    return true;
}

void SkyLightNode::GenerateSamplePoints(RenderContext* context)
{
    D3D11::TextureArray* environment = GetEnvironmentCube();
    if (!m_effect->GetTechnique("GenerateSamplePoints") || !m_cdf || !environment || !m_positionBuffer ||
        !m_colourBuffer)
        return;
    SetUInt(m_effect, "NUMSHADOWMAPS", m_numDirections);
    SetUInt(m_effect, "NUMCUBEENVMAPCDFLEVELS", m_cdfLevels);
    // The seed goes up with each run, so successive runs give the shader a different number to
    // sample from.
    SetUInt(m_effect, "SAMPLESEED", m_sampleDraws++);
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("CUBEENVMAPCDF")) p->SetTextureArray(m_cdf);
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("CUBEENVMAP")) p->SetTextureArray(environment);
    SetBuffer(m_effect, "RWSAMPLECOLOURBUFFER", m_colourBuffer.Get(), true);
    SetBuffer(m_effect, "RWSAMPLEPOSITIONBUFFER", m_positionBuffer.Get(), true);
    // Rounds up to groups of 64: 100 directions need 2.
    Dispatch(m_effect, context, "GenerateSamplePoints", (m_numDirections + 63) / 64, 1, 1);
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("CUBEENVMAP")) p->SetTextureArray(nullptr);
    // Both buffers are read by GenerateImperfectShadowMaps next, so their write bindings have to
    // go first.
    SetBuffer(m_effect, "RWSAMPLECOLOURBUFFER", nullptr, true);
    SetBuffer(m_effect, "RWSAMPLEPOSITIONBUFFER", nullptr, true);
    UnbindComputeWrites();
}

bool SkyLightNode::GeneratePointInputs()
{
    GpuMarker marker("SkyLight_GeneratePoints");
    // Cleared first so that a failed call does not leave pointers from an earlier frame. The
    // buffers belong to the linked source and are fetched anew each time.
    m_points = m_pointCount = nullptr;
    auto* source = m_pointCache.GetNumLinks() > 0 ? dynamic_cast<SurfacePointSource*>(m_pointCache.GetNode(0)) : nullptr;
    if (!source || !source->GetPointBuffer()) return false;
    m_points = source->GetPointBuffer();
    m_pointCount = source->GetPointCountBuffer();
    m_gridToWorld = source->GetGridToWorld();
    if (!m_pointCount) {
        TESS_LOG(2, kSource, "m_pointCountBuffer != 0") << "Error: a point cache without its point count";
        return false;
    }
    if (!m_pointDispatch) {
        m_pointDispatch.Reset(new D3D11::DrawIndirectArgumentBuffer());
        // The arguments buffer is made once and kept. If creation fails it is dropped again, the
        // call returns false, and the next call retries.
        if (!m_pointDispatch->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_pointDispatch.Reset();
        m_generator.Reset(new D3D11::GenerateDrawCall());
    }
    if (!m_pointDispatch) return false;
    // One thread per point, 256 to a group, however many there are.
    m_generator->GenerateDispatch(m_pointDispatch.Get(), m_pointCount, 0, 256, UINT32_MAX);
    SetBuffer(m_effect, "POINTBUFFER", m_points, false);
    SetBuffer(m_effect, "POINTCOUNTBUFFER", m_pointCount, false);
    return true;
}

void SkyLightNode::GenerateImperfectShadowMaps(RenderContext* context)
{
    GpuMarker marker("SkyLight_GenerateImperfectShadowMaps");
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache) return;
    const uint32_t n = m_numDirections, size = m_shadowMapSize;
    // There is one slice per direction, so a change of count or map size calls for a new atlas.
    if (m_imperfectAtlas && (m_imperfectAtlas->GetDesc().ArraySize != n || m_imperfectAtlas->GetDesc().Width != size)) {
        cache->UnlockTextureArray(m_imperfectAtlas);
        m_imperfectAtlas = nullptr;
    }
    if (!m_imperfectAtlas) {
        m_imperfectAtlas = cache->GetTextureArray(int32_t(size), int32_t(size), n, Gpu::FORMAT_R32_TYPELESS,
                                                  Gpu::FORMAT_R32_FLOAT, false, 1, true, 0, 0);
        if (!m_imperfectAtlas) return;
        const float one = 1.0f;
        uint32_t bits;
        // The clear takes raw bits, so 1.0f is passed as its bit pattern; converting it to an
        // integer would give 1, a depth of almost 0. Maps waiting for their first turn then hold
        // no occluder.
        std::memcpy(&bits, &one, 4);
        m_imperfectAtlas->ClearUnorderedAccessView(bits);
        m_imperfectMapOffset = 0;
    }
    BaseShader* e = m_effect;
    // All three techniques are checked together, before binding anything, so the sequence is not
    // left half done. The cleared atlas remains if one is missing.
    if (!e->GetTechnique("GenerateImperfectShadowMapTransforms") || !e->GetTechnique("RasteriseImperfectShadowMap") ||
        !e->GetTechnique("ClearImperfectShadowMap"))
        return;
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("POINTGRIDTOWORLD")) p->SetMatrix(m_gridToWorld);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("WORLDTOSKY")) p->SetMatrix(m_worldMatrix);
    SetBuffer(e, "SAMPLECOLOURBUFFER", m_colourBuffer.Get(), false);
    SetBuffer(e, "SAMPLEPOSITIONBUFFER", m_positionBuffer.Get(), false);
    SetUInt(e, "SHADOWMAPSIZE", size);
    // The atlas is about to be written, so its read slot is emptied first; the transform buffer
    // gets the same treatment below.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("IMPERFECTSHADOWMAPATLAS")) p->SetTextureArray(nullptr);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("RWIMPERFECTSHADOWMAPATLAS"))
        p->SetUnorderedAccessView(m_imperfectAtlas->GetUnorderedAccessView());
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SKYDOMERADIUS")) p->SetFloat(m_skyDomeRadius.GetValue());
    SetBuffer(e, "SAMPLETRANSFORMBUFFER", nullptr, false);
    SetBuffer(e, "RWSAMPLETRANSFORMBUFFER", m_transformBuffer.Get(), true);
    SetUInt(e, "NUMSHADOWMAPS", n);
    Dispatch(e, context, "GenerateImperfectShadowMapTransforms", (n + 63) / 64, 1, 1);
    // The transforms change from output to input here: write slot emptied, compute writes unbound,
    // then bound for reading by the rasterising pass.
    SetBuffer(e, "RWSAMPLETRANSFORMBUFFER", nullptr, true);
    UnbindComputeWrites();
    SetBuffer(e, "SAMPLETRANSFORMBUFFER", m_transformBuffer.Get(), false);

    SetUInt(e, "SHADOWMAPINDEXOFFSET", m_imperfectMapOffset);
    // NUMSHADOWMAPS has two uses: the transform pass took the full count, while the next two
    // passes work on the 8 maps starting at SHADOWMAPINDEXOFFSET. The full count is put back after
    // them.
    SetUInt(e, "NUMSHADOWMAPS", kImperfectMapsPerFrame);
    // Moves on after this frame's offset was bound. With 128 directions the offsets run 0, 8 and
    // so on to 120, then return to 0.
    m_imperfectMapOffset = (m_imperfectMapOffset + kImperfectMapsPerFrame) % n;
    Dispatch(e, context, "ClearImperfectShadowMap", (size + 8) / 8, (size + 8) / 8, 1);
    if (e->SetTechnique(e->GetTechnique("RasteriseImperfectShadowMap")))
        e->DispatchAllPassesIndirect(*context, m_pointDispatch.Get());
    SetUInt(e, "NUMSHADOWMAPS", n);
    // The atlas is read when the light is evaluated, so its write binding is released both in the
    // effect and on the device.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("RWIMPERFECTSHADOWMAPATLAS")) p->SetUnorderedAccessView(nullptr);
    UnbindComputeWrites();
}

} // namespace Tessarine::Fwd
