/*
 * Bins live GPU particles into a grid of cells with compute passes, then repaints a buffer of each
 * render layer from that grid in a full-screen draw. Render only queues jobs; the work happens in
 * ExecutePostLighting, which builds the grid with BuildGrid and then calls DrawPass, which calls
 * PaintLayer for each layer. The steps share m_particleBuffers, the two grid matrices and the
 * borrowed grid resources, so painting must follow a successful build in the same frame. A null
 * m_gridOffset is what tells DrawPass that there is no grid to paint from.
 */
#include "fwd/particles/ParticleGPURenderToSurfacesNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/familybase/DeferredSurfacePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/WhiteTexture.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPURenderToSurfacesNodeListed =
        Scenegraph::ListParameterTable("ParticleGPURenderToSurfacesNode", kParticleGPURenderToSurfacesNodeParameters);

} // namespace

namespace {

// One effect pointer for the whole file: the constructor hands it to the base together with
// kEffectName, so nodes of this type share it. Values bound by one node therefore stay visible to
// the next, which is why parameters are bound again before use.
BaseShader* g_renderToSurfacesShader = nullptr;

// Binds a writable view by semantic and skips a semantic the effect does not have. Passing null
// clears the slot, which BuildGrid does before reading the same volume.
void SurfaceBindUAV(BaseShader* effect, const char* semantic, Platform::Gpu::UnorderedAccessView* view)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUnorderedAccessView(view);
}

void SurfaceBindVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetVolumeTexture(volume);
}

} // namespace

// Worked out on each call, so a change of m_outputTarget takes effect without rebuilding the job.
// The cast relies on the job having been created by this node type, as the constructor does.
// Without a renderer the composite value is returned.
int32_t ParticleGPURenderToSurfacesPostLightingRender::GetPriority()
{
    auto* node = static_cast<ParticleGPURenderToSurfacesNode*>(m_renderer);
    if (node
        && (node->m_outputTarget == ParticleGPURenderToSurfacesNode::kBakedShadow
            || node->m_outputTarget == ParticleGPURenderToSurfacesNode::kAlbedo))
        return 5000;
    return 6000000;
}

ParticleGPURenderToSurfacesNode::ParticleGPURenderToSurfacesNode()
    : WithParameters(g_renderToSurfacesShader, kEffectName)
{
    Scenegraph::NameParameters(*this, kParticleGPURenderToSurfacesNodeParameters);
    for (uint32_t prime : {uint32_t(ObjectNodeInput::kTextNode), uint32_t(ObjectNodeInput::kPrimitive3DNode),
                           uint32_t(ObjectNodeInput::kKinectMeshNode), uint32_t(ObjectNodeInput::kObjectNode),
                           uint32_t(ObjectNodeInput::kMeshingMeshGeneratorNode)})
        m_affectedObjects.AddAcceptedType(prime);
    ResetEnvelopes({&m_particleSize, &m_particleXScale, &m_particleYScale, &m_particleAlpha, &m_visible,
                    &m_sizeRandomness, &m_rotationRandomness, &m_screenSizeMin, &m_screenSizeMax, &m_depthBias,
                    &m_motionBlurAmount, &m_textureAnimationRate});
    m_gridToWorld.SetIdentity();
    m_worldToGrid.SetIdentity();
    SetJobs(new ParticleGPURenderToSurfacesPreRender(this), new ParticleGPURenderToSurfacesPostLightingRender(this),
            new ParticleGPURenderToSurfacesPostRender(this));
    // Takes the reference that the destructor gives back. SetTexture and Render fall back to this
    // texture, so it has to live as long as the node.
    m_defaultTexture = TakeWhiteTexture();
}

// Grid resources may still be borrowed here if no post-render job ran after the last build, so
// they go back to the cache first.
ParticleGPURenderToSurfacesNode::~ParticleGPURenderToSurfacesNode()
{
    ReleaseFrameResources();
    ReleaseWhiteTexture(m_defaultTexture);
}

// The 2 must match the number of inputs pushed here, because the base adds its own inputs and its
// own count after them.
int32_t ParticleGPURenderToSurfacesNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundsNode);
    out.PushBack(&m_affectedObjects);
    return 2 + ParticleGPURenderNode::GetNodeInputs(out);
}

// Null selects the white default rather than clearing the texture, so particles are then drawn
// untextured. No reference is taken on the texture passed in.
void ParticleGPURenderToSurfacesNode::SetTexture(D3D11::Texture* texture)
{
    m_texture = texture ? texture : m_defaultTexture;
}

// Prepares the node for the frame and queues its jobs; nothing is drawn here. A node that is
// disabled or has no scene context leaves before any state changes.
void ParticleGPURenderToSurfacesNode::Render(Scenegraph::RenderContext* sceneContext,
                                             Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled || !sceneContext) return;
    TESS_GUARD_VOID(GetPreRenderJob(), Error, GetLogSource(), "m_preRender", "renderer has no pre-render job");
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_activeShader) m_activeShader = GetOwnShader();
    if (!m_texture) m_texture = m_defaultTexture;
    // Drops the buffers of the previous frame. If nothing sets them again before the post-lighting
    // job, ExecutePostLighting returns without painting.
    m_particleBuffers = nullptr;
    // A usage count above zero means the pre-render job is already in use, so the three jobs are
    // not queued a second time.
    if (m_activeShader && manager && GetPreRenderJob()->GetUsageCount() == 0) QueueJobs(context, manager);
    ++m_frameCounter;
}

// Picks the places where the jobs run. With a lighting pass, the pre-render and post-lighting jobs
// both follow it; without one, the first becomes a manager operation and the second runs ahead of
// the main pass. With neither pass, painting is not queued at all.
void ParticleGPURenderToSurfacesNode::QueueJobs(RenderContext*, RenderManager* manager)
{
    if (RenderPass* lighting = manager->GetRenderPass(kLightingPass)) {
        lighting->AddPostRenderJob(GetPreRenderJob());
        lighting->AddPostRenderJob(GetPostLightingJob());
    } else {
        manager->AddPreRenderOperation(GetPreRenderJob());
        if (RenderPass* main = manager->GetRenderPass(kMainPass)) main->AddPreRenderJob(GetPostLightingJob());
    }
    // Clean-up waits until the main pass is done. When there is no main pass this job is not
    // queued, and the grid is given back by the next ExecutePostLighting or the destructor
    // instead.
    if (RenderPass* main = manager->GetRenderPass(kMainPass)) main->AddPostRenderJob(GetPostRenderJob());
}

// Can run more than once for the same grid, for example from the post-render job and again at the
// next ExecutePostLighting. It therefore depends on GiveBack accepting a null pointer and leaving
// the member null.
void ParticleGPURenderToSurfacesNode::ReleaseFrameResources()
{
    ParticleScreen::GiveBack(m_gridCount);
    ParticleScreen::GiveBack(m_gridOffset);
    ParticleScreen::GiveBack(m_cellIndices);
}

void ParticleGPURenderToSurfacesNode::ExecutePostRender(RenderContext*, RenderManager*) { ReleaseFrameResources(); }

// Builds a row-vector matrix, with the translation in row 3. A grid coordinate c becomes 2c - 1,
// so 0 gives -1, 0.5 gives 0 and 1 gives 1. The bounds matrix is multiplied on the right so that
// it applies after this remapping; swapping the factors would scale the box's translation too.
Core::Matrix44 ParticleGPURenderToSurfacesNode::GetGridToWorld() const
{
    Core::Matrix44 m;
    m.SetIdentity();
    for (int a = 0; a < 3; ++a) {
        m.m[a][a] = 2.0f;
        m.m[3][a] = -1.0f;
    }
    if (m_boundsNode.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* bounds = m_boundsNode.GetNode(0)) m = m * bounds->m_worldMatrix;
    return m;
}

// Compares each linked node with the mesh elements of one layer. Nothing linked means all objects
// are affected, while links without a match in the layer give 0, which makes PaintLayer skip it. A
// null manager also gives 0 once something is linked.
uint32_t ParticleGPURenderToSurfacesNode::GetAffectedObjectMask(RenderManager* manager, int32_t layerId) const
{
    if (m_affectedObjects.GetNumLinks() == 0) return ~0u;
    uint32_t mask = 0;
    if (!manager) return mask;
    for (uint32_t link = 0; link < m_affectedObjects.GetNumLinks(); ++link) {
        Scenegraph::BaseNode* linked = m_affectedObjects.GetNode(link);
        if (!linked) continue;
        for (int32_t i = 0; i < manager->GetMeshElementCount(); ++i) {
            const MeshRenderElement* element = manager->GetMeshElement(i);
            const int32_t id = element ? element->GetObjectIndex() : -1;
            // Missing elements get id -1 and drop out here, as do indices from 256 up and elements
            // of other layers.
            if (id < 0 || id >= kMaxObjectIndex || element->GetLayerId() != layerId) continue;
            // The mask has 32 bits, so indices wrap: index 5 and index 37 both set bit 5, since 37
            // % 32 = 5.
            if (element->m_node == linked) mask |= 1u << (uint32_t(id) % 32u);
        }
    }
    return mask;
}

// Binds the sprite settings that the grid passes and the painting have in common. It runs once
// before BuildGrid and again for each painted layer, and it reads the context's world matrix
// state, so callers set that first.
void ParticleGPURenderToSurfacesNode::SetShaderParameters(RenderContext* context)
{
    BaseShader* effect = m_activeShader;
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect) return;
    using namespace ObjectCompute;
    // The buffer set's master scale multiplies both the particle size and the size limits, which
    // keeps them in proportion. With a master of 2, a size of 0.5 is bound as 1.
    const float master = buffers ? buffers->m_masterSizeScale : 1.0f;
    BindScreenParameters(context, effect, m_sorter.GetCellIndexBuffer(), m_particleAlpha.GetValue(),
                         m_particleSize.GetValue() * master);
    BindSpriteShape(effect, m_particleXScale.GetValue(), m_particleYScale.GetValue(), m_sizeRandomness.GetValue(),
                    m_rotationRandomness.GetValue());
    // The amount is scaled by 30 before it reaches the shader, so 0.5 is bound as 15.
    BindFloat(effect, "MOTIONBLURAMOUNT", m_motionBlurAmount.GetValue() * 30.0f);
    effect->SetTexture("PARTICLETEXTURE", m_texture);
    ParticleScreen::BindDepthOfField(effect, context);
    BindUInt(effect, "USEPIXELMODE", m_pixelAlignOutput != 0 ? 1u : 0u);
    BindUInt(effect, "ROTATIONFOLLOWSDIRECTION", m_rotationFollowsDirection != 0 ? 1u : 0u);
    BindUInt(effect, "BLENDMODEMAX", m_particleBlendMode == kMax ? 1u : 0u);
    float limits[2] = {m_screenSizeMin.GetValue(), m_screenSizeMax.GetValue()};
    if (m_sizeLimitsInPixels) {
        uint32_t width = 1, height = 1;
        ParticleScreen::GetViewportSize(width, height);
        limits[0] /= float(width);
        limits[1] /= float(height);
    }
    ParticleScreen::BindFloat2(effect, "SIZELIMITS", limits[0] * master, limits[1] * master);
    m_animation.Bind(effect, m_texture != nullptr, m_textureAnimationRate.GetValue());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BILLBOARDTRANSFORM")) {
        Core::Matrix44 identity;
        identity.SetIdentity();
        p->SetMatrix(identity);
    }
}

// Binds the finished grid for reading. BuildGrid leaves the count volume unbound after its offset
// pass, so painting needs this call even straight after a build.
void ParticleGPURenderToSurfacesNode::BindGrid(BaseShader* effect) const
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDTOWORLDTRANSFORM")) p->SetMatrix(m_gridToWorld);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLDTOGRIDTRANSFORM")) p->SetMatrix(m_worldToGrid);
    SurfaceBindVolume(effect, "GRIDCOUNTTEXTURE", m_gridCount);
    SurfaceBindVolume(effect, "GRIDOFFSETTEXTURE", m_gridOffset);
    ObjectCompute::Bind(effect, "PARTICLEINDEXBUFFER", m_cellIndices);
}

// Runs three compute passes: count the particles per cell, derive an offset per cell from the
// counts, then write particle indices into the cell lists. On true the members hold the borrowed
// grid until ReleaseFrameResources; on false nothing stays borrowed. The caller must have released
// the previous grid, since the members are overwritten.
bool ParticleGPURenderToSurfacesNode::BuildGrid(RenderContext* context, BaseShader* effect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!cache || !buffers || buffers->m_particleCount == 0) return false;
    const uint32_t capacity = buffers->m_particleCount;
    // Both matrices are kept in members so that BindGrid hands painting the same placement the
    // particles were binned with, even if the bounds node changes in between.
    m_gridToWorld = GetGridToWorld();
    m_worldToGrid = Core::MatrixInverse(nullptr, m_gridToWorld);
    ObjectCompute::BindFloat(effect, "GRIDSIZE", float(kGridSize));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDTOWORLDTRANSFORM")) p->SetMatrix(m_gridToWorld);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLDTOGRIDTRANSFORM")) p->SetMatrix(m_worldToGrid);
    GpuMarker marker("RenderToSurfacesGenerateGrid");

    using Platform::Gpu::FORMAT_R32_UINT;
    m_gridCount = cache->GetVolumeTexture(kGridSize, kGridSize, kGridSize, FORMAT_R32_UINT, FORMAT_R32_UINT, 1, true);
    m_gridOffset = cache->GetVolumeTexture(kGridSize, kGridSize, kGridSize, FORMAT_R32_UINT, FORMAT_R32_UINT, 1, true);
    // Eight cells per particle.
    m_cellIndices = capacity <= 0xFFFFFFFFu / 8u ? cache->GetStructuredBuffer(capacity * 8u, 4, false, false) : nullptr;
    D3D11::StructuredBuffer* counter = cache->GetStructuredBuffer(4, 4, false, false);
    // The build needs all four resources, so one failure returns the rest. The index buffer is
    // also null above 536,870,911 particles, where eight entries per particle would overflow 32
    // bits: 536,870,912 x 8 wraps to 0.
    if (!m_gridCount || !m_gridOffset || !m_cellIndices || !counter) {
        ParticleScreen::GiveBack(counter);
        ReleaseFrameResources();
        return false;
    }
    // A volume borrowed from the cache may hold old values, and counting has to start from zero.
    m_gridCount->ClearUnorderedAccessView(0);
    SurfaceBindUAV(effect, "RWGRIDCOUNTTEXTURE", m_gridCount->GetUnorderedAccessView());
    ObjectCompute::Run(effect, "CountParticlesInCells", capacity, context);
    // Direct3D 11 does not allow a resource to be bound for writing and reading at once, so the
    // writable view goes before the volume is bound as an input below.
    SurfaceBindUAV(effect, "RWGRIDCOUNTTEXTURE", nullptr);

    SurfaceBindVolume(effect, "GRIDCOUNTTEXTURE", m_gridCount);
    counter->ClearUnorderedAccessView(0);
    ObjectCompute::Bind(effect, "RWCOUNTERBUFFER", counter);
    SurfaceBindUAV(effect, "RWGRIDOFFSETTEXTURE", m_gridOffset->GetUnorderedAccessView());
    // Runs over cells rather than particles: 64 / 4 = 16 groups per axis, 4,096 in total.
    if (D3D11::ShaderTechnique* t = effect->GetTechnique("GenerateCellOffsets"); t && effect->SetTechnique(t))
        effect->DispatchAllPasses(*context, kGridSize / 4, kGridSize / 4, kGridSize / 4);
    ParticleScreen::UnbindComputeViews();
    SurfaceBindUAV(effect, "RWGRIDOFFSETTEXTURE", nullptr);
    ObjectCompute::Bind(effect, "RWCOUNTERBUFFER", nullptr);
    SurfaceBindVolume(effect, "GRIDCOUNTTEXTURE", nullptr);

    SurfaceBindVolume(effect, "GRIDOFFSETTEXTURE", m_gridOffset);
    // The counts have served the offset pass. They are cleared so that the assignment pass starts
    // from zero instead of adding to the totals of the first pass.
    m_gridCount->ClearUnorderedAccessView(0);
    SurfaceBindUAV(effect, "RWGRIDCOUNTTEXTURE", m_gridCount->GetUnorderedAccessView());
    ObjectCompute::Bind(effect, "RWPARTICLEINDEXBUFFER", m_cellIndices);
    ObjectCompute::Run(effect, "AssignParticlesToCells", capacity, context);
    SurfaceBindUAV(effect, "RWGRIDCOUNTTEXTURE", nullptr);
    ObjectCompute::Bind(effect, "RWPARTICLEINDEXBUFFER", nullptr);
    // Only the offset pass uses the counter, so it goes back at once, while the volumes and index
    // buffer stay for painting.
    ParticleScreen::GiveBack(counter);
    return true;
}

// Builds the grid and paints from it. The world matrix has to be set before SetShaderParameters,
// and the parameters before BuildGrid, whose compute passes use the same effect.
void ParticleGPURenderToSurfacesNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!buffers || !context) return;
    if (!m_activeShader) m_activeShader = GetOwnShader();
    // Returns a grid left from an earlier frame before BuildGrid overwrites the pointers. It also
    // leaves m_gridOffset empty if the build fails.
    ReleaseFrameResources();
    BaseShader* effect = m_activeShader;
    if (!effect) return;
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldMatrices();
    SetShaderParameters(context);
    if (!BuildGrid(context, effect)) return;
    DrawPass(context, kMainPass);
}

// Shadow maps go to the base's drawing and need no grid. For the main pass, a visibility below
// 0.001 skips the painting, though the grid has already been built by then.
void ParticleGPURenderToSurfacesNode::DrawPass(RenderContext* context, int32_t passType)
{
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    RenderManager* manager = context ? context->GetRenderManager() : nullptr;
    BaseShader* effect = m_activeShader;
    if (passType != kMainPass || !manager || !effect || !m_particleBuffers || !m_particleBuffers->m_positionLife
        || m_visible.GetValue() < 0.001f || !m_gridOffset)
        return;
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i)
        if (RenderLayer* layer = manager->GetRenderLayer(i)) PaintLayer(context, manager, layer, effect);
}

// Paints one layer by drawing into a new target that reads the old one, then swapping the two in
// the layer. A layer is left as it was if it has no affected objects, lacks a needed buffer or no
// new target can be had.
void ParticleGPURenderToSurfacesNode::PaintLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                                 BaseShader* effect)
{
    const uint32_t mask = GetAffectedObjectMask(manager, layer->m_layerId);
    ObjectCompute::BindUInt(effect, "AFFECTINGOBJECTMASK", mask);
    if (mask == 0 || !layer->m_normalTarget || !layer->m_colourTarget || !layer->GetDepthStencil(context)) return;
    // Points at the layer's own member rather than copying it, so the swap below reaches later
    // users of the layer. Unknown target values fall back to the composite.
    D3D11::RenderTarget** slot = m_outputTarget == kBakedShadow ? &layer->m_bakedLightingTarget
                                 : m_outputTarget == kAlbedo    ? &layer->m_colourTarget
                                                                : &layer->m_compositionBuffer;
    D3D11::RenderTarget* source = *slot;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!source || !cache) return;
    const bool multisampled = source->GetSampleCount() > 1;
    const char* technique = multisampled ? "RenderPointsToScreen" : "RenderPointsToScreen1";
    if (!effect->GetTechnique(technique)) return;

    // The camera state is saved here and put back at the end, so the next layer and later passes
    // start from the same view.
    const Core::Matrix44 view = context->m_view;
    const Core::Matrix44 projection = context->m_projection;
    const MultiViewState views = context->m_activeViewState;
    context->m_world = m_particleBuffers->m_systemTransform;
    context->UpdateWorldMatrices();
    SetShaderParameters(context);
    BindGrid(effect);
    ObjectCompute::BindFloat(effect, "GRIDSIZE", float(m_gridOffset->GetDesc().Width));
    // The G-buffer colour carries the object indices the mask tests.
    BindDeferredSurfaceInputs(context, layer, effect, layer->m_colourTarget);
    // Exactly one of the two source slots is filled, matching the chosen technique; the other is
    // cleared so that no texture from an earlier draw stays bound.
    effect->SetTexture("SOURCEBUFFER", multisampled ? nullptr : source->GetTexture());
    effect->SetMultisampleTexture("SOURCEBUFFERMS", multisampled ? source->GetTexture() : nullptr);
    // Takes the source's size, format and sample count because it will replace the source in the
    // layer. A separate target is needed since a texture cannot be read while it is being drawn
    // to.
    D3D11::RenderTarget* painted = cache->GetRenderTarget(int32_t(source->GetWidth()), int32_t(source->GetHeight()),
                                                          source->GetFormat(), source->GetSampleCount());
    if (painted) {
        GpuMarker marker("RenderPointsToSurfaces");
        device->PushRenderTargets(&painted, 1, nullptr, false);
        ParticleScreen::DrawFullScreen(context, effect, technique);
        device->PopRenderTargets();
        // The layer gives up its old target and takes over the painted one, so it still holds one
        // target. A second node painting the same layer then reads this result as its source.
        cache->UnlockRenderTarget(source);
        *slot = painted;
    }
    // The old target is back in the cache and may be borrowed for drawing next, so it must not
    // stay bound as an input.
    effect->SetTexture("SOURCEBUFFER", nullptr);
    effect->SetMultisampleTexture("SOURCEBUFFERMS", nullptr);
    UnbindDeferredSurfaceInputs(effect);
    context->m_activeViewState = views;
    context->m_view = view;
    context->m_projection = projection;
    context->UpdateViewMatrices();
}

} // namespace Tessarine::Fwd
