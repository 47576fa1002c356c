/*
 * Binds a focus target's run-time node to its document node and ties the "Focus Range" and "DOF
 * Amount" properties to that node's members, with defaults of 8 and 1.
 */
#include "fwdfx/cameras/FwdCameraFocusNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kCameraFocusAttributes = "Attributes";
using F = Scenegraph::CameraFocusNode;
constexpr FXBase::PropertyRow<F> kCameraFocusRows[] = {
        {kCameraFocusAttributes, "Focus Range", "8", &F::m_focusRange},
        {kCameraFocusAttributes, "DOF Amount", "1", &F::m_dofAmount},
};

} // namespace

FwdCameraFocusNode::FwdCameraFocusNode() : FwdBaseNode("Camera Focus Target")
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kCameraFocusRows, m_node);
    SetName("Camera Focus Target");
}

FwdCameraFocusNode::~FwdCameraFocusNode()
{
    // Clears the binding while m_node still exists, as members are destroyed after this body.
    BindSceneNode(nullptr);
}

} // namespace Tessarine::FwdFX
