#include "fwdfx/deformers/FwdOceanWaveDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kOceanAttributes = "Attributes";

const std::vector<PropertyAnswer>& OceanWaveAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Displacement Direction", Request::WIDGET_DROPDOWN, {{0, "Normal"}, {1, "Spherical"}, {2, "Planar"}}, {}},
    };
    return answers;
}

} // namespace

FwdOceanWaveDeformerNode::FwdOceanWaveDeformerNode() : FwdBaseObjectDeformerNode("Ocean Wave Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Ocean Wave Deformer");
    AddFloatProperty(kOceanAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kOceanAttributes, "Choppy Displacement Amount", "0.05", &m_choppyDisplacementAmount);
    AddFloatProperty(kOceanAttributes, "Animation Rate", "1", &m_animationRate);
    AddIntProperty(kOceanAttributes, "Displacement Direction", "2", &m_displacementDirection);
}

FwdOceanWaveDeformerNode::~FwdOceanWaveDeformerNode() { BindSceneNode(nullptr); }

void FwdOceanWaveDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::OceanWaveDeformerNode& node =
        FXBase::ApplyTargetOf<Fwd::OceanWaveDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    BindEnvelope(kOceanAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kOceanAttributes, "Choppy Displacement Amount", 0, &node.m_choppyDisplacementAmount);
    BindEnvelope(kOceanAttributes, "Animation Rate", 0, &node.m_animationRate);
    node.m_displacementDirection = m_displacementDirection;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdOceanWaveDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, OceanWaveAnswers()) || FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
