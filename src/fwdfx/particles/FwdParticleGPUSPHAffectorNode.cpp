/*
 * Pushes the kept grid resolution to the run-time affector on each update and on apply, in both
 * cases after the shared step.
 */
#include "fwdfx/particles/FwdParticleGPUSPHAffectorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"

namespace Tessarine::FwdFX {

void FwdParticleGPUSPHAffectorNode::Update(FXBase::UpdateContext& context)
{
    ParticleAffectorTypeOf::Update(context);
    m_node.SetGridResolution(m_gridResolution);
}

void FwdParticleGPUSPHAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    N& node = ApplyAffector(target);
    // The record receives both the kept size and its rounded form.
    RecordListedSize(*this, kGridResolution, m_gridResolution, N::RoundGridResolution(m_gridResolution),
                     "a power of two from 32 to 256");
    node.SetGridResolution(m_gridResolution);
}

} // namespace Tessarine::FwdFX
