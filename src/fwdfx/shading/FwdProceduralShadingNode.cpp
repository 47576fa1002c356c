#include "fwdfx/shading/FwdProceduralShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdProceduralShadingNode::FwdProceduralShadingNode() : FwdShadingBaseNode("Procedural", m_node, false)
{
    AddIntProperty(kAttributes, "Noise Type", "0", &m_noiseType);
    AddFloatProperty(kAttributes, "Threshold", "0", &m_threshold);
    AddFloatProperty(kAttributes, "Ramp Power", "1", &m_rampPower);
    AddFloatProperty(kAttributes, "Scale", "1", &m_scale);
    AddFloatProperty(kAttributes, "Offset Amount", "1", &m_offsetAmount);
    AddIntProperty(kAttributes, "Num Octaves", "1", &m_octaves);
    SetName("Procedural");
}

FwdProceduralShadingNode::~FwdProceduralShadingNode() = default;

void FwdProceduralShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    auto* node = dynamic_cast<Fwd::ProceduralShadingNode*>(&target);
    if (!node) return;
    node->m_octaves = m_octaves;
    node->m_noiseType = m_noiseType;
    for (const auto& [name, envelope] :
         {std::pair{"Threshold", &node->m_threshold}, std::pair{"Ramp Power", &node->m_rampPower},
          std::pair{"Scale", &node->m_noiseScale}, std::pair{"Offset Amount", &node->m_offsetScale}})
        BindEnvelope(kAttributes, name, 0, envelope);
}

bool FwdProceduralShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Noise Type",
         FXBase::PropertyRequest::WIDGET_DROPDOWN,
         {{0, "FBM"}, {1, "Turbulence"}, {2, "Ridged Multifractal"}, {3, "Marble"}},
         {}},
    };
    return AnswerFromTable(request, answers) || FwdShadingBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
