#pragma once
// "Parent To Vertex": pins its children to one point of the geometry it
// sits below (or is linked to), chosen by an animatable "Vertex Index".
// Declared by its catalogue row and rows (NodeTypeOf).

#include "fwd/rigs/ParentToVertexNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty).
class FwdParentToVertexNode : public NodeTypeOf<FwdParentToVertexNode, FwdBaseNode, Fwd::ParentToVertexNode> {
public:
    using N = Fwd::ParentToVertexNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "F8EDE619-34F6-4FB9-9AEE-08A8185A1153";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kVertexIndex = "Vertex Index";
    static constexpr Row kRows[] = {
            {"Attributes", kVertexIndex, "0", &N::m_vertexIndex},
            Row{"Attributes", "Low Latency (Slower)", "0"}
                    .Copies(&N::m_lowLatency)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // "Vertex Index" ranges over the vertices a geometry can have, in steps of one.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParentToVertexNode& GetVertexNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
