/*
 * Sets the root's graph shape and evaluates its properties before the base handles an event.
 */
#include "fwdfx/meshing/FwdMeshingRootNode.h"

namespace Tessarine::FwdFX {

FwdMeshingRootNode::FwdMeshingRootNode() { SetNodeShape(kMeshingRootNodeShape); }

void FwdMeshingRootNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
