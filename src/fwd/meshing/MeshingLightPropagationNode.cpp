/*
 * Lights a volume sampled from a procedural distance field and adds the result to the tiled
 * deferred lighting. Render registers two jobs. The first runs after the G-buffer pass, samples
 * the field into a distance volume, splats an optional point cache into a second volume and sweeps
 * both slice by slice into a shadow volume. The second runs in the light loop and applies those
 * volumes to a layer's tiles. The jobs meet only in the node's members: the borrowed volumes and
 * the grid matrix. The lighting job therefore needs the first one's output and returns early
 * without it.
 */
#include "fwd/meshing/MeshingLightPropagationNode.h"

#include "core/math/Colour.h"
#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/meshing/PointCacheSource.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <utility>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingLightPropagationNodeListed =
        Scenegraph::ListParameterTable("MeshingLightPropagationNode", kMeshingLightPropagationNodeParameters);

} // namespace

// Samples the field and sweeps the light after the G-buffer pass.
class MeshingLightPropagationPreRender : public RenderJob {
public:
    explicit MeshingLightPropagationPreRender(MeshingLightPropagationNode* node) : m_node(node) {}
    int32_t GetPriority() override { return MeshingLightPropagationNode::kPrePriority; }
    // Runs as a post job of the G-buffer pass, so the volumes exist before the light loop reads
    // them. The job is reference counted and can outlive its node, in which case the null pointer
    // makes it do nothing.
    void Execute(RenderContext* context, RenderManager* manager) override
    {
        if (m_node) m_node->GenerateDistanceFieldVolume(context, manager);
    }

    MeshingLightPropagationNode* m_node; // the owner; cleared before it goes
};

// Applies the propagated light in the deferred light loop of the layers
// the node was drawn in.
class MeshingLightPropagationLightingJob : public LightingRenderJob {
public:
    explicit MeshingLightPropagationLightingJob(MeshingLightPropagationNode* node) : m_node(node) {}
    int32_t GetPriority() override { return MeshingLightPropagationNode::kLightingPriority; }
    // Reached once for a layer being evaluated; the layer is passed on so that ApplyLighting takes
    // the tiles and colour target of that layer and not those of the context's current one.
    void EvaluateLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer) override
    {
        if (m_node) m_node->ApplyLighting(context, manager, layer);
    }

    MeshingLightPropagationNode* m_node; // the owner; cleared before it goes
};

namespace {

constexpr const char* kLightPropagationEffect = "MeshingLightPropagationShader.fx";
constexpr const char* kLightPropagationRenderEffect = "MeshingLightPropagationRenderShader.fx";
constexpr const char* kLightPropagationSource = "MeshingLightPropagationNode";
// Render looks the pass up by this type. If the manager has no such pass the pre job is not added,
// and no volumes are built that frame.
constexpr int32_t kLightPropagationGBufferPass = -5;
// Four half floats, 8 bytes a texel. The shadow volume, the two sweep slices and the point volume
// all use it, so values pass between them without a change of range.
constexpr Platform::Gpu::Format kLightPropagationLightFormat = Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
BaseShader* g_lightPropagationShader = nullptr;       // the tree template every root shares
BaseShader* g_lightPropagationRenderShader = nullptr; // the render effect every root shares

// Thread groups needed to cover the cells, rounded up and never 0. 100 cells in groups of 8 give
// (100 + 7) / 8 = 13 groups, which reach 104 cells; writes past the edge are dropped by Direct3D.
// The size passed in has to match the thread count the shader declares on that axis.
uint32_t LightPropagationGroups(uint32_t cells, uint32_t size) { return (std::max(cells, 1u) + size - 1) / size; }

// Null when there is no device, so callers test the result before borrowing.
D3D11::RenderTargetCache* LightPropagationCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Clears the eight compute write slots. Direct3D 11 will not keep a resource bound for reading
// while it is still bound for writing, so this has to come between a dispatch and the next pass
// that reads its output.
void LightPropagationUnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// A semantic the effect does not declare is skipped silently, here and in the setters below, so
// one set of calls serves effects that use only some of the parameters.
void LightPropagationSetMatrix(BaseShader* shader, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void LightPropagationSetColour(BaseShader* shader, const char* semantic, const float colour[4])
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(colour);
}

// A 2D texture bound by semantic: "RW" semantics take the unordered-access
// view, others the shader view; null unbinds.
void LightPropagationBindTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic);
    if (!p) return;
    // The choice rests on the first two letters alone: "RWSLICEDSTTEXTURE" gets the write view,
    // "SLICESRCTEXTURE" the read view. A semantic for reading must therefore not begin with RW.
    if (semantic[0] == 'R' && semantic[1] == 'W')
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
    else
        p->SetTexture(texture);
}

void LightPropagationSetBuffer(BaseShader* shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetStructuredBuffer(buffer);
}

void LightPropagationSetRaw(BaseShader* shader, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic))
        p->SetShaderResourceView(buffer ? buffer->GetShaderResourceView() : nullptr);
}

} // namespace

// The jobs are made once and live as long as the node; Render only registers them again. Each
// holds a plain pointer back to the node, not a reference, so there is no ownership cycle and the
// destructor has to clear both pointers.
MeshingLightPropagationNode::MeshingLightPropagationNode()
    : m_preRender(new MeshingLightPropagationPreRender(this))
    , m_lightingJob(new MeshingLightPropagationLightingJob(this))
    , m_pointGeometry(new BaseGeometry())
{
    Scenegraph::NameParameters(*this, kMeshingLightPropagationNodeParameters);
    // Restricts what may be linked to each input. The code that follows a link relies on these
    // types, apart from the point cache, whose interface is checked again by a cast.
    m_proceduralRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_lights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_pointCache.AddAcceptedType(kPointCacheNodeTypeId);
    // One vertex stands for one point, which is why SplatPoints can use the same number for
    // vertices and primitives.
    m_pointGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
    // The effects are shared through the two globals; each take here is paired with a
    // ReleaseClassEffect in the destructor.
    MeshingPass::TakeClassEffect(m_classShader, g_lightPropagationShader, kLightPropagationEffect);
    MeshingPass::TakeClassEffect(m_classRenderShader, g_lightPropagationRenderShader, kLightPropagationRenderEffect);
}

// Borrowed volumes go back first. The noise textures are unbound while the generated shader can
// still be reached, since they are destroyed with the members after this body and the shader would
// otherwise keep pointing at them.
MeshingLightPropagationNode::~MeshingLightPropagationNode()
{
    ReleaseFrameResources();
    if (m_noiseTextures)
        if (BaseShader* generated = m_generator.GetShader()) NoiseTextures::Unbind(generated);
    // The render manager may still hold a reference to a job, so the back pointers are cleared to
    // turn a late call into a no-op.
    if (m_preRender) m_preRender->m_node = nullptr;
    if (m_lightingJob) m_lightingJob->m_node = nullptr;
    m_documentShader.Reset();
    m_renderShader.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_lightPropagationShader);
    MeshingPass::ReleaseClassEffect(m_classRenderShader, g_lightPropagationRenderShader);
}

int32_t MeshingLightPropagationNode::ClampShadowSize(int32_t size)
{
    return std::clamp(size, kMinShadowSize, kMaxShadowSize);
}

int32_t MeshingLightPropagationNode::ClampShadowSlices(int32_t slices)
{
    return std::clamp(slices, kMinShadowSlices, kMaxShadowSlices);
}

// Takes a shared reference to an override for the class's render effect. Passing null removes the
// override, and GetRenderShader falls back to the shared one.
void MeshingLightPropagationNode::SetRenderShader(BaseShader* shader)
{
    m_renderShader = Core::Ref<BaseShader>::Share(shader);
}

BaseShader* MeshingLightPropagationNode::GetRenderShader() const
{
    return m_renderShader ? m_renderShader.Get() : m_classRenderShader.Get();
}

LightingRenderJob* MeshingLightPropagationNode::GetLightingJob() const { return m_lightingJob.Get(); }

// Appends this node's four inputs before those of the base and returns the combined count; if the
// base adds 3, the result is 7. The count has to match what was pushed.
int32_t MeshingLightPropagationNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    Scenegraph::NodeInput* own[] = {&m_proceduralRoot, &m_boundingBox, &m_lights, &m_pointCache};
    for (Scenegraph::NodeInput* input : own) out.PushBack(input);
    return int32_t(std::size(own)) + MeshingBaseRootNode::GetNodeInputs(out);
}

MeshingBaseRootNode* MeshingLightPropagationNode::GetEffectiveRoot() const { return LinkedRootOrThis(m_proceduralRoot); }

const PointCacheSource* MeshingLightPropagationNode::GetPointCache() const
{
    // Goes from the last link to the first, so the latest usable cache wins. The test happens
    // before the decrement, which keeps the unsigned index valid: three links visit 2, 1, 0 and no
    // links skip the loop. Nodes that lack the interface are passed over.
    for (uint32_t i = m_pointCache.GetNumLinks(); i-- > 0;)
        if (const auto* cache = dynamic_cast<const PointCacheSource*>(m_pointCache.GetNode(i))) return cache;
    return nullptr;
}

Core::Matrix44 MeshingLightPropagationNode::GetGridMatrix() const { return BoxWorldOrOwn(m_boundingBox); }

// The volumes are held until here because the lighting job reads them after the pre job has
// finished.
void MeshingLightPropagationNode::ReleaseFrameResources()
{
    MeshingPass::GiveBack(m_distanceVolume);
    MeshingPass::GiveBack(m_shadowVolume);
    MeshingPass::GiveBack(m_blurredShadow);
    MeshingBaseRootNode::ReleaseFrameResources();
}

void MeshingLightPropagationNode::DrawInViewport(Scenegraph::RenderContext* sceneContext)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_boundsDrawer) m_boundsDrawer = std::make_unique<BoundingBoxDrawer>();
    const Core::Colour colour(1.0f, 1.0f, 1.0f, 0.8f);
    const Core::Matrix44 grid = GetGridMatrix();
    if (!m_boundsDrawer->m_boxLines) m_boundsDrawer->Draw(context, nullptr, grid, colour);
    m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, grid, colour);
}

// Draws nothing itself: it readies the generated shader, registers the jobs and records the layer
// to be lit. It may run several times in a frame, once for each layer the node is drawn in, so
// registration has to tolerate repeats.
void MeshingLightPropagationNode::Render(Scenegraph::RenderContext* sceneContext,
                                         Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_preRender || !m_lightingJob) {
        Core::LogMessage(2, kLightPropagationSource, 214, "m_preRender");
        return;
    }
    // Without a render effect or a generated shader neither job is registered, so the node adds no
    // light.
    if (!GetRenderShader() || !PrepareGeneratedShader(false, true, GetEffectiveRoot())) return;
    // A usage count of 0 means the job is not registered yet, so a second Render in the same frame
    // does not sample the field twice.
    if (m_preRender->GetUsageCount() == 0)
        if (RenderPass* gbuffer = manager->GetRenderPass(kLightPropagationGBufferPass))
            gbuffer->AddPostRenderJob(m_preRender.Get());
    // A job not yet registered this frame starts a new list of layers.
    if (m_lightingJob->GetUsageCount() == 0) m_lightingJob->m_layers.SetCount(0);
    // Outside a layer the first one is used; with no layers at all there is nothing to light.
    RenderLayer* layer = context->m_currentRenderLayer;
    if (!layer && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    if (!layer) return;
    // A layer the job already covers is not added twice. An empty list takes the layer whatever
    // AppliesTo answers, so the list holds at least one layer when the job is handed over.
    if (!m_lightingJob->AppliesTo(layer) || m_lightingJob->m_layers.GetCount() == 0)
        m_lightingJob->m_layers.PushBack(layer);
    manager->AddLightingJob(m_lightingJob.Get());
}

void MeshingLightPropagationNode::GenerateDistanceFieldVolume(RenderContext* context, RenderManager* manager)
{
    // With motion blur the volumes are built in the first sub-frame only. With 4 sub-frames, the
    // calls at accumulated counts 1, 2 and 3 return here, before the volumes are given back, and
    // leave the existing ones in place.
    if (!context || (context->m_motionBlurSubFrames > 1 && context->m_accumulatedSubFrames > 0)) return;
    BaseShader* shader = m_documentShader ? m_generator.GetShader() : nullptr;
    if (!shader) return;
    using Format = Platform::Gpu::Format;
    // Last time's volumes go back before new ones are borrowed, so the cache can hand out the same
    // memory again.
    MeshingPass::GiveBack(m_distanceVolume);
    MeshingPass::GiveBack(m_shadowVolume);
    // Kept in a member so that SplatPoints and ApplyLighting work in exactly the grid the field
    // was sampled in, even if the bounding box moves in between.
    m_gridToWorld = GetGridMatrix();
    // Clamped while still signed: a setting of -5 becomes 1, where a cast first would give a huge
    // unsigned size that clamps to the maximum.
    const uint32_t r = uint32_t(std::clamp(m_shadowResolution, 1, kMaxShadowSize));
    const uint32_t z = uint32_t(std::clamp(m_shadowDepth, 1, kMaxShadowSlices));
    // Zero and negative scales become 0.001. Both the sampling and the sweep receive this same
    // value, so they agree on how distance is stored.
    const float alphaScale = std::max(m_depthAlphaScale.GetValue(), 0.001f);

    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
    MeshingBaseRootNode* root = GetEffectiveRoot();
    root->PrepareChildResources(context, m_gridToWorld, int32_t(r), int32_t(r), int32_t(z), 0, 1);
    if (!m_noiseTextures && D3D11::RenderDevice::GetInstance()) m_noiseTextures = std::make_unique<NoiseTextures>();
    if (m_noiseTextures) m_noiseTextures->Bind(shader);
    m_generator.SetNodeParameters(context, root, nullptr);
    // Set a second time because the tree's nodes have had the context since; whatever they left in
    // it, the dispatch sees the grid's matrix.
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();

    m_distanceVolume = MeshingPass::BorrowVolume(r, r, z, Format::FORMAT_R16_FLOAT);
    if (m_distanceVolume) {
        GpuMarker section("GenerateDistanceFieldVolume");
        LightPropagationSetMatrix(shader, "GRIDTOWORLD", m_gridToWorld);
        MeshingPass::SetGrid(shader, r, r, z);
        MeshingPass::SetFloat(shader, "ALPHADISTANCESCALE", alphaScale);
        MeshingPass::BindVolume(shader, "RWVOLUMETEXTURE", m_distanceVolume);
        // Without the technique the medium absorbs nothing.
        if (!MeshingPass::Run(context, shader, "GenerateDistanceField", LightPropagationGroups(r, 4),
                              LightPropagationGroups(r, 4), LightPropagationGroups(z, 4)))
            m_distanceVolume->ClearUnorderedAccessViewFloat(1.0f);
        // The volume must be off the write slots before the sweep below binds it for reading as
        // VOLUMETEXTURE.
        LightPropagationUnbindComputeViews();
        MeshingPass::BindVolume(shader, "RWVOLUMETEXTURE", nullptr);
    }
    // Nothing after this reads the tree: what its nodes borrowed goes back.
    root->ReleaseChildResources();
    // Tested only after the tree's resources have gone back, so a failed borrow does not leave
    // them held.
    if (!m_distanceVolume) return;

    BaseShader* render = GetRenderShader();
    D3D11::RenderTargetCache* cache = LightPropagationCache();
    if (!render || !cache) return;
    GpuMarker section("AccumulateShadowSlices");
    m_shadowVolume = MeshingPass::BorrowVolume(r, r, z, kLightPropagationLightFormat);
    // With no shadow volume ApplyLighting fails its own check and returns, so a failed borrow
    // costs the effect but not the frame.
    if (!m_shadowVolume) return;
    MeshingPass::BindVolume(render, "RWSHADOWVOLUMETEXTURE", m_shadowVolume);
    MeshingPass::BindVolume(render, "VOLUMETEXTURE", m_distanceVolume);
    if (render->GetTechnique("AccumulateShadowSlices")) {
        MeshingPass::SetGrid(render, r, r, z);
        MeshingPass::SetFloat(render, "ALPHADISTANCESCALE", alphaScale);
        MeshingPass::SetFloat(render, "SHADOWABSORB", m_shadowAbsorb.GetValue());
        MeshingPass::SetFloat(render, "BRIGHTNESS", m_brightness.GetValue());
        LightPropagationSetBuffer(render, "MATERIALPARAMETERSBUFFER", manager ? manager->GetBatchBuffer() : nullptr);
        LightPropagationSetColour(render, "TINTCOLOUR", m_colour);
        // Two slices that take turns as source and destination, since one texture cannot be read
        // and written through both views in a single dispatch. Either may be null, which skips the
        // sweep.
        D3D11::Texture* slices[2] = {
                cache->GetTexture(r, r, kLightPropagationLightFormat, kLightPropagationLightFormat, 1, true,
                                  kLightPropagationLightFormat),
                cache->GetTexture(r, r, kLightPropagationLightFormat, kLightPropagationLightFormat, 1, true,
                                  kLightPropagationLightFormat)};
        // The result is borrowed and this method gives it back below. Null means there are no
        // points to add, and the flag tells the shader so that it does not depend on an unbound
        // texture.
        D3D11::VolumeTexture* points = SplatPoints(context, manager, render, r, z);
        MeshingPass::BindVolume(render, "POINTVOLUMETEXTURE", points);
        MeshingPass::SetUInt(render, "POINTVOLUMEPRESENT", points ? 1u : 0u);
        if (slices[0] && slices[1]) {
            // The order is fixed, as each slice continues from the light left by the one before.
            // Slice 0 reads A and writes B, slice 1 reads B and writes A, and so on; the loop
            // cannot be split or reversed without changing the result.
            for (uint32_t s = 0; s < z; ++s) {
                LightPropagationBindTexture(render, "SLICESRCTEXTURE", slices[0]);
                LightPropagationBindTexture(render, "RWSLICEDSTTEXTURE", slices[1]);
                MeshingPass::SetUInt(render, "SHADOWSLICE", s);
                MeshingPass::Run(context, render, "AccumulateShadowSlices", LightPropagationGroups(r, 8),
                                 LightPropagationGroups(r, 8), 1);
                // Both views are cleared before the swap. Otherwise the texture just written would
                // still sit in a write slot when the next step binds it as the source.
                LightPropagationUnbindComputeViews();
                LightPropagationBindTexture(render, "RWSLICEDSTTEXTURE", nullptr);
                LightPropagationBindTexture(render, "SLICESRCTEXTURE", nullptr);
                std::swap(slices[0], slices[1]);
            }
        }
        // Unbound before it is given back, so the effect does not hold a texture the cache may
        // lend to someone else.
        MeshingPass::BindVolume(render, "POINTVOLUMETEXTURE", nullptr);
        for (D3D11::Texture* slice : slices)
            if (slice) cache->UnlockCacheEntry(cache->GetTextureList(), slice);
        MeshingPass::GiveBack(points);
    }
    // The write view goes first, then the same volume is bound for reading.
    MeshingPass::BindVolume(render, "RWSHADOWVOLUMETEXTURE", nullptr);
    MeshingPass::BindVolume(render, "SHADOWVOLUMETEXTURE", m_shadowVolume);
}

// Draws the linked point cache into a volume of the grid's size and returns it; the caller has to
// give it back. Null means no cache, no technique or no volume.
D3D11::VolumeTexture* MeshingLightPropagationNode::SplatPoints(RenderContext* context, RenderManager*,
                                                               BaseShader* render, uint32_t size, uint32_t depth)
{
    PointCacheView cache;
    if (const PointCacheSource* source = GetPointCache()) source->DescribePointCache(cache);
    D3D11::StructuredBuffer* pointBuffer = cache.pointBuffer;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* targets = LightPropagationCache();
    // Checked before anything is bound or borrowed, so this return leaves nothing to undo.
    if (!pointBuffer || !cache.pointCountBuffer || !device || !targets || !render->GetTechnique("RenderPoints"))
        return nullptr;
    LightPropagationSetBuffer(render, "POINTCACHELIGHTRESULTBUFFER", cache.lightResultBuffer);
    LightPropagationSetBuffer(render, "POINTCACHEPOINTBUFFER", pointBuffer);
    LightPropagationSetRaw(render, "POINTCACHECOUNTBUFFER", cache.pointCountBuffer);
    if (D3D11::ShaderParam* p = render->GetVariableBySemantic("POINTCACHEHIERARCHYTEXTURE"))
        p->SetTexture(cache.hierarchyTexture);
    // Scales by 0.5 and moves by 0.5, turning the grid's -1..1 into 0..1: -1 gives 0, 0 gives 0.5
    // and 1 gives 1. The product below applies from left to right: cache to world, world to grid,
    // grid to voxel coordinates.
    Core::Matrix44 toVoxel;
    toVoxel.m[0][0] = toVoxel.m[1][1] = toVoxel.m[2][2] = 0.5f;
    toVoxel.m[3][0] = toVoxel.m[3][1] = toVoxel.m[3][2] = 0.5f;
    LightPropagationSetMatrix(render, "POINTTOVOXELTRANSFORM",
                              cache.transform * ProceduralShaderGenerator::Inverse(m_gridToWorld) * toVoxel);
    // An upper bound taken from the buffer's capacity. The number actually drawn comes from the
    // cache's count buffer through the indirect arguments, so the CPU does not have to read it
    // back.
    const uint32_t elements = std::min(pointBuffer->GetElementCount(), kMaxPoints);
    m_pointGeometry->m_vertexCount = elements;
    m_pointGeometry->m_primitiveCount = elements;

    D3D11::VolumeTexture* points = targets->GetVolumeTexture(size, size, depth, kLightPropagationLightFormat,
                                                             kLightPropagationLightFormat, 1, false);
    if (!points) return nullptr;
    // A cached texture can still hold an earlier user's data; voxels that no point reaches must
    // read as zero.
    points->ClearUnorderedAccessView(0u);
    D3D11::RenderTarget* target = points->GetRenderTarget();
    // Created on first use and kept. If creation fails the reference is dropped, so the draw is
    // skipped this time and the next call tries again.
    if (!m_drawArguments && device) {
        m_drawArguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        if (!m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_drawArguments.Reset();
    }
    if (!m_generateDrawCall) m_generateDrawCall = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    // The pop sits inside this block, so it runs only after a push that succeeded. If the push
    // fails the cleared volume is still returned and adds no points.
    if (target && m_drawArguments && device->PushRenderTargets(&target, 1, nullptr, false)) {
        // Covers one full slice of the volume. The structure starts zeroed, so MaxDepth has to be
        // set or all depths would collapse to 0.
        Platform::Gpu::Viewport viewport{};
        viewport.Width = float(size);
        viewport.Height = float(size);
        viewport.MaxDepth = 1.0f;
        device->GetRenderTargetStack().SetViewport(viewport);
        m_generateDrawCall->GenerateDrawRaw(m_drawArguments.Get(), cache.pointCountBuffer, 0, 1);
        if (D3D11::ShaderTechnique* technique = render->GetTechnique("RenderPoints"); render->SetTechnique(technique))
            m_pointGeometry->DrawInstancedIndirect(context, render, nullptr, m_drawArguments.Get());
        device->PopRenderTargets();
    }
    for (const char* semantic : {"POINTCACHELIGHTRESULTBUFFER", "POINTCACHEPOINTBUFFER"})
        LightPropagationSetBuffer(render, semantic, nullptr);
    LightPropagationSetRaw(render, "POINTCACHECOUNTBUFFER", nullptr);
    return points;
}

// Adds the volumes' light to one layer by a compute pass over its tiles. It relies on the pre job
// having filled both volumes and m_gridToWorld.
void MeshingLightPropagationNode::ApplyLighting(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    BaseShader* render = GetRenderShader();
    if (!context || !manager || !m_documentShader || !m_generator.GetShader() || !m_distanceVolume || !render
        || !m_shadowVolume || manager->GetRenderLayerCount() == 0)
        return;
    // A null layer falls back to the current one, then to the first, which exists because an empty
    // layer list has already returned.
    if (!layer) layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    D3D11::RenderTarget* colour = layer ? layer->GetColourTarget() : nullptr;
    DeferredRenderer* renderer = manager->GetDeferredRenderer();
    DeferredLayerTiles* tiles = renderer ? renderer->GetLayerTiles(layer) : nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!colour || !tiles || !tiles->m_tileInfo || !tiles->m_tileCount || !tiles->m_pixelSampleInfo
        || !tiles->m_sampleSurfaces || !tiles->m_lighting || !device || !render->GetTechnique("ApplyLighting"))
        return;
    D3D11::DrawIndirectArgumentBuffer* arguments = MeshingPass::DispatchArguments(m_dispatchArguments);
    if (!m_generateDrawCall) m_generateDrawCall = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    // Tested before the push, so this return cannot leave a render target on the stack.
    if (!arguments) return;
    GpuMarker section("ApplyLightPropagation");
    if (!device->PushRenderTargets(&colour, 1, nullptr, false)) return;
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
    renderer->BindGBuffer(context, layer, render);
    renderer->BindTiles(render, *tiles);
    // The size of one pixel in 0..1 coordinates: a 1920 x 1080 target gives about 0.00052 and
    // 0.00093. The floor of 1 prevents a division by zero.
    const float inverse[2] = {1.0f / float(std::max(colour->GetWidth(), 1u)),
                              1.0f / float(std::max(colour->GetHeight(), 1u))};
    if (D3D11::ShaderParam* p = render->GetVariableBySemantic("INVRENDERTARGETSIZE")) p->SetFloat2(inverse);
    // The grid size is read from the volume itself, not from the settings, which are unclamped and
    // may have changed since it was built.
    const auto& desc = m_shadowVolume->GetDesc();
    MeshingPass::SetGrid(render, desc.Width, desc.Height, desc.Depth);
    LightPropagationSetColour(render, "TINTCOLOUR", m_colour);
    MeshingPass::BindVolume(render, "VOLUMETEXTURE", m_distanceVolume);
    MeshingPass::BindVolume(render, "SHADOWVOLUMETEXTURE", m_shadowVolume);
    MeshingPass::BindVolume(render, "SHADOWBLURTEXTURE", m_blurredShadow);
    MeshingPass::SetFloat(render, "BRIGHTNESS", m_brightness.GetValue());
    MeshingPass::SetFloat(render, "SUBSURFACEBLEND", m_subsurfaceBlend.GetValue());
    LightPropagationSetBuffer(render, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    // The pass writes into the layer's own lighting buffer, so the result joins the light gathered
    // there and not the colour target directly.
    if (D3D11::ShaderParam* p = render->GetVariableBySemantic("RWLIGHTINGMSAABUFFER"))
        p->SetUnorderedAccessView(tiles->m_lighting->GetUnorderedAccessView());
    // The group count comes from the tile count on the GPU, with a ceiling of the layer's tile
    // total or kMaxTileGroups, whichever is smaller, so one dispatch stays within bounds.
    m_generateDrawCall->GenerateDispatchRaw(arguments, tiles->m_tileCount, 0, 1,
                                            std::min(tiles->TileCount(), kMaxTileGroups));
    MeshingPass::RunIndirect(context, render, "ApplyLighting", arguments);
    // The lighting buffer leaves the write slots and the effect's parameter before the target is
    // popped, so later passes can bind it for reading.
    LightPropagationUnbindComputeViews();
    if (D3D11::ShaderParam* p = render->GetVariableBySemantic("RWLIGHTINGMSAABUFFER")) p->SetUnorderedAccessView(nullptr);
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd
