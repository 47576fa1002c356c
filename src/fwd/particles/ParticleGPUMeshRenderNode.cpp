/*
 * Turns a system's particles into instance buffers on the GPU and hands them to mesh elements
 * through their clone slots. Render clears the particle buffer pointer and queues the jobs;
 * ExecutePreRender later needs that pointer set, borrows this frame's buffers, runs the compute
 * pass and repoints the queued elements. RenderChildren runs on whatever buffers the previous
 * evaluation left, so the buffer members carry state from frame to frame. The rotation buffer does
 * so twice over, since each evaluation also reads the one before it.
 */
#include "fwd/particles/ParticleGPUMeshRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUMeshRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUMeshRenderNode", kParticleGPUMeshRenderNodeParameters);

} // namespace

namespace {

// One effect shared by all nodes of this class; each node takes its reference in GetOwnShader and
// drops it in its destructor.
BaseShader* g_meshEffect = nullptr;
namespace OC = ObjectCompute;

// The mesh renderer's two jobs both report 30,000.
class ParticleGPUMeshJob : public ParticleGPURenderJob {
public:
    using ParticleGPURenderJob::ParticleGPURenderJob;
    int32_t GetPriority() override { return ParticleGPUMeshRenderNode::kJobPriority; }
};

// Takes the pointer by reference so that it is null afterwards: a later release cannot return the
// same buffer twice, and the null tests elsewhere see that it is gone.
void MeshGiveBack(D3D11::StructuredBuffer*& buffer)
{
    OC::GiveBack(buffer);
    buffer = nullptr;
}

// Null without a device or a cache, so callers must test the result.
D3D11::StructuredBuffer* MeshBorrow(uint32_t count, uint32_t size, bool counter)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    return cache ? cache->GetStructuredBuffer(count, size, false, counter) : nullptr;
}

// The type test comes before the cast, so other node types count as hidden; a visibility of
// exactly 0 hides the object too.
bool MeshObjectShown(Scenegraph::BaseNode* node)
{
    if (!node || !node->IsKindOf(ObjectNode::kTypeId) || !node->m_enabled) return false;
    return static_cast<ObjectNode*>(node)->m_visible.GetValue() > 0.0f;
}

} // namespace

ParticleGPUMeshRenderNode::ParticleGPUMeshRenderNode()
{
    m_objectNode.AddAcceptedType(ObjectNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUMeshRenderNodeParameters);
    SetJobs(new ParticleGPUMeshJob(this, ParticleGPURenderJob::kPreRender), nullptr,
            new ParticleGPUMeshJob(this, ParticleGPURenderJob::kPostRender));
    GetOwnShader();
}

ParticleGPUMeshRenderNode::~ParticleGPUMeshRenderNode()
{
    ReleaseFrameResources();
    ReleaseShared(m_ownShader, g_meshEffect);
}

// While m_ownShader is null each call asks again, so a failed creation in the constructor is
// retried from Render.
BaseShader* ParticleGPUMeshRenderNode::GetOwnShader()
{
    if (!m_ownShader)
        m_ownShader = TakeShared(g_meshEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownShader;
}

// The 1 counts m_objectNode and must stay equal to the number of inputs pushed here.
int32_t ParticleGPUMeshRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectNode);
    return 1 + ParticleGPURenderNode::GetNodeInputs(out);
}

void ParticleGPUMeshRenderNode::Render(Scenegraph::RenderContext* sceneContext,
                                       Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled || !sceneContext) return;
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_activeShader) m_activeShader = GetOwnShader();
    // A pointer left from an earlier frame must not reach the job; ExecutePreRender returns at
    // once while this is null.
    m_particleBuffers = nullptr;
    if (!m_activeShader || !manager) return;
    if (ParticleGPURenderJob* job = GetPreRenderJob()) {
        if (RenderPass* pass = manager->GetRenderPass(kLightingPass)) pass->AddPostRenderJob(job);
        else manager->AddPreRenderOperation(job);
    }
    if (ParticleGPURenderJob* job = GetPostRenderJob()) manager->AddPostRenderOperation(job);
}

void ParticleGPUMeshRenderNode::FillCloneSlots(CloneInstanceContext& clones) const
{
    clones.Reset();
    clones.m_transformBuffer = m_transformBuffer;
    // Both transform slots hold the same buffer, so a reader comparing them finds no movement of
    // the instances.
    clones.m_previousTransformBuffer = m_transformBuffer;
    // The instances are turns scaled alike on every axis, whose normals the
    // transform itself carries (the readers normalise them).
    clones.m_inverseTransposeBuffer = m_transformBuffer;
    clones.m_colourBuffer = m_colourBuffer;
    clones.m_argumentBuffer = m_instanceCountBuffer;
}

void ParticleGPUMeshRenderNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* sceneContext,
                                               Scenegraph::BaseRenderManager* manager)
{
    // Leaving here is safe for the context, as nothing in it has been changed yet.
    if (!m_transformBuffer || !sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    FillCloneSlots(context->m_cloneInstances);
    // The point-cache animations of the instanced meshes vary their rate
    // by this much from instance to instance.
    const float randomness = context->m_pointCacheFrameRateRandomness;
    context->m_pointCacheFrameRateRandomness = m_animationSpeedRandomness.GetValue();
    context->PushNode(this);
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (Scenegraph::BaseNode* child = GetChild(i)) child->RenderHierarchy(this, context, manager);
    context->PopNode();
    // Put back so that nodes traversed after this one keep their own rate variation; the clone
    // slots are emptied for the same reason, or later meshes would be instanced too.
    context->m_pointCacheFrameRateRandomness = randomness;
    context->m_cloneInstances.Reset();
}

void ParticleGPUMeshRenderNode::BindParameters(RenderContext* context, BaseShader* effect,
                                               D3D11::StructuredBuffer* previousRotations)
{
    BindParticleBuffers(effect, m_particleBuffers);
    BindEmitterMask(effect);
    FeedParameters(effect, *this, kParticleGPUMeshRenderNodeParameters);
    // The coefficients are a plain array outside the parameter table, so FeedParameters does not
    // cover them.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SIZERANDOMISATIONCOEFFS"))
        p->SetFloat4(m_sizeRandomisationCoeffs);
    effect->SetInt("ROTATIONFOLLOWSDIRECTION", m_rotationMode);
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    OC::BindUInt(effect, "NUMPARTICLES", m_particleBuffers->m_particleCount);
    OC::Bind(effect, "RWPARTICLETRANSFORMBUFFER", m_transformBuffer);
    OC::Bind(effect, "RWPARTICLEROTATIONBUFFER", m_rotationBuffer);
    OC::Bind(effect, "RWPARTICLECOLOURBUFFER", m_colourBuffer);
    OC::Bind(effect, "PARTICLEROTATIONBUFFER", previousRotations);
    // The first evaluation, or one after a release, has no earlier rotations; the flag tells the
    // effect not to rely on the null buffer.
    effect->SetInt("HASPREVIOUSROTATIONS", previousRotations ? 1 : 0);
    effect->SetInt("WRITEPARTICLECOLOURS", m_colourBuffer ? 1 : 0);
}

void ParticleGPUMeshRenderNode::ExecutePreRender(RenderContext* context, RenderManager* manager)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    BaseShader* effect = GetActiveShader();
    if (!context || !buffers || !effect || !buffers->m_positionLife) return;
    const uint32_t capacity = buffers->m_particleCount;
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldMatrices();

    // These two are rewritten in full, so they go back before borrowing and the cache may hand
    // them out again. The rotations may not: the pass reads the old ones while writing the new.
    MeshGiveBack(m_transformBuffer);
    MeshGiveBack(m_colourBuffer);
    // One transform a particle, the widest element a system's count keeps
    // within one view.
    static_assert(ParticleGPUBufferSet::kWidestParticleElement == 64);
    // A transform is 16 floats, hence 64 bytes: 1,000 particles take 64,000 bytes here and 16,000
    // each for rotations and colours.
    m_transformBuffer = MeshBorrow(capacity, 64, true);
    D3D11::StructuredBuffer* previousRotations = m_rotationBuffer;
    m_rotationBuffer = MeshBorrow(capacity, 16, false);
    if (m_useColours) m_colourBuffer = MeshBorrow(capacity, 16, false);
    // Without transforms or rotations the frame is dropped, and the null transform buffer then
    // stops RenderChildren. A missing colour buffer is tolerated: WRITEPARTICLECOLOURS becomes 0.
    if (!m_transformBuffer || !m_rotationBuffer) {
        MeshGiveBack(previousRotations);
        ReleaseFrameResources();
        return;
    }
    // The counter becomes the instance count below, so it must start from zero before the
    // dispatch.
    m_transformBuffer->ResetCounter();

    BindParameters(context, effect, previousRotations);
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("EvaluateParticleTransforms")) {
        GpuMarker marker("EvaluateParticleTransforms");
        // The groups are spread over x and y because Direct3D 11 allows at most 65,535 in one
        // dimension; the effect is told the x extent.
        const ParticleDispatchSize size = FoldParticleDispatch(capacity);
        OC::BindUInt(effect, "DISPATCHGROUPCOUNT", size.x);
        effect->SetTechnique(technique);
        if (size.x > 0) effect->DispatchAllPasses(*context, size.x, size.y, 1);
    }
    // Direct3D 11 does not let a buffer be bound for writing and reading at once, and the mesh
    // draws read these next.
    for (const char* semantic : {"RWPARTICLETRANSFORMBUFFER", "RWPARTICLEROTATIONBUFFER", "RWPARTICLECOLOURBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    OC::Bind(effect, "PARTICLEROTATIONBUFFER", nullptr);

    // Only now is the dispatch that reads the old rotations issued.
    MeshGiveBack(previousRotations);
    MeshGiveBack(m_instanceCountBuffer);
    m_instanceCountBuffer = MeshBorrow(4, 4, false);
    if (m_instanceCountBuffer) m_transformBuffer->CopyCountTo(m_instanceCountBuffer);

    if (!manager) return;
    // Elements queued during traversal still point at the buffers returned above, so they must be
    // repointed before they draw.
    for (uint32_t i = 0; i < m_objectNode.GetNumLinks(); ++i)
        if (Scenegraph::BaseNode* node = m_objectNode.GetNode(i); MeshObjectShown(node))
            PatchMeshElements(manager, node);
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (Scenegraph::BaseNode* child = GetChild(i); MeshObjectShown(child)) PatchMeshElements(manager, child);
}

void ParticleGPUMeshRenderNode::PatchMeshElements(RenderManager* manager, Scenegraph::BaseNode* node)
{
    // Emptied before and after, so no element pointer outlives the call.
    m_elementList.SetCount(0);
    manager->CollectMeshElements(m_elementList, node);
    for (int32_t i = 0; i < m_elementList.GetCount(); ++i) FillCloneSlots(m_elementList[i]->m_clones);
    m_elementList.SetCount(0);
}

// Afterwards RenderChildren skips the children until the next evaluation, which also starts
// without earlier rotations.
void ParticleGPUMeshRenderNode::ReleaseFrameResources()
{
    MeshGiveBack(m_transformBuffer);
    MeshGiveBack(m_colourBuffer);
    MeshGiveBack(m_rotationBuffer);
    MeshGiveBack(m_instanceCountBuffer);
    ParticleGPURenderNode::ReleaseFrameResources();
}

} // namespace Tessarine::Fwd
