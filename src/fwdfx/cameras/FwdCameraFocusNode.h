#pragma once
// "Camera Focus Target": placed as a direct child of a camera, it sets
// that camera's depth of field: the focus distance is the target's distance
// from the camera, with its own "Focus Range" and "DOF Amount". Declared
// beside its run-time class (CameraFocusTypeOf).

#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "scenegraph/cameras/CameraFocusNode.h"

namespace Tessarine::FwdFX {

// The focus target's layer for its declaration: a plain node, named after
// the type.
template <class Self, class Runtime, class...>
class CameraFocusTypeOf : public NodeTypeOf<Self, FwdBaseNode, Runtime> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    Runtime& GetFocusNode() { return this->m_node; }
};

using FwdCameraFocusNode = DeclaredNodeType<Scenegraph::CameraFocusNodeType, CameraFocusTypeOf>;

} // namespace Tessarine::FwdFX
