#pragma once
// "Rigid Body Effector": makes the clones rigid bodies of a GPU solver
// ("Mass", "Gravity", an optional "Shader" for the solver) that fall onto
// the ground and collide with each other and the linked colliders.
// Declared by its catalogue row and rows (EffectorTypeOf), none of the
// shared effector transform: only position and rotation follow the
// simulation, so its two apply-to switches are rows of its own.

#include "fwd/cloners/RigidBodyMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct RigidBodyEffectorValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_followPosition = 1;
    int32_t m_followRotation = 1;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdRigidBodyMoEffectorNode
    : public EffectorTypeOf<FwdRigidBodyMoEffectorNode, Fwd::RigidBodyMoEffectorNode, RigidBodyEffectorValues> {
public:
    using N = Fwd::RigidBodyMoEffectorNode;
    using V = RigidBodyEffectorValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "D2AA9CCA-17E3-410B-B499-2F692AFB6208";
    static constexpr EffectorShape kShape{.m_applyTo = false, .m_applyModes = false};
    static const Row kRows[];

    FwdRigidBodyMoEffectorNode();

    // The shared values, then the channels its switches apply and the
    // solver's shader.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
