/*
 * Document side of the invert effect, with an active switch as the one property added here; each
 * apply binds that switch and sets a null shader.
 */
#include "fwdfx/postfx/FwdInvertPostProcess.h"

namespace Tessarine::FwdFX {

FwdInvertPostProcess::FwdInvertPostProcess() : FwdBasePostProcessNode("Invert", true, true)
{
    BindSceneNode(&m_node);
    AddActiveProperty();
}

FwdInvertPostProcess::~FwdInvertPostProcess()
{
    BindSceneNode(nullptr);
}

void FwdInvertPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::InvertPostProcess& node = OwnTarget(target, m_node);
    BindActive(node);
    node.SetShader(nullptr);
}

} // namespace Tessarine::FwdFX
