/*
 * Exposes just a shader and an active switch for FXAA; both are passed on in ApplyProperties, to
 * the node OwnTarget returns.
 */
#include "fwdfx/postfx/FwdFXAANode.h"

namespace Tessarine::FwdFX {

FwdFXAANode::FwdFXAANode() : FwdBasePostProcessNode("FXAA", false, false)
{
    BindSceneNode(&m_node);
    AddShaderProperty();
    AddActiveProperty();
}

FwdFXAANode::~FwdFXAANode()
{
    BindSceneNode(nullptr);
}

void FwdFXAANode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FXAANode& node = OwnTarget(target, m_node);
    BindActive(node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
