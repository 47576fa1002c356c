/*
 * Free functions that hold no state of their own: they link an embedded emitter to its owner, size
 * a particle system in steps of 64, and feed mapping, weight image and world matrix to an effect.
 */
#include "fwd/ParticleDeformerSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/BaseShader.h"
#include "fwd/MappingEffectBinding.h"
#include "fwd/ParticleGPUJobs.h"
#include "fwd/ParticleGPUMeshDeformerEmitterNode.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/RenderContext.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/rigs/MappingNode.h"

#include <algorithm>

namespace Tessarine::Fwd::ParticleDeformer {

void AttachEmitter(Scenegraph::BaseNode& owner, ParticleGPUMeshDeformerEmitterNode& emitter)
{
    if (!owner.HasChild(&emitter)) owner.AddChild(&emitter);
    // The times are copied on each call, also for an emitter that is already a child, so calling
    // again picks up a changed range of the owner.
    emitter.SetStartTime(owner.m_startTime);
    emitter.SetEndTime(owner.m_endTime);
}

void DetachEmitter(Scenegraph::BaseNode& owner, ParticleGPUMeshDeformerEmitterNode& emitter)
{
    owner.RemoveChild(&emitter);
    emitter.RemoveParent(&owner);
}

uint32_t ParticleCapacity(uint32_t elements)
{
    // The sum is taken in 64 bits because adding 63 could wrap in 32. 64 stays 64, 65 becomes 128,
    // 0 is raised to 64, and the cap is the largest multiple of 64 that fits the result.
    const uint64_t n = (uint64_t(elements) + 63u) / 64u * 64u;
    return n == 0 ? 64u : uint32_t(std::min<uint64_t>(n, 0xFFFFFFC0u));
}

bool EnsureCapacity(ParticleGPUNode& system, uint32_t elements)
{
    const uint32_t n = ParticleCapacity(elements);
    ParticleGPUPreRender* job = system.GetPreRenderJob();
    // A system without a pre-render job has no size to compare and is sized below.
    if (job && job->m_requestedCount == n) return true;
    system.SetParticleCount(n);
    return false;
}

void BindMapping(BaseShader* effect, Scenegraph::NodeInput& mapping, Scenegraph::NodeInput& weightImage,
                 RenderContext* context)
{
    const float time = context ? context->m_time : 0.0f;
    Scenegraph::MappingNode* chosen = nullptr;
    for (uint32_t i = 0; i < mapping.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* link = mapping.GetNode(i);
        // There is no break, so a later link in range replaces an earlier one.
        if (link && link->IsKindOf(Scenegraph::MappingNode::kPrime) && link->IsInRangeAt(time))
            chosen = static_cast<Scenegraph::MappingNode*>(link);
    }
    BindMappingToEffect(chosen, context, effect);
    Scenegraph::BaseNode* image = nullptr;
    for (uint32_t i = 0; i < weightImage.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* link = weightImage.GetNode(i);
        if (link && link->IsInRangeAt(time)) image = link;
    }
    BindWeightImageToEffect(image, context, effect);
}

void BindWorld(BaseShader* effect, RenderContext* context, const Core::Matrix44& world)
{
    Core::Matrix44 inverse = Core::MatrixInverse(nullptr, world);
    // The context follows the new world even when there is no effect to bind.
    if (context) {
        context->m_world = world;
        context->UpdateWorldMatrices();
    }
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLD")) p->SetMatrix(world);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLDINVERSE")) p->SetMatrix(inverse);
}

} // namespace Tessarine::Fwd::ParticleDeformer
