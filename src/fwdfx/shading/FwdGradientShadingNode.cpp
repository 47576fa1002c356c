#include "fwdfx/shading/FwdGradientShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

const char* const FwdGradientShadingNode::kClassId = "A97B7544-1DC4-4A6B-B979-E1A75C104E98";

FwdGradientShadingNode::FwdGradientShadingNode() : FwdShadingBaseNode("Gradient", m_node, false)
{
    AddFloatProperty(kAttributes, "Min Position", "0", &m_minPosition);
    AddFloatProperty(kAttributes, "Max Position", "1", &m_maxPosition);
    AddFloatProperty(kAttributes, "Power", "1.0", &m_power);
    AddIntProperty(kAttributes, "Axis", "0", &m_axis);
    SetName("Gradient");
}

bool FwdGradientShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Axis", FXBase::PropertyRequest::WIDGET_DROPDOWN, {{0, "X"}, {1, "Y"}, {2, "Z"}}, {}},
    };
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kAttributes && AnswerFromTable(request, kAnswers)) return true;
    return FwdShadingBaseNode::DescribeProperty(request);
}

void FwdGradientShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    // A shading node of another kind has none of these settings.
    auto* typed = dynamic_cast<Fwd::GradientShadingNode*>(&target);
    if (!typed) return;
    Fwd::GradientShadingNode& node = *typed;
    node.m_axis = m_axis;
    BindEnvelope(kAttributes, "Min Position", 0, &node.m_minPosition);
    BindEnvelope(kAttributes, "Max Position", 0, &node.m_maxPosition);
    BindEnvelope(kAttributes, "Power", 0, &node.m_power);
}

} // namespace Tessarine::FwdFX
