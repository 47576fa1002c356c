#pragma once
// "Overlay Layer": the node's children are drawn as an overlay over the
// scene, in a layer and pass of their own, optionally after the depth
// buffer is cleared ("Clear Depth Buffer"). Declared by its catalogue row
// and rows (LayerTypeOf).

#include "fwd/layers/OverlayLayerNode.h"
#include "fwdfx/layers/LayerTypeOf.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

class FwdOverlayLayerNode : public LayerTypeOf<FwdOverlayLayerNode, Fwd::OverlayLayerNode> {
public:
    using O = Scenegraph::OverlayLayerNode;
    using Row = FXBase::PropertyRow<O>;
    static constexpr const char* kClassId = "573AE02D-2200-4d8c-B4EF-8D5B0B243574";
    // The render layer node shares the overlay's type id; the class itself
    // tells them apart when the rows are applied.
    static constexpr uint32_t kApplyTypeId = O::kTypeId;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Clear Depth Buffer", "1"}
                    .Copies(&O::m_clearDepth)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    Fwd::OverlayLayerNode& GetOverlayNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
