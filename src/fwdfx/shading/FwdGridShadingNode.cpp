#include "fwdfx/shading/FwdGridShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

const char* const FwdGridShadingNode::kClassId = "6E0C1168-1C09-460B-A63C-0A811E0D5005";

FwdGridShadingNode::FwdGridShadingNode() : FwdShadingBaseNode("Grid", m_node, true)
{
    AddFloatProperty(kAttributes, "Line Width", "0.1", &m_lineWidth);
    AddFloatProperty(kAttributes, "Contrast", "0.5", &m_contrast);
    AddFloatProperty(kAttributes, "Hardness", "1.0", &m_hardness);
    AddIntProperty(kAttributes, "Dimension", "1", &m_dimension);
    SetName("Grid");
}

bool FwdGridShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Dimension", FXBase::PropertyRequest::WIDGET_DROPDOWN, {{1, "1D"}, {2, "2D"}, {3, "3D"}}, {}},
    };
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kAttributes && AnswerFromTable(request, kAnswers)) return true;
    return FwdShadingBaseNode::DescribeProperty(request);
}

void FwdGridShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    // A shading node of another kind has none of these settings.
    auto* typed = dynamic_cast<Fwd::GridShadingNode*>(&target);
    if (!typed) return;
    Fwd::GridShadingNode& node = *typed;
    node.m_dimension = m_dimension;
    BindEnvelope(kAttributes, "Line Width", 0, &node.m_lineWidth);
    BindEnvelope(kAttributes, "Contrast", 0, &node.m_contrast);
    BindEnvelope(kAttributes, "Hardness", 0, &node.m_hardness);
}

} // namespace Tessarine::FwdFX
