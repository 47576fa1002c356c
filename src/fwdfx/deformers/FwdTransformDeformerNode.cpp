/*
 * Adds nine effector transform properties to the plain deformer and binds each to the run-time
 * envelope of the same index. The name table links the two loops, so its order decides which
 * envelope a property drives.
 */
#include "fwdfx/deformers/FwdTransformDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kEffector = "Effector Transform";
// In the order of the run-time node's effector envelopes.
const char* const kEffectorProperties[9] = {"Position X",    "Position Y",     "Position Z",
                                            "Rotation Heading", "Rotation Pitch", "Rotation Bank",
                                            "Scale X",       "Scale Y",        "Scale Z"};

} // namespace

FwdTransformDeformerNode::FwdTransformDeformerNode() : NodeTypeOf(true)
{
    // Each property gets its own slot of m_effector, already zeroed by its initializer; i = 3
    // pairs "Rotation Heading" with m_effector[3].
    for (int i = 0; i < 9; ++i) AddFloatProperty(kEffector, kEffectorProperties[i], "0", &m_effector[i]);
}

void FwdTransformDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node, kApplyTypeId);
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
    // Looks up by the same group and name the constructor used, so both must change together; i =
    // 4 binds "Rotation Pitch" to envelope 4.
    for (int i = 0; i < 9; ++i) BindEnvelope(kEffector, kEffectorProperties[i], 0, &node.m_effector[size_t(i)]);
}

} // namespace Tessarine::FwdFX
