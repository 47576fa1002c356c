#include "fwdfx/fields/FwdFieldSineDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kSineAttributes = "Attributes";

} // namespace

FwdFieldSineDeformerNode::FwdFieldSineDeformerNode() : FwdBaseNode("Field Sine Deformer")
{
    BindSceneNode(&m_node);
    SetName("Field Sine Deformer");
    m_node.SetName("Field Sine Deformer");
    AddFloatProperty(kSineAttributes, "Sine Scale Major Axis", "1", &m_sineScaleMajorAxis);
    AddFloatProperty(kSineAttributes, "Sine Scale Minor Axis", "1", &m_sineScaleMinorAxis);
    AddFloatProperty(kSineAttributes, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kSineAttributes, "Noise Amount", "1", &m_noiseAmount);
    AddFloatProperty(kSineAttributes, "Falloff Range", "1000", &m_falloffRange);
    AddFloatProperty(kSineAttributes, "Max Displacement", "10", &m_maxDisplacement);
    AddFloatProperty(kSineAttributes, "Animation Rate", "0", &m_animationRate);
    AddIntProperty(kSineAttributes, "Displacment Direction", "2", &m_displacementDirection);
    AddIntProperty(kSineAttributes, "Update Time Mode", "1", &m_updateTimeMode);
    AddResourceProperty(kSineAttributes, "Shader", "0", &m_shader);
}

FwdFieldSineDeformerNode::~FwdFieldSineDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldSineDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldSineDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldSineDeformerNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    BindEnvelope(kSineAttributes, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kSineAttributes, "Noise Amount", 0, &node.m_noiseAmount);
    BindEnvelope(kSineAttributes, "Falloff Range", 0, &node.m_falloffRange);
    BindEnvelope(kSineAttributes, "Max Displacement", 0, &node.m_maxDisplacement);
    BindEnvelope(kSineAttributes, "Animation Rate", 0, &node.m_animationRate);
    BindEnvelope(kSineAttributes, "Sine Scale Major Axis", 0, &node.m_sineScaleMajorAxis);
    BindEnvelope(kSineAttributes, "Sine Scale Minor Axis", 0, &node.m_sineScaleMinorAxis);
    node.m_displacementDirectionMode = m_displacementDirection;
    node.m_updateTimeMode = m_updateTimeMode;
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

bool FwdFieldSineDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Displacment Direction", Request::WIDGET_DROPDOWN, {{1, "Spherical"}, {2, "Planar"}}, {}},
        {"Update Time Mode", Request::WIDGET_DROPDOWN, kUpdateTimeModeChoices, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
