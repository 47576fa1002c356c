#include "fwdfx/cameras/FwdCameraFocusNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdCameraFocusNode::FwdCameraFocusNode() : FwdBaseNode("Camera Focus Target")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Focus Range", "8", &m_focusRange);
    AddFloatProperty(kAttributes, "DOF Amount", "1", &m_dofAmount);
    SetName("Camera Focus Target");
}

FwdCameraFocusNode::~FwdCameraFocusNode()
{
    BindSceneNode(nullptr);
}

void FwdCameraFocusNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::CameraFocusNode* focus = &FXBase::ApplyTargetOf<Scenegraph::CameraFocusNode>(target, m_node);
    BindEnvelope(kAttributes, "Focus Range", 0, &focus->m_focusRange);
    BindEnvelope(kAttributes, "DOF Amount", 0, &focus->m_dofAmount);
}

} // namespace Tessarine::FwdFX
