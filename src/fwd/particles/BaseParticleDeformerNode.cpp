/*
 * Does the setup that particle deformers need around their own passes. An embedded emitter is hung
 * below the node and refreshed from its fields before each enabled frame, the particle count is
 * fitted to the number of elements asked for, and the mapping, weight image and world matrices are
 * put on the effect. The emitter is owned through a unique_ptr yet also sits in the child list, so
 * it has to be unhooked before it is freed.
 */
#include "fwd/particles/BaseParticleDeformerNode.h"

#include "core/math/Matrix44.h"
#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/shading/MappingEffectBinding.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUMeshDeformerEmitterNode.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/rigs/MappingNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

BaseParticleDeformerNode::BaseParticleDeformerNode()
    : m_mapping("Mapping"), m_weightImage("Weight Image"),
      m_emitter(std::make_unique<ParticleGPUMeshDeformerEmitterNode>())
{
}

BaseParticleDeformerNode::~BaseParticleDeformerNode()
{
    // Both directions of the link go before the emitter is freed, as the base class still holds
    // its child list when this destructor ends.
    RemoveChild(m_emitter.get());
    m_emitter->RemoveParent(this);
    // The emitter's buffers go back while the system's buffer set stands.
    m_emitter.reset();
    // Only the class effect was acquired here. The active and emitter effects are borrowed, and a
    // node that did not need the class effect has nothing to release.
    if (m_classShader) ReleaseObjectEffect(ObjectEffect::kParticleMeshDeformer);
}

int32_t BaseParticleDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_mapping);
    out.PushBack(&m_weightImage);
    return 2 + ParticleGPUNode::GetNodeInputs(out);
}

void BaseParticleDeformerNode::Initialise(Scenegraph::BaseNode* parent)
{
    AttachEmitter();
    ParticleGPUNode::Initialise(parent);
}

void BaseParticleDeformerNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (!m_enabled) return;
    // Repeated every frame so that a changed time range, world matrix or emitter effect reaches
    // the emitter before the base class runs the frame.
    AttachEmitter();
    ParticleGPUNode::Render(context, manager);
}

uint32_t BaseParticleDeformerNode::ParticleCapacity(uint32_t elements)
{
    // Rounded up in 64 bits, since elements + 63 could wrap in 32: 64 stays 64 and 100 becomes
    // 128. The cap is the largest multiple of 64 that fits in 32 bits.
    const uint64_t n = (uint64_t(elements) + 63u) / 64u * 64u;
    return n == 0 ? 64u : uint32_t(std::min<uint64_t>(n, 0xFFFFFFC0u));
}

BaseShader* BaseParticleDeformerNode::CurrentShader()
{
    if (m_activeShader) return m_activeShader;
    if (!m_classShader) m_classShader = AcquireObjectEffect(ObjectEffect::kParticleMeshDeformer);
    return m_classShader;
}

void BaseParticleDeformerNode::AttachEmitter()
{
    if (!HasChild(m_emitter.get())) AddChild(m_emitter.get());
    m_emitter->SetStartTime(m_startTime);
    m_emitter->SetEndTime(m_endTime);
    m_emitter->m_worldMatrix = m_worldMatrix;
    m_emitter->SetActiveShader(m_emitterShader);
}

bool BaseParticleDeformerNode::EnsureCapacity(uint32_t elements)
{
    // Within the particle buffers' memory budget, a whole number of groups.
    const D3D11::ItemLimit limit = ParticleGPUBufferSet::GetParticleLimit();
    // Rounded down, so that a clamped count is still a multiple of 64: a limit of 1000 gives 960.
    const uint32_t most = uint32_t(limit.m_most) / 64u * 64u;
    const uint32_t n = std::min(ParticleCapacity(elements), most);
    ParticleGPUPreRender* job = GetPreRenderJob();
    // Compared with the clamped count, so a mesh beyond the limit does not restart the simulation,
    // or log the warning again, on each call.
    if (job && job->m_requestedCount == n) return true;
    if (n < ParticleCapacity(elements))
        TESS_LOG(Core::LogLevel::Warning, "Particles\\BaseParticleDeformerNode", "count <= maxParticles")
            << "particle deformer \"" << GetName() << "\": " << elements << " particles would need "
            << (uint64_t(elements) * ParticleGPUBufferSet::GetBytesPerParticle() >> 20) << " MB of buffers, beyond "
            << limit.Describe() << "; clamped to " << n;
    SetParticleCount(n);
    return false;
}

void BaseParticleDeformerNode::BindMapping(BaseShader* effect, RenderContext* context)
{
    const float time = context ? context->m_time : 0.0f;
    Scenegraph::MappingNode* chosen = nullptr;
    for (uint32_t i = 0; i < m_mapping.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* link = m_mapping.GetNode(i);
        // The kind test has to precede the unchecked static_cast.
        if (link && link->IsKindOf(Scenegraph::MappingNode::kPrime) && link->IsInRangeAt(time))
            chosen = static_cast<Scenegraph::MappingNode*>(link);
    }
    // Called for a null choice too, as the shared effect could still hold another node's mapping.
    BindMappingToEffect(chosen, context, effect);
    Scenegraph::BaseNode* image = nullptr;
    for (uint32_t i = 0; i < m_weightImage.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* link = m_weightImage.GetNode(i);
        if (link && link->IsInRangeAt(time)) image = link;
    }
    BindWeightImageToEffect(image, context, effect);
}

void BaseParticleDeformerNode::BindWorld(BaseShader* effect, RenderContext* context)
{
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, m_worldMatrix);
    if (context) {
        // The old world matrix is not put back here; a caller that still needs it must save it
        // first.
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
    }
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLD")) p->SetMatrix(m_worldMatrix);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLDINVERSE")) p->SetMatrix(inverse);
}

} // namespace Tessarine::Fwd
