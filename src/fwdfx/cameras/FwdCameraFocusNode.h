#pragma once
// "Camera Focus Target": placed as a direct child of a camera, it sets
// that camera's depth of field: the focus distance is the target's distance
// from the camera, with its own "Focus Range" and "DOF Amount". Declared by
// its catalogue row and rows (NodeTypeOf).

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/cameras/CameraFocusNode.h"

namespace Tessarine::FwdFX {

// A document-side class: its run-time class is the scene graph's, where the catalogue reads no declarations.
class FwdCameraFocusNode : public NodeTypeOf<FwdCameraFocusNode, FwdBaseNode, Scenegraph::CameraFocusNode> {
public:
    using F = Scenegraph::CameraFocusNode;
    using Row = FXBase::PropertyRow<F>;
    static constexpr const char* kClassId = "9862A93D-0576-4F99-91A2-7211AE9466FD";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            {"Attributes", "Focus Range", "8", &F::m_focusRange},
            {"Attributes", "DOF Amount", "1", &F::m_dofAmount},
    };

    Scenegraph::CameraFocusNode& GetFocusNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
