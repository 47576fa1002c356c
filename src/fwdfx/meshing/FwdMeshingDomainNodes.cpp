/*
 * Copies the kept particle index into the run-time node after the base's update.
 */
#include "fwdfx/meshing/FwdMeshingDomainNodes.h"

namespace Tessarine::FwdFX {

void FwdMeshingVoronoiNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.m_particleIndex = m_particleIndex;
}

} // namespace Tessarine::FwdFX
