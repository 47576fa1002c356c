#include "fwdfx/cloners/FwdRigidBodyMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRigidBodyMoAttributes = "Attributes";
constexpr const char* kRigidBodyMoEffectorGroup = "Effector Transform";

using RigidBodyRow = FXBase::PropertyRow<Fwd::RigidBodyMoEffectorNode, FwdRigidBodyMoEffectorNode>;

} // namespace

FwdRigidBodyMoEffectorNode::FwdRigidBodyMoEffectorNode() : FwdBaseMoEffectorNode("Rigid Body Effector", false)
{
    BindSceneNode(&m_node);
    using N = Fwd::RigidBodyMoEffectorNode;
    using T = FwdRigidBodyMoEffectorNode;
    using R = FXBase::PropertyRequest;
    // Only position and rotation follow the simulation.
    static const RigidBodyRow kRows[] = {
            RigidBodyRow{kRigidBodyMoAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            RigidBodyRow::Of(kRigidBodyMoAttributes, Fwd::kRigidBodyMoEffectorNodeParameters, &N::m_mass),
            RigidBodyRow::Of(kRigidBodyMoAttributes, Fwd::kRigidBodyMoEffectorNodeParameters, &N::m_gravity),
            RigidBodyRow{kRigidBodyMoEffectorGroup, "Apply To Position", "1"}
                    .Keeps(&T::m_applyToPosition)
                    .Widget(R::WIDGET_CHECKBOX),
            RigidBodyRow{kRigidBodyMoEffectorGroup, "Apply To Rotation", "1"}
                    .Keeps(&T::m_applyToRotation)
                    .Widget(R::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::BaseMoEffectorNode::kTypeId);
    m_applyToScale = 0;
    AddGroupAlias(kRigidBodyMoEffectorGroup, kRigidBodyMoAttributes);
}

FwdRigidBodyMoEffectorNode::~FwdRigidBodyMoEffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdRigidBodyMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseMoEffectorNode::ApplyProperties(target);
    auto& node =
        FXBase::ApplyTargetOf<Fwd::RigidBodyMoEffectorNode>(target, m_node, Scenegraph::BaseMoEffectorNode::kTypeId);
    node.m_activeChannels = GetAppliedChannels();
    node.SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
}

bool FwdRigidBodyMoEffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeAppliedChannels(request) || FwdBaseMoEffectorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
