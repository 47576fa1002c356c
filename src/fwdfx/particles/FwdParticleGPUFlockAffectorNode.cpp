/*
 * Pushes the kept grid resolution to the embedded node on update, and on apply writes it with the
 * goal allocation mode to the node ApplyAffector returns.
 */
#include "fwdfx/particles/FwdParticleGPUFlockAffectorNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"

namespace Tessarine::FwdFX {

void FwdParticleGPUFlockAffectorNode::Update(FXBase::UpdateContext& context)
{
    ParticleAffectorTypeOf::Update(context);
    m_node.SetGridResolution(m_gridResolution);
}

void FwdParticleGPUFlockAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    N& node = ApplyAffector(target);
    // Exactly 1 selects mode 1; 2 or -1 gives 0.
    node.m_goalAllocationMode = m_goalAllocationMode == 1 ? 1u : 0u;
    RecordListedSize(*this, kGridResolution, m_gridResolution, N::RoundGridResolution(m_gridResolution),
                     "a power of two from 32 to 256");
    node.SetGridResolution(m_gridResolution);
}

} // namespace Tessarine::FwdFX
