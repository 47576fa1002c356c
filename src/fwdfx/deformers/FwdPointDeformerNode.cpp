#include "fwdfx/deformers/FwdPointDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& PointAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Point Displacement Mode", Request::WIDGET_DROPDOWN, {{0, "Displace"}, {1, "Attract"}, {2, "Repel"}}, {}},
        {"Point Colour Mode", Request::WIDGET_DROPDOWN, {{0, "Point Colour"}, {1, "Distance"}}, {}},
        {"Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Find Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdPointDeformerNode::FwdPointDeformerNode() : FwdBaseObjectDeformerNode("Point Deformer", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddIntProperty(kAttributes, "Point Displacement Mode", "0", &m_displacementMode);
    AddIntProperty(kAttributes, "Point Colour Mode", "0", &m_colourMode);
    AddFloatProperty(kAttributes, "Point Falloff Distance", "0.5", &m_falloffDistance);
    AddFloatProperty(kAttributes, "Point Falloff Power", "2", &m_falloffPower);
    AddFloatProperty(kAttributes, "Point Normal Direction Weight", "0", &m_normalDirectionWeight);
    AddFloatProperty(kAttributes, "Colour Blend Amount", "1", &m_colourBlendAmount);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddResourceProperty(kAttributes, "Find Shader", "0", &m_findShader);
}

FwdPointDeformerNode::~FwdPointDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdPointDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::PointDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::PointDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    BindEnvelope(kAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // Null returns the grid to its class effect.
    node.GetGrid().SetEffect(ShaderResource::GetShaderOf(m_findShader));
    node.m_displacementMode = m_displacementMode;
    node.m_colourMode = m_colourMode;
    std::copy(m_colour, m_colour + 4, node.m_pointColour);
    BindEnvelope(kAttributes, "Point Falloff Distance", 0, &node.m_pointFalloffDistance);
    BindEnvelope(kAttributes, "Point Falloff Power", 0, &node.m_pointFalloffPower);
    BindEnvelope(kAttributes, "Point Normal Direction Weight", 0, &node.m_normalDirectionWeight);
    BindEnvelope(kAttributes, "Colour Blend Amount", 0, &node.m_colourBlendAmount);
}

bool FwdPointDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, PointAnswers()) || FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
