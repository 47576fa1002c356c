/*
 * Relaxes the constraints between particles on the GPU by running one compute technique over the
 * position buffer repeatedly. ApplyAffector gets its effect from GetEffect, binds the constraint
 * data once, then steps through buffers borrowed from the shared cache and leaves the newest in
 * the buffer set. Nodes without a shader of their own share one effect through a file-level
 * pointer, and the destructor gives up the node's hold on it.
 */
#include "fwd/particles/ParticleGPUClothAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUClothAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUClothAffectorNode", kParticleGPUClothAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_clothEffect = nullptr;
constexpr uint32_t kPositionSize = 16;

} // namespace

ParticleGPUClothAffectorNode::ParticleGPUClothAffectorNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUClothAffectorNodeParameters);
}

ParticleGPUClothAffectorNode::~ParticleGPUClothAffectorNode()
{
    ReleaseShared(m_classEffect, g_clothEffect);
}

BaseShader* ParticleGPUClothAffectorNode::GetEffect()
{
    // A shader set from outside wins and is not counted by this node. The shared effect is taken
    // on first need and then kept, so a node takes it at most once, matching the single release in
    // the destructor.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_clothEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

void ParticleGPUClothAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers || !buffers->m_positionLife || !buffers->m_constraintOffsetCounts ||
        !buffers->m_constraints || !buffers->m_constraintLengths)
        return;
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache) return;
    const SavedTime saved(*context);
    context->m_world = m_worldMatrix;
    context->UpdateWorldProducts();
    using ObjectCompute::Bind;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    Bind(effect, "PARTICLECONSTRAINTOFFSETCOUNTBUFFER", buffers->m_constraintOffsetCounts);
    Bind(effect, "PARTICLECONSTRAINTBUFFER", buffers->m_constraints);
    Bind(effect, "PARTICLECONSTRAINTLENGTHBUFFER", buffers->m_constraintLengths);
    FeedParameters(effect, *this, kParticleGPUClothAffectorNodeParameters);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("EvaluateConstraints");
    // Nothing has been borrowed yet, so returning here leaves the buffer set as it was.
    if (!technique || !effect->SetTechnique(technique)) return;
    BindParticleBuffers(buffers, effect);
    GpuMarker section("EvaluateConstraints");
    const uint32_t count = buffers->m_particleCount;
    // Each step reads the previous iterate and writes a new buffer; the
    // iterate it read goes back to the cache once the step is issued.
    D3D11::StructuredBuffer* current = buffers->m_positionLife;
    // With A as the system's buffer, step 0 reads A, writes B and gives A back; step 1 reads B,
    // writes a third buffer and gives B back. One borrowed buffer is therefore held between steps,
    // however many steps run.
    for (uint32_t step = 0; step < kIterations; ++step) {
        D3D11::StructuredBuffer* next = cache->GetStructuredBuffer(count, kPositionSize, false, false);
        // A failed borrow keeps the work done so far: if it happens at step 5, current holds the
        // result of steps 0 to 4.
        if (!next) break;
        Bind(effect, "POSITIONLIFEBUFFER", current);
        Bind(effect, "RWPOSITIONLIFEBUFFER", next);
        DispatchOverSlots(context, effect, count);
        ShadowMapResources::GiveBack(current);
        current = next;
    }
    // Once a step has run, the buffer the set held on entry belongs to the cache again, so this
    // store must follow the loop on every path. A copy of m_positionLife taken before the call is
    // stale afterwards.
    buffers->m_positionLife = current;
}

} // namespace Tessarine::Fwd
