#include "fwdfx/fields/FwdFieldPositionBasedDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kPositionAttributes = "Attributes";

} // namespace

FwdFieldPositionBasedDeformerNode::FwdFieldPositionBasedDeformerNode() : FwdBaseNode("Field Position-Based Deformer")
{
    BindSceneNode(&m_node);
    SetName("Field Position-Based Deformer");
    m_node.SetName("Field Position-Based Deformer");
    AddFloatProperty(kPositionAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kPositionAttributes, "Velocity Scale", "1", &m_velocityScale);
    AddFloatProperty(kPositionAttributes, "Displacement Scale", "1", &m_displacementScale);
    AddFloatProperty(kPositionAttributes, "Velocity Dampening", "0", &m_velocityDampening);
    AddFloatProperty(kPositionAttributes, "Brightness", "0", &m_brightness);
    AddIntProperty(kPositionAttributes, "Width", "0", &m_width);
    AddIntProperty(kPositionAttributes, "Height", "0", &m_height);
    AddResourceProperty(kPositionAttributes, "Shader", "0", &m_shader);
}

FwdFieldPositionBasedDeformerNode::~FwdFieldPositionBasedDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldPositionBasedDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldPositionBasedDeformerNode& node = FXBase::ApplyTargetOf<Fwd::FieldPositionBasedDeformerNode>(target, m_node);
    BindEnvelope(kPositionAttributes, "Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kPositionAttributes, "Velocity Scale", 0, &node.m_velocityScale);
    BindEnvelope(kPositionAttributes, "Displacement Scale", 0, &node.m_displacementScale);
    BindEnvelope(kPositionAttributes, "Velocity Dampening", 0, &node.m_velocityDampening);
    BindEnvelope(kPositionAttributes, "Brightness", 0, &node.m_brightness);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_widthOverride = Fwd::FieldPositionBasedDeformerNode::ClampSizeOverride(m_width);
    node.m_heightOverride = Fwd::FieldPositionBasedDeformerNode::ClampSizeOverride(m_height);
}

bool FwdFieldPositionBasedDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
