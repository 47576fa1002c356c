/*
 * Samples a tree of meshing nodes into height, colour, lighting and normal maps around a moving
 * focus, then draws them as a tessellated plane and as full-screen shadow and shading draws.
 * Render compiles the generated effect, queues the jobs and registers a callback element; the pre
 * job fills the maps that the later draws read. When the focus moves, the maps are shifted and
 * just the uncovered bands are sampled again. The draws share one generated shader and one
 * context, so each sets its parameters afresh through SetHeightmapParameters, which must follow
 * any change of focus.
 */
#include "fwd/meshing/MeshingHeightmapGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shading/MaterialNode.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingHeightmapGeneratorNodeListed =
        Scenegraph::ListParameterTable("MeshingHeightmapGeneratorNode", kMeshingHeightmapGeneratorNodeParameters);

} // namespace

// The root's jobs: the pre job makes the maps, the shadow and shading jobs
// work on the first layer after the G-buffer, the post job frees the
// children's per-frame resources.
class MeshingHeightmapGeneratorJob : public RenderJob {
public:
    MeshingHeightmapGeneratorJob(MeshingHeightmapGeneratorNode* owner, MeshingHeightmapGeneratorNode::JobKind kind)
        : m_owner(owner), m_kind(kind)
    {
    }
    int32_t GetPriority() override { return MeshingHeightmapGeneratorNode::GetJobPriority(m_kind); }
    void Execute(RenderContext* context, RenderManager* manager) override
    {
        // A pass can still hold a reference to the job after its node is destroyed. The destructor
        // clears m_owner, and such a job then does nothing.
        if (!m_owner || !context) return;
        switch (m_kind) {
        case MeshingHeightmapGeneratorNode::kPreJob:
            m_owner->GenerateMaps(context);
            break;
        case MeshingHeightmapGeneratorNode::kPostJob:
            m_owner->ReleaseChildResources();
            break;
        case MeshingHeightmapGeneratorNode::kShadowJob:
            m_owner->RenderHeightmapShadows(context, manager);
            break;
        case MeshingHeightmapGeneratorNode::kShadingJob:
            m_owner->RenderHeightmapShading(context, manager);
            break;
        }
    }

    MeshingHeightmapGeneratorNode* m_owner;
    MeshingHeightmapGeneratorNode::JobKind m_kind;
};

namespace {

using GpuFormat = Platform::Gpu::Format;
constexpr const char* kHeightmapEffect = "MeshingHeightmapGeneratorShader.fx";
constexpr int32_t kHmGBufferPass = -5;
constexpr int32_t kHmColourPass = 1;
constexpr uint32_t kHmMaterialTypeId = 1667;
constexpr uint32_t kHmMipTop = 128;
constexpr uint32_t kHmPlaneCells = 64;
// Roots obtain this through TakeShared and give it back through ReleaseShared; both are passed the
// global itself, so the pointer should not be released or replaced directly.
BaseShader* g_heightmapShader = nullptr; // shared by every root

D3D11::RenderTargetCache* HmCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Returns a texture the caller owns, or null after releasing a half-made one. Each level can be
// drawn to, while single-level views are made just for the levels that serve as a source: with 3
// levels those are 0 and 1, and with 1 level there are none.
D3D11::Texture* HmMakeHeightMap(uint32_t w, uint32_t h, uint32_t levels)
{
    auto* texture = new D3D11::Texture();
    bool made = texture->CreateWithMipRenderTargets(w, h, levels, GpuFormat::FORMAT_R16G16_FLOAT, GpuFormat::FORMAT_R16G16_FLOAT);
    // The levels the mips are made from are read one at a time.
    for (uint32_t level = 0; made && level + 1 < levels; ++level)
        made = texture->CreateLevelShaderView(level, GpuFormat::FORMAT_R16G16_FLOAT);
    if (!made) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void HmSetTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    // An effect without the semantic is passed over in silence, so the same setter calls can serve
    // effects that use different sets of variables.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void HmSetView(BaseShader* shader, const char* semantic, Platform::Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetShaderResourceView(view);
}

void HmSetFloat4(BaseShader* shader, const char* semantic, const float* value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(value);
}

// Draws the technique over the rectangle of the pushed targets; false
// when the effect lacks it or the targets cannot be bound.
bool HmDrawRegion(RenderContext* context, BaseShader* shader, BaseGeometry* quad, const char* technique,
                  D3D11::RenderTarget* const* targets, uint32_t count, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::ShaderTechnique* selected = shader->GetTechnique(technique);
    // These tests come before the push, so a refusal here leaves no targets behind that would need
    // a pop. An empty rectangle counts as not drawn.
    if (!device || !selected || !quad || w == 0 || h == 0) return false;
    if (!device->PushRenderTargets(targets, count, nullptr, false)) return false;
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::Viewport viewport;
        // The viewport confines the quad to the rectangle, which is what lets a band be redrawn
        // while the texels around it keep their contents.
        viewport.TopLeftX = float(x);
        viewport.TopLeftY = float(y);
        viewport.Width = float(w);
        viewport.Height = float(h);
        gpu->RSSetViewports(1, &viewport);
    }
    const bool drawn = shader->SetTechnique(selected) && quad->Render(context, shader);
    // The pop follows even when the technique could not be set, so that each successful push is
    // matched.
    device->PopRenderTargets();
    return drawn;
}

} // namespace

MeshingHeightmapGeneratorNode::MeshingHeightmapGeneratorNode()
    : m_preRender(new MeshingHeightmapGeneratorJob(this, kPreJob))
    , m_postRender(new MeshingHeightmapGeneratorJob(this, kPostJob))
    , m_shadowJob(new MeshingHeightmapGeneratorJob(this, kShadowJob))
    , m_shadingJob(new MeshingHeightmapGeneratorJob(this, kShadingJob))
{
    Scenegraph::NameParameters(*this, kMeshingHeightmapGeneratorNodeParameters);
    m_focusMover.AddAcceptedType(3);
    m_materialInput.AddAcceptedType(kHmMaterialTypeId);
    // Without a device the plane and the class shader stay empty. Render tests for both and
    // returns before it queues any job.
    if (!D3D11::RenderDevice::GetInstance()) return;
    m_plane.Reset(CreatePlaneGeometry(kHmPlaneCells, kHmPlaneCells, 1.0f, kPlaneXZ, 1.0f));
    BaseShader* shared =
            TakeShared(g_heightmapShader, [] { return BaseShader::CreateFromEmbedded(kHeightmapEffect).Detach(); });
    // The node takes its own reference before the one from TakeShared is given back, so the effect
    // has a holder throughout.
    m_classShader = Core::Ref<BaseShader>::Share(shared);
    ReleaseShared(shared, g_heightmapShader);
}

MeshingHeightmapGeneratorNode::~MeshingHeightmapGeneratorNode()
{
    // The shared noise textures may go before the generated effect.
    if (m_noiseTextures) NoiseTextures::Unbind(m_generator.GetShader());
    GiveBackMaps();
    // The jobs are reference counted and may outlive the node, so their way back to it is cut
    // here.
    for (Core::Ref<MeshingHeightmapGeneratorJob>* job : {&m_preRender, &m_postRender, &m_shadowJob, &m_shadingJob})
        if (*job) (*job)->m_owner = nullptr;
    // This may refer to the same effect as m_classShader, since Render copies it from there. It
    // goes first, so that the node's last reference is the one given up through ReleaseShared.
    m_documentShader.Reset();
    if (m_classShader) {
        BaseShader* shared = m_classShader.Detach();
        ReleaseShared(shared, g_heightmapShader);
    }
}

int32_t MeshingHeightmapGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_focusMover);
    out.PushBack(&m_materialInput);
    return 2 + MeshingBaseRootNode::GetNodeInputs(out);
}

int32_t MeshingHeightmapGeneratorNode::GetJobPriority(JobKind kind)
{
    switch (kind) {
    case kPreJob:
        return kPrePriority;
    case kPostJob:
        return kPostPriority;
    case kShadowJob:
        return kShadowPriority;
    case kShadingJob:
        return kShadingPriority;
    }
    return 0;
}

uint32_t MeshingHeightmapGeneratorNode::ClampGridSize(uint32_t size)
{
    // Map creation, size checks, texel conversion and shader parameters all take the size through
    // this function. Using a raw m_gridWidth in one of them would make the maps and the
    // coordinates disagree whenever the setting lies outside the limits.
    return std::clamp(size, kMinGridSize, std::min(kMaxGridSize, D3D11::RenderDevice::kMaxSize));
}

uint32_t MeshingHeightmapGeneratorNode::MipLevels(uint32_t width)
{
    uint32_t levels = 1;
    // Halves the width until it is 128 or less: 1024 passes through 512 and 256 to 128, giving 4
    // levels, while a width of 128 gives 1. The height plays no part.
    for (uint32_t w = width; w > kHmMipTop; w /= 2) ++levels;
    return levels;
}

Core::Vector3 MeshingHeightmapGeneratorNode::TexelToWorld(int32_t i, int32_t j) const
{
    // The map spans -scale to +scale on the node's local x and z axes. With a grid of 512 and
    // scale 10, i = 384 gives (0.75 x 2 - 1) x 10 = 5. Local y is 0, so the matrix's y row drops
    // out of the sum.
    const float scale = m_heightmapScale.GetValue();
    const float x = (float(i) / float(ClampGridSize(m_gridWidth)) * 2.0f - 1.0f) * scale;
    const float z = (float(j) / float(ClampGridSize(m_gridHeight)) * 2.0f - 1.0f) * scale;
    const Core::Matrix44& m = m_worldMatrix;
    return Core::Vector3(x * m.m[0][0] + z * m.m[2][0] + m.m[3][0], x * m.m[0][1] + z * m.m[2][1] + m.m[3][1],
                         x * m.m[0][2] + z * m.m[2][2] + m.m[3][2]);
}

void MeshingHeightmapGeneratorNode::WorldToTexel(const Core::Vector3& p, int32_t& i, int32_t& j) const
{
    // The reverse of TexelToWorld, with the local height ignored: local x = 5 at scale 10 on a
    // grid of 512 gives 512 x (0.25 + 0.5) = 384. The result is not limited to the grid, so a
    // distant point yields negative or large indices; the conversion to int cuts towards zero.
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, m_worldMatrix);
    const float x = p.x * inverse.m[0][0] + p.y * inverse.m[1][0] + p.z * inverse.m[2][0] + inverse.m[3][0];
    const float z = p.x * inverse.m[0][2] + p.y * inverse.m[1][2] + p.z * inverse.m[2][2] + inverse.m[3][2];
    // A scale of 0 is replaced by 1 to keep the divisions below defined.
    const float scale = m_heightmapScale.GetValue() != 0.0f ? m_heightmapScale.GetValue() : 1.0f;
    i = int32_t(float(ClampGridSize(m_gridWidth)) * (x / scale * 0.5f + 0.5f));
    j = int32_t(float(ClampGridSize(m_gridHeight)) * (z / scale * 0.5f + 0.5f));
}

void MeshingHeightmapGeneratorNode::GiveBackMaps()
{
    // The height map belongs to the node, whereas the other maps are on loan from the cache and
    // must be unlocked there. The pointers are cleared even when no cache is left, so a repeated
    // call has nothing more to give back.
    m_heightMap.Reset();
    if (D3D11::RenderTargetCache* cache = HmCache())
        for (D3D11::RenderTarget*& map : m_maps)
            if (map) cache->UnlockRenderTarget(map);
    for (D3D11::RenderTarget*& map : m_maps) map = nullptr;
}

void MeshingHeightmapGeneratorNode::ReleaseFrameResources()
{
    GiveBackMaps();
    MeshingBaseRootNode::ReleaseFrameResources();
}

// ---- per frame

void MeshingHeightmapGeneratorNode::Render(Scenegraph::RenderContext* sceneContext,
                                           Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    // The jobs and the element callback run after this method returns, when the context may carry
    // another time. They restore this one, so that the maps and the draws agree on it.
    m_storedTime = context->m_time;
    if (!m_preRender) {
        Core::LogMessage(2, "MeshingHeightmapGeneratorNode", 176, "m_preRender");
        return;
    }
    if (!m_documentShader) m_documentShader = m_classShader;
    if (!m_documentShader || !m_plane) return;
    // A new tree samples new maps.
    if (m_generator.NeedsRecompile(m_documentShader.Get(), this)) {
        // With the maps gone, AllocateMaps reports new ones in the pre job, and that forces a full
        // sampling even if the focus stands still.
        GiveBackMaps();
        m_generator.CompileForChildren(m_documentShader.Get(), this, false, true);
    }
    BaseShader* generated = m_generator.GetShader();
    if (!generated) return;
    // The pre job's count stands for the whole group: while it is still in use, another call of
    // Render queues none of the jobs again.
    if (m_preRender->GetUsageCount() == 0) {
        if (RenderPass* gbuffer = manager->GetRenderPass(kHmGBufferPass)) {
            gbuffer->AddPreRenderJob(m_preRender.Get());
            gbuffer->AddPostRenderJob(m_shadowJob.Get());
            gbuffer->AddPostRenderJob(m_shadingJob.Get());
        } else {
            // Without a G-buffer pass the maps are still made before rendering, but the
            // screen-space shadow and shading jobs are not queued, as they work on that pass's
            // layer.
            manager->AddPreRenderOperation(m_preRender.Get());
        }
        // The children's resources are released after the colour pass, so they last through the
        // draws before it.
        if (RenderPass* colour = manager->GetRenderPass(kHmColourPass)) colour->AddPostRenderJob(m_postRender.Get());
    }
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    MaterialNode* linked = nullptr;
    // A linked material counts only when it is enabled and of exactly this type, which is what
    // makes the static cast valid. Otherwise the node's own material fills the state.
    if (Scenegraph::BaseNode* node = m_materialInput.GetNode(0))
        if (node->m_enabled && node->GetTypeId() == kHmMaterialTypeId) linked = static_cast<MaterialNode*>(node);
    context->m_materialState.Reset();
    if (linked) linked->FillShadingState(context->m_materialState, context);
    else MaterialNode::FillShadingState(m_material, context->m_materialState, context);
    // Kept for the shading job, which runs later, when the context's material state may belong to
    // another element.
    std::copy(std::begin(context->m_materialState.m_colour), std::end(context->m_materialState.m_colour),
              m_elementColour);
    m_elementIndex = context->m_objectIndex;
    // The element carries neither geometry nor shader; its drawing is done by DrawElement, which
    // gets this node back as the user pointer.
    EffectRenderElement* element = manager->AddEffectRenderElement(context, nullptr, nullptr);
    if (!element) return;
    element->m_frustumCull = false;
    element->m_blended = m_material.m_modes[TessarineResource::MaterialParameters::kAlphaMode] > 1;
    element->m_callback = &MeshingHeightmapGeneratorNode::DrawElement;
    element->m_callbackUser = this;
    element->m_node = this;
}

bool MeshingHeightmapGeneratorNode::DrawElement(void* user, EffectRenderElement*, RenderContext* context,
                                                RenderManager*, int32_t passType, BaseShader*)
{
    auto* node = static_cast<MeshingHeightmapGeneratorNode*>(user);
    if (!node) return true;
    // Passes 0 and 3 take the forward technique and the G-buffer pass the deferred one; other pass
    // types draw nothing.
    if (context && (passType == 0 || passType == 3 || passType == kHmGBufferPass))
        node->RenderHeightmapGeometry(context, passType);
    return false;
}

void MeshingHeightmapGeneratorNode::SetHeightmapParameters(RenderContext* context, BaseShader* shader)
{
    if (!context || !shader) return;
    // This method leaves the context changed: the time becomes the stored one and the world matrix
    // becomes a plain translation to the window's centre. Callers that need another world matrix
    // afterwards have to set it again.
    context->m_time = m_storedTime;
    // Made on first use. The destructor takes its existence as the sign that noise textures were
    // bound and must be unbound from the generated effect.
    if (!m_noiseTextures) m_noiseTextures = std::make_unique<NoiseTextures>();
    m_noiseTextures->Bind(shader);
    const uint32_t w = ClampGridSize(m_gridWidth), h = ClampGridSize(m_gridHeight);
    MeshingPass::SetInt(shader, "OCTREELEVELOFFSETFROMLEAF", 0);
    MeshingPass::SetGrid(shader, w, h, 1);
    MeshingPass::SetFloat(shader, "HEIGHTMAPSCALE", m_heightmapScale.GetValue());
    // Only the first light is used. With no lights the position is the origin and the direction is
    // +x, while the four light colours are not written and keep their previous values.
    float lightPosition[3] = {0, 0, 0}, lightDirection[3] = {1, 0, 0};
    if (context->m_lights.GetCount() > 0) {
        const Scenegraph::LightRecord& light = context->m_lights[0];
        HmSetFloat4(shader, "LIGHTAMBIENTCOLOUR", light.ambientColour);
        HmSetFloat4(shader, "LIGHTFALLOFFCOLOUR", light.colour2);
        HmSetFloat4(shader, "LIGHTREVERSECOLOUR", light.colour3);
        HmSetFloat4(shader, "LIGHTCOLOUR", light.colour);
        for (int k = 0; k < 3; ++k) {
            lightPosition[k] = light.transform.m[3][k];
            // Towards the light: against the way it shines (its z axis).
            lightDirection[k] = -light.transform.m[2][k];
        }
    }
    MeshingPass::SetFloat3(shader, "VOXELLIGHTPOS", lightPosition[0], lightPosition[1], lightPosition[2]);
    MeshingPass::SetFloat3(shader, "VOXELLIGHTDIRECTION", lightDirection[0], lightDirection[1], lightDirection[2]);
    HmSetFloat4(shader, "HEMISPHERECOL0", m_hemisphereColour0);
    HmSetFloat4(shader, "HEMISPHERECOL1", m_hemisphereColour1);
    MeshingPass::SetFloat(shader, "RENDERCONTOURSBLEND", m_renderContoursBlend.GetValue());
    MeshingPass::SetFloat(shader, "CONSTANTCOLOURBLEND", m_constantColourBlend.GetValue());
    const float spacing = m_contourSpacing.GetValue();
    // A zero, negative or tiny spacing is raised to 0.0001, so the shader receives a positive
    // number.
    MeshingPass::SetFloat(shader, "CONTOURSPACING", spacing > 0.0001f ? spacing : 0.0001f);
    // The world matrix is the identity while the tree's parameters are set; the translation to the
    // window's centre comes only afterwards.
    context->m_world.SetIdentity();
    context->UpdateWorldMatrices();
    m_generator.SetNodeParameters(context, this, nullptr);
    // The window is centred where the focus points, axis-aligned.
    const Core::Vector3 centre = TexelToWorld(m_focusX, m_focusY);
    context->m_world.SetIdentity();
    context->m_world.m[3][0] = centre.x;
    context->m_world.m[3][1] = centre.y;
    context->m_world.m[3][2] = centre.z;
    context->UpdateWorldMatrices();
}

bool MeshingHeightmapGeneratorNode::AllocateMaps(uint32_t w, uint32_t h)
{
    // Becomes true as soon as one map had to be requested, even if the request failed. The result
    // therefore says that old contents cannot be relied on, not that the maps exist; GenerateMaps
    // tests the pointers separately.
    bool borrowed = false;
    D3D11::RenderTargetCache* cache = HmCache();
    if (!cache) return false;
    if (!m_heightMap) {
        // Stored because GenerateMips and ReprojectMaps need the count the texture was made with.
        m_heightMipLevels = MipLevels(w);
        m_heightMap.Reset(HmMakeHeightMap(w, h, m_heightMipLevels));
        borrowed = true;
    }
    for (int32_t map = kColourMap; map < kMapCount; ++map)
        if (!m_maps[map]) {
            m_maps[map] = cache->GetRenderTarget(int32_t(w), int32_t(h), GpuFormat::FORMAT_R8G8B8A8_UNORM, 1);
            borrowed = true;
        }
    return borrowed;
}

void MeshingHeightmapGeneratorNode::ReprojectMaps(RenderContext* context, BaseShader* shader, int32_t dx, int32_t dy)
{
    D3D11::RenderTargetCache* cache = HmCache();
    if (!cache || !shader->GetTechnique("ReprojectHeightmap")) return;
    const uint32_t w = ClampGridSize(m_gridWidth), h = ClampGridSize(m_gridHeight);
    MeshingPass::SetInt(shader, "REPROJECTOFFSETX", dx);
    MeshingPass::SetInt(shader, "REPROJECTOFFSETY", dy);
    // The height map (its first level; the mips are made again).
    if (D3D11::Texture* shifted = HmMakeHeightMap(w, h, m_heightMipLevels)) {
        D3D11::RenderTarget* target = shifted->GetLevelRenderTarget(0);
        HmSetTexture(shader, "REPROJECTHEIGHTMAPTEXTURE", m_heightMap.Get());
        HmDrawRegion(context, shader, m_quadGeometry, "ReprojectHeightmap", &target, 1, 0, 0, w, h);
        m_heightMap.Reset(shifted);
    }
    for (int32_t map : {int32_t(kColourMap), int32_t(kLightingMap), int32_t(kNormalMap)}) {
        D3D11::RenderTarget* old = m_maps[map];
        // The same exchange for the borrowed maps: take a target of equal format, draw the shifted
        // contents, then return the old one. The old pointers must not be null here, which
        // GenerateMaps has checked before calling.
        D3D11::RenderTarget* shifted = cache->GetRenderTarget(int32_t(w), int32_t(h), old->GetFormat(), 1);
        if (!shifted) continue;
        HmSetTexture(shader, "REPROJECTHEIGHTMAPTEXTURE", old->GetTexture());
        HmDrawRegion(context, shader, m_quadGeometry, "ReprojectHeightmap", &shifted, 1, 0, 0, w, h);
        cache->UnlockRenderTarget(old);
        m_maps[map] = shifted;
    }
    // The variable would otherwise go on naming a target that has just been returned to the cache.
    HmSetTexture(shader, "REPROJECTHEIGHTMAPTEXTURE", nullptr);
}

void MeshingHeightmapGeneratorNode::GenerateMips(RenderContext* context, BaseShader* shader)
{
    // Each level is drawn from the one above it, so the order matters and a missing target ends
    // the chain. Binding a view of just the source level keeps the level being written out of the
    // shader's input. Whole levels are redrawn even when only a band of level 0 changed.
    for (uint32_t level = 1; level < m_heightMipLevels; ++level) {
        D3D11::RenderTarget* target = m_heightMap->GetLevelRenderTarget(level);
        if (!target) break;
        HmSetView(shader, "HEIGHTMAPTEXTURE", m_heightMap->GetLevelShaderView(level - 1));
        HmDrawRegion(context, shader, m_quadGeometry, "GenerateMips", &target, 1, 0, 0, target->GetWidth(),
                     target->GetHeight());
    }
}

void MeshingHeightmapGeneratorNode::SampleRegion(RenderContext* context, BaseShader* shader, uint32_t x, uint32_t y,
                                                 uint32_t w, uint32_t h)
{
    // Level 0 of the height map is about to be a render target, so the texture must not stay bound
    // as an input.
    HmSetTexture(shader, "HEIGHTMAPTEXTURE", nullptr);
    D3D11::RenderTarget* heightTargets[2] = {m_heightMap->GetLevelRenderTarget(0), m_maps[kColourMap]};
    {
        GpuMarker section("GenerateHeightmap");
        HmDrawRegion(context, shader, m_quadGeometry, "GenerateHeightmap", heightTargets, 2, x, y, w, h);
    }
    // The cast comes before the product, so the multiplication is done in 64 bits. Where two bands
    // cross, the shared texels count twice, as they are sampled twice.
    m_lastSampledTexels += uint64_t(w) * h;
}

void MeshingHeightmapGeneratorNode::GenerateMaps(RenderContext* context)
{
    if (!context) return;
    context->m_time = m_storedTime;
    const uint32_t w = ClampGridSize(m_gridWidth), h = ClampGridSize(m_gridHeight);
    if (m_heightMap && (m_heightMap->GetWidth() != w || m_heightMap->GetHeight() != h)) GiveBackMaps();
    // GiveBackMaps clears the array during this walk; the remaining entries then read as null and
    // are skipped.
    for (D3D11::RenderTarget* map : m_maps)
        if (map && (map->GetWidth() != w || map->GetHeight() != h)) GiveBackMaps();
    BaseShader* shader = m_documentShader ? m_generator.GetShader() : nullptr;
    if (!shader || !m_quadGeometry) return;
    m_lastSampledTexels = 0;

    // The focus, in steps of 8 texels.
    Core::Vector3 focus(0, 0, 0);
    // With no focus node linked, the window follows the world origin.
    if (const Scenegraph::BaseNode* mover = m_focusMover.GetNode(0))
        focus = Core::Vector3(mover->m_worldMatrix.m[3][0], mover->m_worldMatrix.m[3][1], mover->m_worldMatrix.m[3][2]);
    int32_t fx = 0, fy = 0;
    WorldToTexel(focus, fx, fy);
    fx = RoundToStep(fx);
    fy = RoundToStep(fy);
    // The offset is measured from the focus of the previous run. It is stored at once because
    // SetHeightmapParameters centres the window on the new focus.
    const int32_t dx = fx - m_focusX, dy = fy - m_focusY;
    m_focusX = fx;
    m_focusY = fy;

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // The children prepare first, because the parameters set for them in the next call can depend
    // on what they made. The fluid node, for one, hands over a volume and matrices built during
    // preparation.
    PrepareChildResources(context, Core::Matrix44(), int32_t(w), int32_t(h), 1, 0, 1);
    SetHeightmapParameters(context, shader);

    const bool allocated = AllocateMaps(w, h);
    // A partial set is given up whole. The next run then finds no maps, requests them again and
    // samples everything, so the focus stored above loses nothing.
    if (!m_heightMap || !m_maps[kColourMap] || !m_maps[kNormalMap] || !m_maps[kLightingMap]) {
        GiveBackMaps();
        return;
    }
    // On a grid 512 wide, a shift of 512 or more leaves no old column inside the window, so
    // shifting would save nothing and everything is sampled.
    const bool full = m_alwaysRegenerate || allocated || uint32_t(std::abs(dy)) >= h || uint32_t(std::abs(dx)) >= w;
    if (!full) {
        // An unmoved focus keeps the maps as they are. Animation in the children therefore shows
        // only when m_alwaysRegenerate is set or when something else causes new sampling.
        if (dx == 0 && dy == 0) return;
        ReprojectMaps(context, shader, dx, dy);
    }
    SetHeightmapParameters(context, shader);

    // The texels to sample again: everything, or the uncovered bands.
    struct Band {
        uint32_t x, y, w, h;
    };
    Band bands[2];
    int32_t bandCount = 0;
    if (full) {
        bands[bandCount++] = {0, 0, w, h};
    } else {
        if (dy != 0) {
            // Moving to lower rows uncovers the start of the map and moving to higher rows its
            // end. With h = 512 and dy = -16, rows 0 up to 16 + kBandMargin are sampled; with dy =
            // 16, the same number at the end. The limit h - 1 keeps the band inside the map.
            const uint32_t n = std::min(uint32_t(std::abs(dy) + kBandMargin), h - 1);
            bands[bandCount++] = dy < 0 ? Band{0, 0, w, n} : Band{0, h - n, w, n};
        }
        if (dx != 0) {
            // The same for columns. A diagonal move produces both bands, and their common corner
            // is sampled in each.
            const uint32_t n = std::min(uint32_t(std::abs(dx) + kBandMargin), w - 1);
            bands[bandCount++] = dx < 0 ? Band{0, 0, n, h} : Band{w - n, 0, n, h};
        }
    }
    for (int32_t b = 0; b < bandCount; ++b) SampleRegion(context, shader, bands[b].x, bands[b].y, bands[b].w, bands[b].h);
    GenerateMips(context, shader);

    // The sampling and the mips are finished, so the whole height map can be bound again for the
    // lighting draw to read.
    HmSetTexture(shader, "HEIGHTMAPTEXTURE", m_heightMap.Get());
    HmSetTexture(shader, "HEIGHTNORMALTEXTURE", m_maps[kNormalMap]->GetTexture());
    GpuMarker section("GenerateLightingMap");
    D3D11::RenderTarget* lightingTargets[2] = {m_maps[kLightingMap], m_maps[kNormalMap]};
    // Lighting covers the same bands as the sampling; elsewhere the shifted lighting and normals
    // stay valid enough to be kept.
    for (int32_t b = 0; b < bandCount; ++b)
        HmDrawRegion(context, shader, m_quadGeometry, "GenerateLightingMap", lightingTargets, 2, bands[b].x,
                     bands[b].y, bands[b].w, bands[b].h);
    HmSetTexture(shader, "HEIGHTNORMALTEXTURE", nullptr);
}

void MeshingHeightmapGeneratorNode::RenderHeightmapGeometry(RenderContext* context, int32_t passType)
{
    BaseShader* shader = m_generator.GetShader();
    // The maps may be missing because the pre job has not run or could not allocate them. The
    // terrain is then left out of the frame, as it is when its visibility is below 0.1.
    if (!shader || !m_plane || !m_heightMap || !m_enabled || m_visible.GetValue() < 0.1f) return;
    for (int32_t map = kColourMap; map < kMapCount; ++map)
        if (!m_maps[map]) return;
    const char* technique = nullptr;
    if (passType == kHmGBufferPass) {
        RenderManager* manager = context->GetRenderManager();
        if (!manager || manager->GetRenderLayerCount() == 0) return;
        technique = "RenderHeightmapGeometryTessellationDeferred";
    } else {
        technique = "RenderHeightmapGeometryTessellation";
    }
    // Other elements may have used the context since the maps were made, so the time, the world
    // matrix and the shader values are set again.
    SetHeightmapParameters(context, shader);
    HmSetTexture(shader, "HEIGHTMAPTEXTURE", m_heightMap.Get());
    HmSetTexture(shader, "HEIGHTLIGHTINGTEXTURE", m_maps[kLightingMap]->GetTexture());
    HmSetTexture(shader, "HEIGHTCOLOURTEXTURE", m_maps[kColourMap]->GetTexture());
    HmSetTexture(shader, "HEIGHTNORMALTEXTURE", m_maps[kNormalMap]->GetTexture());
    MeshingPass::SetFloat(shader, "TESSELLATIONDISTANCESCALE", m_tessellationDistanceScale.GetValue());
    MeshingPass::SetFloat(shader, "MAXTESSELLATION", m_maxTessellation.GetValue());
    MeshingPass::SetFloat(shader, "SHADERLODDISTANCE", m_shaderLodDistance.GetValue());
    D3D11::ShaderTechnique* selected = shader->GetTechnique(technique);
    if (!selected || !shader->SetTechnique(selected)) return;
    GpuMarker section(passType == kHmGBufferPass ? "RenderHeightmapGeometryDeferred" : "RenderHeightmapGeometry");
    // The plane's triangles are submitted as patches of 3 control points, the form the
    // tessellation stages take. The ordinary topology is restored right after the draw, and the
    // exits above come before the change.
    m_plane->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST;
    m_plane->Render(context, shader);
    m_plane->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
}

} // namespace Tessarine::Fwd

namespace Tessarine::Fwd {

RenderLayer* MeshingHeightmapGeneratorNode::BeginScreenJob(RenderContext* context, RenderManager* manager,
                                                           int32_t& savedIndex)
{
    BaseShader* shader = m_generator.GetShader();
    // Each early exit returns null before the object index is touched, and savedIndex is then left
    // unwritten. A non-null layer obliges the caller to finish with EndScreenJob.
    if (!shader || !m_heightMap || !m_enabled || !m_quadGeometry || !manager || manager->GetRenderLayerCount() == 0)
        return nullptr;
    for (int32_t map = kColourMap; map < kMapCount; ++map)
        if (!m_maps[map]) return nullptr;
    RenderLayer* layer = manager->GetRenderLayer(0);
    if (!layer) return nullptr;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    SetHeightmapParameters(context, shader);
    savedIndex = context->m_objectIndex;
    // The draw runs under the index the terrain's element had in Render, and the caller's index
    // goes back in EndScreenJob.
    context->m_objectIndex = m_elementIndex;
    HmSetTexture(shader, "HEIGHTMAPTEXTURE", m_heightMap.Get());
    HmSetTexture(shader, "HEIGHTLIGHTINGTEXTURE", m_maps[kLightingMap]->GetTexture());
    HmSetTexture(shader, "HEIGHTCOLOURTEXTURE", m_maps[kColourMap]->GetTexture());
    HmSetTexture(shader, "HEIGHTNORMALTEXTURE", m_maps[kNormalMap]->GetTexture());
    HmSetTexture(shader, "DEPTHBUFFER", layer->GetDepthBuffer(context));
    // A layer without this target, or without a colour target below, binds null in place of a
    // texture left by an earlier layer.
    HmSetTexture(shader, "NORMALBUFFER", layer->m_normalTarget ? layer->m_normalTarget->GetTexture() : nullptr);
    HmSetTexture(shader, "COLOURBUFFER", layer->GetColourTarget() ? layer->GetColourTarget()->GetTexture() : nullptr);
    MeshingPass::SetFloat(shader, "TESSELLATIONDISTANCESCALE", m_tessellationDistanceScale.GetValue());
    MeshingPass::SetFloat(shader, "MAXTESSELLATION", m_maxTessellation.GetValue());
    MeshingPass::SetFloat(shader, "SHADERLODDISTANCE", m_shaderLodDistance.GetValue());
    return layer;
}

void MeshingHeightmapGeneratorNode::EndScreenJob(RenderContext* context, int32_t savedIndex)
{
    context->m_objectIndex = savedIndex;
    // The layer's buffers can become render targets again after the job, so they are released as
    // inputs. The node's own maps stay bound.
    if (BaseShader* shader = m_generator.GetShader())
        for (const char* semantic : {"DEPTHBUFFER", "NORMALBUFFER", "COLOURBUFFER"}) HmSetTexture(shader, semantic, nullptr);
}

void MeshingHeightmapGeneratorNode::RenderHeightmapShadows(RenderContext* context, RenderManager* manager)
{
    int32_t savedIndex = 0;
    RenderLayer* layer = BeginScreenJob(context, manager, savedIndex);
    if (!layer) return;
    // Without a shadow target the draw is skipped, but EndScreenJob below still runs to restore
    // the index.
    if (D3D11::RenderTarget* shadows = layer->AcquireBakedShadowTarget(context)) {
        GpuMarker section("RenderHeightmapShadows");
        HmDrawRegion(context, m_generator.GetShader(), m_quadGeometry, "RenderHeightmapShadows", &shadows, 1, 0, 0,
                     shadows->GetWidth(), shadows->GetHeight());
    }
    EndScreenJob(context, savedIndex);
}

void MeshingHeightmapGeneratorNode::RenderHeightmapShading(RenderContext* context, RenderManager* manager)
{
    int32_t savedIndex = 0;
    RenderLayer* layer = BeginScreenJob(context, manager, savedIndex);
    if (!layer) return;
    D3D11::RenderTarget* colour = layer->GetColourTarget();
    D3D11::RenderTargetCache* cache = HmCache();
    // The colour is read texel by texel: a multisampled G-buffer is left as it is.
    if (colour && cache && colour->GetSampleCount() == 1) {
        // The shader reads the layer's colour while it writes, so the result goes into a second
        // target of equal size and format, which then takes the first one's place.
        GpuMarker section("RenderHeightmapShading");
        D3D11::RenderTarget* shaded =
                cache->GetRenderTarget(int32_t(colour->GetWidth()), int32_t(colour->GetHeight()), colour->GetFormat(), 1);
        // The near terrain takes the material colour it was drawn with.
        float saved[4];
        // The context's colour is swapped for this one draw and put back whether or not the draw
        // succeeds.
        std::copy(std::begin(context->m_materialState.m_colour), std::end(context->m_materialState.m_colour), saved);
        std::copy(std::begin(m_elementColour), std::end(m_elementColour), context->m_materialState.m_colour);
        const bool drawn = shaded && HmDrawRegion(context, m_generator.GetShader(), m_quadGeometry,
                                                  "RenderHeightmapColours", &shaded, 1, 0, 0, colour->GetWidth(),
                                                  colour->GetHeight());
        std::copy(std::begin(saved), std::end(saved), context->m_materialState.m_colour);
        // On success the old colour target returns to the cache and the layer takes over the new
        // one. On failure the new target returns instead, and the layer keeps its picture.
        if (drawn) {
            cache->UnlockRenderTarget(colour);
            layer->m_colourTarget = shaded;
        } else if (shaded) {
            cache->UnlockRenderTarget(shaded);
        }
    }
    EndScreenJob(context, savedIndex);
}

} // namespace Tessarine::Fwd
