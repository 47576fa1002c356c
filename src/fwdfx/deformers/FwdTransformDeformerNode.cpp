#include "fwdfx/deformers/FwdTransformDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kEffector = "Effector Transform";
// In the order of the run-time node's effector envelopes.
const char* const kEffectorProperties[9] = {"Position X",    "Position Y",     "Position Z",
                                            "Rotation Heading", "Rotation Pitch", "Rotation Bank",
                                            "Scale X",       "Scale Y",        "Scale Z"};

} // namespace

FwdTransformDeformerNode::FwdTransformDeformerNode() : FwdBaseObjectDeformerNode("Plain Deformer", true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Amount", "1", &m_amount);
    AddIntProperty(kAttributes, "Displacment Direction", "0", &m_displacementDirection);
    for (int i = 0; i < 9; ++i) AddFloatProperty(kEffector, kEffectorProperties[i], "0", &m_effector[i]);
}

FwdTransformDeformerNode::~FwdTransformDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdTransformDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::TransformDeformerNode& node = FXBase::ApplyTargetOf<Fwd::TransformDeformerNode>(
        target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    BindEnvelope(kAttributes, "Amount", 0, &node.m_amount);
    node.m_displacementDirection = m_displacementDirection;
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
    for (int i = 0; i < 9; ++i) BindEnvelope(kEffector, kEffectorProperties[i], 0, &node.m_effector[size_t(i)]);
}

} // namespace Tessarine::FwdFX
