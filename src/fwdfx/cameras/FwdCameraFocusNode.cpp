#include "fwdfx/cameras/FwdCameraFocusNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
using F = Scenegraph::CameraFocusNode;
constexpr FXBase::PropertyRow<F> kRows[] = {
        {kAttributes, "Focus Range", "8", &F::m_focusRange},
        {kAttributes, "DOF Amount", "1", &F::m_dofAmount},
};

} // namespace

FwdCameraFocusNode::FwdCameraFocusNode() : FwdBaseNode("Camera Focus Target")
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Camera Focus Target");
}

FwdCameraFocusNode::~FwdCameraFocusNode()
{
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
