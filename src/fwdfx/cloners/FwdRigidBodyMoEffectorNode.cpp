/*
 * Declares the rigid body effector's rows and its apply step. Mass and gravity are tied to
 * run-time fields, while the shader and the two follow switches are kept in this type's own
 * values. ApplyProperties turns those kept values into channel bits and a shader override.
 */
#include "fwdfx/cloners/FwdRigidBodyMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRigidBodyMoAttributes = "Attributes";
constexpr const char* kRigidBodyMoEffectorGroup = "Effector Transform";
constexpr int32_t kRigidBodyMoCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

} // namespace

// Rows with Keeps fill RigidBodyEffectorValues, not the run-time node, so a new one has no effect
// until ApplyProperties passes it on.
const FwdRigidBodyMoEffectorNode::Row FwdRigidBodyMoEffectorNode::kRows[] = {
        Row{kRigidBodyMoAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
        Row::Of(kRigidBodyMoAttributes, Fwd::kRigidBodyMoEffectorNodeParameters, &N::m_mass),
        Row::Of(kRigidBodyMoAttributes, Fwd::kRigidBodyMoEffectorNodeParameters, &N::m_gravity),
        Row{kRigidBodyMoEffectorGroup, "Apply To Position", "1"}
                .Keeps(&V::m_followPosition)
                .Widget(kRigidBodyMoCheckBox),
        Row{kRigidBodyMoEffectorGroup, "Apply To Rotation", "1"}
                .Keeps(&V::m_followRotation)
                .Widget(kRigidBodyMoCheckBox),
};

FwdRigidBodyMoEffectorNode::FwdRigidBodyMoEffectorNode() = default;

void FwdRigidBodyMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    // Scale is fixed at false. With position 1 and rotation 0, only the position channel is
    // applied.
    node.m_activeChannels = AppliedChannels(m_followPosition != 0, m_followRotation != 0, false);
    // Set on each apply, also while m_shader is still null, so the override follows the row's
    // current resource.
    node.SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
