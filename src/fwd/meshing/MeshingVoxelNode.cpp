/*
 * Runs a voxel volume through a frame as separate render jobs: preparing the grid and its child
 * affectors, marching shadows, compositing to the screen and cleaning up. Render queues the jobs,
 * and each calls back into the node that owns it. PrepareVoxels binds the parameters and volumes
 * on the generated shader and lets the affectors work on m_textureSet. RenderRaymarchShadows
 * replaces the layer's baked shadow target and may keep the earlier one in m_keptShadowTarget,
 * which RenderToScreen reads and FinishFrame gives back. Targets and volumes are borrowed from a
 * cache, so each path that stops using one has to return it.
 */
#include "fwd/meshing/MeshingVoxelNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/VoxelRendererNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

// Forwards one stage of the frame to the node. m_owner is a plain pointer that the node's
// destructor clears, so a job still held by a queue after that does nothing and reports priority
// 0.
class MeshingVoxelJob : public RenderJob {
public:
    MeshingVoxelJob(MeshingVoxelNode* owner, MeshingVoxelNode::JobKind kind) : m_owner(owner), m_kind(kind) {}
    int32_t GetPriority() override { return m_owner ? m_owner->GetJobPriority(m_kind) : 0; }
    void Execute(RenderContext* context, RenderManager* manager) override
    {
        // The stages dereference the context without a test of their own in PrepareVoxels and
        // RenderToScreen, so this check is what protects them from a null one.
        if (!m_owner || !context) return;
        switch (m_kind) {
        case MeshingVoxelNode::kPreJob:
            m_owner->PrepareVoxels(context, manager);
            break;
        case MeshingVoxelNode::kRenderJob:
            m_owner->RenderToScreen(context, manager);
            break;
        case MeshingVoxelNode::kPostJob:
            m_owner->FinishFrame();
            break;
        case MeshingVoxelNode::kShadowJob:
            m_owner->RenderRaymarchShadows(context, manager);
            break;
        }
    }

    MeshingVoxelNode* m_owner;
    MeshingVoxelNode::JobKind m_kind;
};

namespace {

constexpr const char* kVoxelEffect = "MeshingVoxelsShader.fx";
BaseShader* g_meshingVoxelShader = nullptr; // shared by every voxel root

D3D11::RenderTargetCache* VoxelCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Takes the pointer by reference and clears it, so a second call on the same variable is harmless.
// Without a device there is no cache to unlock in, and the pointer is only cleared.
void VoxelGiveBack(D3D11::RenderTarget*& target)
{
    if (!target) return;
    if (D3D11::RenderTargetCache* cache = VoxelCache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

D3D11::RenderTarget* VoxelBorrowTarget(uint32_t width, uint32_t height, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = VoxelCache();
    // Sizes are raised to at least 1 because callers divide them: a quarter of a width of 3 is 0
    // in integer arithmetic. Returns null when there is no device or cache.
    return cache ? cache->GetRenderTarget(int32_t(std::max(width, 1u)), int32_t(std::max(height, 1u)), format, 1)
                 : nullptr;
}

void VoxelSetVector(BaseShader* shader, const char* semantic, const float* values)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(values);
}

// Draws a screen technique into one target.
void VoxelDrawInto(RenderContext* context, BaseShader* shader, const char* technique, D3D11::RenderTarget* target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // A null target or unknown technique draws nothing, so callers may pass on a failed borrow
    // unchecked. The technique is looked up before the push, which keeps pushes and pops paired on
    // each way out.
    if (!device || !target || !shader->GetTechnique(technique)) return;
    GpuMarker section(technique);
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    MeshingPass::DrawFullScreen(context, shader, technique);
    device->PopRenderTargets();
}

} // namespace

// Empties the set for reuse. With m_positionTexture gone, the next PrepareVoxels builds the
// position volume again; the two matrices stay and are overwritten there.
void MeshingVoxelTextureSet::Release()
{
    for (D3D11::VolumeTexture** volume : {&m_voxelTexture, &m_secondVolume, &m_brickMap, &m_positionTexture})
        MeshingPass::GiveBack(*volume);
    for (D3D11::StructuredBuffer*& buffer : m_buffers) MeshingPass::GiveBack(buffer);
    VoxelGiveBack(m_outputTarget);
    m_counters[0] = m_counters[1] = 0;
}

// Each job gets a raw pointer back to this node, while the node holds the jobs by reference.
MeshingVoxelNode::MeshingVoxelNode()
    : m_preRender(new MeshingVoxelJob(this, kPreJob))
    , m_renderJob(new MeshingVoxelJob(this, kRenderJob))
    , m_shadowJob(new MeshingVoxelJob(this, kShadowJob))
    , m_postRender(new MeshingVoxelJob(this, kPostJob))
{
    MeshingPass::TakeClassEffect(m_classShader, g_meshingVoxelShader, kVoxelEffect);
}

MeshingVoxelNode::~MeshingVoxelNode()
{
    ReleaseFrameResources();
    // The generated shader may still refer to the noise textures, so they are unbound in the
    // destructor body, while the members still exist.
    if (BaseShader* generated = m_generator.GetShader()) NoiseTextures::Unbind(generated);
    // The references held here may not be the last ones, so the jobs are cut off from the node
    // before it goes away.
    for (Core::Ref<MeshingVoxelJob>* job : {&m_preRender, &m_renderJob, &m_shadowJob, &m_postRender})
        if (*job) (*job)->m_owner = nullptr;
    m_documentShader.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_meshingVoxelShader);
}

// RenderToScreen reads the target that RenderRaymarchShadows sets aside, so the bases 100 and 1000
// must keep the shadow job ahead of the render job. The same bias goes into both, which moves them
// together among other jobs.
int32_t MeshingVoxelNode::GetJobPriority(JobKind kind) const
{
    switch (kind) {
    case kPreJob:
        return kPrePriority;
    case kRenderJob:
        return BiasedPriority(m_sortKeyBias, 100);
    case kShadowJob:
        return BiasedPriority(m_sortKeyBias, 1000);
    case kPostJob:
        return kPostPriority;
    }
    return 0;
}

Core::Matrix44 MeshingVoxelNode::GetGridToWorldTransform() const
{
    const Scenegraph::BaseNode* box = m_boundingBox.GetNode(0);
    // Matrices here act on row vectors, so the left factor applies first: the grid coordinate is
    // remapped, then placed by the box, whose corners lie at -1 and 1. Without a linked box the
    // node's own matrix is used.
    return MeshingPass::UnitToSigned() * (box ? box->m_worldMatrix : m_worldMatrix);
}

// Finds the largest view-space depth among the box's eight corners, as a limit for the ray march.
// The result can be negative when the whole box is behind the camera.
float MeshingVoxelNode::GetMaxRayDistance(const RenderContext* context) const
{
    const Scenegraph::BaseNode* box = m_boundingBox.GetNode(0);
    if (!box || !context) return 13.0f;
    const Core::Matrix44 m = box->m_worldMatrix * context->m_view;
    float farthest = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of the corner number pick the signs: corner 5 is binary 101, which
        // gives (1, -1, 1).
        const float p[3] = {corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
        // This is only the z component of the row vector times the matrix, with the translation
        // taken from row 3.
        farthest = std::max(farthest, p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2]);
    }
    return farthest;
}

// Returns this class's borrowed resources and then lets the base class do the same with its own.
void MeshingVoxelNode::ReleaseFrameResources()
{
    m_textureSet.Release();
    VoxelGiveBack(m_keptShadowTarget);
    MeshingBaseRootNode::ReleaseFrameResources();
}

void MeshingVoxelNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    QueueJobs(static_cast<RenderContext*>(sceneContext), static_cast<RenderManager*>(sceneManager), m_preRender.Get(),
              m_renderJob.Get(), m_postRender.Get(), "MeshingVoxelNode", 165, m_shadowJob.Get());
}

// Leaves m_textureSet alone, so the position volume and the last output image carry over to the
// next frame.
void MeshingVoxelNode::FinishFrame()
{
    ReleaseChildResources();
    VoxelGiveBack(m_keptShadowTarget);
}

// Shared by the prepare, shadow and screen stages, each of which calls it again so that the values
// match the context it draws with.
void MeshingVoxelNode::SetVoxelParameters(RenderContext* context, BaseShader* shader)
{
    SetSharedParameters(context, shader);
    if (!shader) return;
    MeshingPass::SetInt(shader, "APPLYBAKEDSHADOWS", m_applyBakedShadows ? 1 : 0);
    const float maxRay = GetMaxRayDistance(context);
    MeshingPass::SetFloat(shader, "MAXRAYDISTANCE", maxRay);
    // Fog starts one unit before the ray limit but not nearer than 12: a limit of 20 gives 19,
    // while the default limit of 13 and a limit of 5 both give 12.
    MeshingPass::SetFloat(shader, "FOGSTARTDISTANCE", maxRay - 1.0f > 12.0f ? maxRay - 1.0f : 12.0f);
    // The first light of the frame, else a light along x with its colours
    // as they were. Shadows are marched toward the light: against the way
    // it shines.
    if (context && context->m_lights.GetCount() > 0) {
        const Scenegraph::LightRecord& light = context->m_lights[0];
        MeshingPass::SetFloat3(shader, "VOXELLIGHTPOS", light.position.x, light.position.y, light.position.z);
        // A light shining straight down, (0, -1, 0), is passed as (0, 1, 0).
        MeshingPass::SetFloat3(shader, "VOXELLIGHTDIRECTION", -light.direction.x, -light.direction.y,
                               -light.direction.z);
        VoxelSetVector(shader, "LIGHTCOLOUR", light.colour);
        VoxelSetVector(shader, "LIGHTREVERSECOLOUR", light.colour2);
        VoxelSetVector(shader, "LIGHTFALLOFFCOLOUR", light.colour3);
        VoxelSetVector(shader, "LIGHTAMBIENTCOLOUR", light.ambientColour);
    } else {
        MeshingPass::SetFloat3(shader, "VOXELLIGHTPOS", 0.0f, 0.0f, 0.0f);
        MeshingPass::SetFloat3(shader, "VOXELLIGHTDIRECTION", 1.0f, 0.0f, 0.0f);
    }
}

// Needs a non-null context. Sets up the generated shader first and runs the affectors last, when
// the set already holds this frame's matrices and the position volume.
void MeshingVoxelNode::PrepareVoxels(RenderContext* context, RenderManager* manager)
{
    context->m_time = m_storedTime;
    // Near time zero the set is emptied, so the simulation kept in its volumes and buffers starts
    // afresh when the time returns to the beginning.
    if (m_storedTime < 0.05f) m_textureSet.Release();
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    if (!generated || !manager || manager->GetRenderLayerCount() == 0) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    const Core::Matrix44 gridToWorld = GetGridToWorldTransform();
    PrepareChildResources(context, gridToWorld, int32_t(m_gridWidth), int32_t(m_gridHeight), int32_t(m_gridDepth), 0,
                          1);
    m_noiseTextures.Bind(generated);
    RenderLayer* layer = manager->GetRenderLayer(0);
    generated->SetTexture("DEPTHBUFFER", layer ? layer->GetDepthBuffer(context) : nullptr);
    SetVoxelParameters(context, generated);
    // The node parameters are set with the grid's transform as the world matrix. The node's own
    // matrix has to be put back afterwards, since the context is used again by the affectors.
    context->m_world = gridToWorld;
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    m_textureSet.m_gridToWorld = gridToWorld;
    m_textureSet.m_worldToGrid = ProceduralShaderGenerator::Inverse(gridToWorld);
    if (D3D11::ShaderParam* p = generated->GetVariableBySemantic("WORLDTOGRID"))
        p->SetMatrix(m_textureSet.m_worldToGrid);
    MeshingPass::BindVolume(generated, "VOXELTEXTURE", m_textureSet.m_voxelTexture);
    MeshingPass::BindVolume(generated, "BRICKMAPTEXTURE", m_textureSet.m_brickMap);
    // Built only when the set has none, so the dispatch is skipped on later frames until the set
    // is released.
    if (!m_textureSet.m_positionTexture) {
        const uint32_t w = std::max(m_gridWidth, 1u), h = std::max(m_gridHeight, 1u), d = std::max(m_gridDepth, 1u);
        m_textureSet.m_positionTexture = MeshingPass::BorrowVolume(w, h, d, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT);
        if (m_textureSet.m_positionTexture) {
            MeshingPass::BindVolume(generated, "RWVOXELPOSITIONTEXTURE", m_textureSet.m_positionTexture);
            // Group counts are rounded up so that the edge is covered: a width of 65 gives (65 +
            // 3) / 4 = 17 groups, or 68 voxels.
            MeshingPass::Run(context, generated, "GeneratePositionTexture", (w + 3) / 4, (h + 3) / 4, (d + 3) / 4);
            if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
                // The volume must leave the compute output slots before it is bound for reading
                // below, because Direct3D 11 does not allow both uses at once.
                Platform::Gpu::UnorderedAccessView* none[8] = {};
                gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
            }
            MeshingPass::BindVolume(generated, "RWVOXELPOSITIONTEXTURE", nullptr);
        }
    }
    MeshingPass::BindVolume(generated, "VOXELPOSITIONTEXTURE", m_textureSet.m_positionTexture);
    // The voxel affectors among the children work on the set, and the voxel
    // renderers are handed it to draw.
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        // The remainder screens children by type id before the cast: an id of 30 passes for a
        // factor of 5 but not for 7. A child that passes still gets UpdateVoxels only if it really
        // is a MeshingVoxelAffector.
        if (!child || (child->GetTypeId() % MeshingVoxelAffector::kTypeFactor != 0 &&
                       child->GetTypeId() % VoxelRendererNode::kPrime != 0))
            continue;
        if (auto* affector = dynamic_cast<MeshingVoxelAffector*>(child)) affector->UpdateVoxels(context, &m_textureSet);
    }
}

// Draws in three steps: a coarse ray march, the composite into a target of its own, and a copy
// onto the layer's lit image. If the composite target cannot be borrowed, the lit image is left as
// it was.
void MeshingVoxelNode::RenderToScreen(RenderContext* context, RenderManager* manager)
{
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    RenderLayer* layer = manager && manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr;
    D3D11::RenderTarget* lit = MeshingPass::LitTarget(layer);
    if (!generated || !m_renderToScreen || !lit) return;
    using Format = Platform::Gpu::Format;
    const uint32_t w = lit->GetWidth(), h = lit->GetHeight();
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    generated->SetTexture("DEPTHBUFFER", layer->GetDepthBuffer(context));
    // Lit by the baked shadows as they were before the volume's own.
    D3D11::RenderTarget* baked = m_keptShadowTarget ? m_keptShadowTarget : layer->m_bakedShadowTarget;
    generated->SetTexture("BAKEDSHADOWBUFFER", baked ? baked->GetTexture() : nullptr);
    SetVoxelParameters(context, generated);
    const float viewport[2] = {float(std::max(w, 1u)), float(std::max(h, 1u))};
    MeshingPass::SetViewportSize(generated, viewport);

    // A quarter of the size on each axis, so a 1920 by 1080 image is first marched at 480 by 270.
    D3D11::RenderTarget* prePass = VoxelBorrowTarget(w / 4, h / 4, Format::FORMAT_R32_FLOAT);
    VoxelDrawInto(context, generated, "RenderRaymarchPrepass", prePass);
    generated->SetTexture("PREPASSTARGET", prePass ? prePass->GetTexture() : nullptr);

    // These sizes describe the composite target rather than the layer, and half of a one-pixel
    // side is still 1.
    const uint32_t ow = m_halfSizeRender ? std::max(w / 2, 1u) : std::max(w, 1u);
    const uint32_t oh = m_halfSizeRender ? std::max(h / 2, 1u) : std::max(h, 1u);
    MeshingPass::SetUInt(generated, "RENDERTARGETWIDTH", ow);
    MeshingPass::SetUInt(generated, "RENDERTARGETHEIGHT", oh);
    if (D3D11::ShaderParam* p = generated->GetVariableBySemantic("RENDERTARGETINVSIZE")) {
        const float inverse[2] = {1.0f / float(ow), 1.0f / float(oh)};
        p->SetFloat2(inverse);
    }
    D3D11::RenderTarget* output = VoxelBorrowTarget(ow, oh, Format::FORMAT_R8G8B8A8_UNORM);
    if (output) {
        VoxelDrawInto(context, generated, "CompositeOIT", output);
        // The set owns the new image from here on, until the next frame replaces it or Release
        // returns it. The earlier one goes back only after the new one has been drawn.
        VoxelGiveBack(m_textureSet.m_outputTarget);
        m_textureSet.m_outputTarget = output;
        // Over the layer's image, at the layer's size.
        generated->SetTexture("OUTPUTRENDERTARGET", output->GetTexture());
        VoxelDrawInto(context, generated, "CopyToScreen", lit);
        generated->SetTexture("OUTPUTRENDERTARGET", nullptr);
    }
    // The shader lets go of the textures before the prepass target returns to the cache, where
    // another borrower may get it.
    generated->SetTexture("PREPASSTARGET", nullptr);
    generated->SetTexture("DEPTHBUFFER", nullptr);
    generated->SetTexture("BAKEDSHADOWBUFFER", nullptr);
    VoxelGiveBack(prePass);
}

// Draws a new shadow target from the layer's current one and swaps it in. Two targets are needed
// because the earlier shadows are read while the new ones are written.
void MeshingVoxelNode::RenderRaymarchShadows(RenderContext* context, RenderManager* manager)
{
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    RenderLayer* layer = manager && manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr;
    if (!generated || !layer || !context || !(m_renderShadows || m_renderAmbientOcclusion)) return;
    D3D11::RenderTarget* previous = layer->AcquireBakedShadowTarget(context);
    if (!previous) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    generated->SetTexture("DEPTHBUFFER", layer->GetDepthBuffer(context));
    generated->SetTexture("NORMALBUFFER", layer->m_normalTarget ? layer->m_normalTarget->GetTexture() : nullptr);
    generated->SetTexture("BAKEDSHADOWBUFFER", previous->GetTexture());
    SetVoxelParameters(context, generated);
    if (m_renderShadows) {
        const uint32_t w = previous->GetWidth(), h = previous->GetHeight();
        // Same size and format as the target it replaces, so code that reads the layer's shadows
        // finds the same kind of texture.
        D3D11::RenderTarget* shadows = VoxelBorrowTarget(w, h, previous->GetFormat());
        const float viewport[2] = {float(w), float(h)};
        MeshingPass::SetViewportSize(generated, viewport);
        VoxelDrawInto(context, generated, "RenderRaymarchShadows", shadows);
        // If the borrow failed, nothing was drawn and the layer keeps its earlier target.
        if (shadows) {
            // The volume that applies baked shadows reads them as they were.
            if (m_renderToScreen && m_applyBakedShadows) {
                // Returns any target still kept from before, as overwriting the pointer would lose
                // it in the cache. From the next line the node, not the layer, is responsible for
                // the earlier target.
                VoxelGiveBack(m_keptShadowTarget);
                m_keptShadowTarget = previous;
            } else {
                VoxelGiveBack(previous);
            }
            // The layer takes over the borrowed target, so it is not given back here.
            layer->m_bakedShadowTarget = shadows;
        }
    }
    // The earlier shadow target may already be back in the cache, so the shader must not go on
    // referring to it.
    generated->SetTexture("BAKEDSHADOWBUFFER", nullptr);
    generated->SetTexture("NORMALBUFFER", nullptr);
    generated->SetTexture("DEPTHBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
