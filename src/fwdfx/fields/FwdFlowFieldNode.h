#pragma once
// "Flow Field Root": the document side of a flow field. Width, height and
// depth (depth 1 for a 2D flow field) and the line preview go into the
// embedded run-time node, the sides kept within the flow field's limits.

#include "fwd/fields/FlowFieldNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldSides.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

struct FlowFieldValues {
    int32_t m_width = 256;
    int32_t m_height = 256;
    int32_t m_depth = 1;
};

// A class of its own: values it keeps and pushes in its own apply step.
class FwdFlowFieldNode : public FieldTypeOf<FwdFlowFieldNode, FwdBaseNode, Fwd::FlowFieldNode, FlowFieldValues> {
public:
    using N = Fwd::FlowFieldNode;
    static constexpr const char* kClassId = "838F0044-5F12-48E8-B7F8-2BA6E1552C46";
    static constexpr const char* kTypeName = "Flow Field";
    static constexpr Row kRows[] = {
            Row{"Attributes", kFieldWidth, "256"}.Keeps(&FlowFieldValues::m_width),
            Row{"Attributes", kFieldHeight, "256"}.Keeps(&FlowFieldValues::m_height),
            Row{"Attributes", kFieldDepth, "1"}.Keeps(&FlowFieldValues::m_depth),
            Row{"Attributes", "Visualise Flow Field", "1"}
                    .Copies(&N::m_visualise)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    void ApplyOwn(N& node) const
    {
        const FieldSides sides = ClampFieldSides(*this, m_width, m_height, m_depth, N::kMaxSize2D, N::kMaxSize3D);
        node.m_width = sides.m_width;
        node.m_height = sides.m_height;
        node.m_depth = sides.m_depth;
    }

    Fwd::FlowFieldNode& GetFlowField() { return m_node; }
};

} // namespace Tessarine::FwdFX
