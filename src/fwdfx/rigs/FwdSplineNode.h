#pragma once
// "Spline": a transformable spline through the nodes linked to its "Spline
// Nodes" (or through knots an importer gave it), for other nodes to follow.
// The node type chooses how time runs along it (by knots or by length,
// optionally normalised to 0..1), whether it loops and whether it is shown.
// Declared by its catalogue row and rows (NodeTypeOf).

#include "fwd/rigs/SplineNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

class FwdSplineNode : public NodeTypeOf<FwdSplineNode, FwdBaseNode, Fwd::SplineNode> {
public:
    using S = Scenegraph::SplineNode;
    using Row = FXBase::PropertyRow<S>;
    using Request = FXBase::PropertyRequest;
    static constexpr const char* kClassId = "72481F58-C739-469A-A63B-0F738A03C186";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    // Values go to any given spline node, not only this engine's own kind.
    static constexpr uint32_t kApplyTypeId = Scenegraph::SplineNode::kTypeId;
    static constexpr FXBase::PropertyChoice kTimeModes[] = {{0, "Knots"}, {1, "Length"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Spline Time Mode", "0"}.Copies(&S::m_timeMode).NumberedChoices(kTimeModes),
            Row{"Attributes", "Normalise Spline Time", "0"}
                    .Copies(&S::m_normaliseTime)
                    .Widget(Request::WIDGET_CHECKBOX),
            Row{"Attributes", "Looping", "0"}.Copies(&S::m_looping).Widget(Request::WIDGET_CHECKBOX),
            Row{"Visualisation", "Show Spline", "1"}.Copies(&S::m_showSpline).Widget(Request::WIDGET_CHECKBOX),
    };

    // The family colour.
    FwdSplineNode() { SetColour(0x7DAA78); }

    Fwd::SplineNode& GetSpline() { return m_node; }
};

} // namespace Tessarine::FwdFX
