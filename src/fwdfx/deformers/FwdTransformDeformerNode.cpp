#include "fwdfx/deformers/FwdTransformDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kTransformAttributes = "Attributes";
constexpr const char* kEffector = "Effector Transform";
// In the order of the run-time node's effector envelopes.
const char* const kEffectorProperties[9] = {"Position X",    "Position Y",     "Position Z",
                                            "Rotation Heading", "Rotation Pitch", "Rotation Bank",
                                            "Scale X",       "Scale Y",        "Scale Z"};

using TransformDeformRow = FXBase::PropertyRow<Fwd::TransformDeformerNode>;

} // namespace

FwdTransformDeformerNode::FwdTransformDeformerNode() : FwdBaseObjectDeformerNode("Plain Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::TransformDeformerNode;
    static const TransformDeformRow kRows[] = {
            TransformDeformRow{kTransformAttributes, "Amount", "1"}.Drives(&N::m_amount),
            TransformDeformRow{kTransformAttributes, "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    for (int i = 0; i < 9; ++i) AddFloatProperty(kEffector, kEffectorProperties[i], "0", &m_effector[i]);
}

FwdTransformDeformerNode::~FwdTransformDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdTransformDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::TransformDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::TransformDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
    for (int i = 0; i < 9; ++i) BindEnvelope(kEffector, kEffectorProperties[i], 0, &node.m_effector[size_t(i)]);
}

} // namespace Tessarine::FwdFX
