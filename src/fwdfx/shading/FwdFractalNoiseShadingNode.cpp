#include "fwdfx/shading/FwdFractalNoiseShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

const char* const FwdFractalNoiseShadingNode::kClassId = "CF93D34B-568B-497E-A1E3-11DBF393411C";

FwdFractalNoiseShadingNode::FwdFractalNoiseShadingNode() : FwdShadingBaseNode("Fractal Noise", m_node, false)
{
    AddIntProperty(kAttributes, "Noise Type", "0", &m_noiseType);
    AddFloatProperty(kAttributes, "Threshold", "0", &m_threshold);
    AddFloatProperty(kAttributes, "Ramp Power", "1", &m_rampPower);
    AddFloatProperty(kAttributes, "Scale", "1", &m_scale);
    AddFloatProperty(kAttributes, "Offset Amount", "1", &m_offsetAmount);
    AddIntProperty(kAttributes, "Num Octaves", "1", &m_octaves);
    SetName("Fractal Noise");
}

bool FwdFractalNoiseShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Noise Type", FXBase::PropertyRequest::WIDGET_DROPDOWN, {{0, "FBM"}, {1, "Turbulence"}, {2, "Ridged Multifractal"}, {3, "Marble"}}, {}},
    };
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kAttributes && AnswerFromTable(request, kAnswers)) return true;
    return FwdShadingBaseNode::DescribeProperty(request);
}

void FwdFractalNoiseShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    // A shading node of another kind has none of these settings.
    auto* typed = dynamic_cast<Fwd::FractalNoiseShadingNode*>(&target);
    if (!typed) return;
    Fwd::FractalNoiseShadingNode& node = *typed;
    node.m_noiseType = m_noiseType;
    node.m_octaves = m_octaves;
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kAttributes, "Ramp Power", 0, &node.m_rampPower);
    BindEnvelope(kAttributes, "Scale", 0, &node.m_noiseScale);
    BindEnvelope(kAttributes, "Offset Amount", 0, &node.m_offsetScale);
}

} // namespace Tessarine::FwdFX
