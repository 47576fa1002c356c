#pragma once
// "Plain Effector": adds a fixed translation, rotation and scale to the
// clones it reaches (or multiplies them by it, or moves them towards the
// generated values plus it), weighted by its falloff. Declared by its
// catalogue row and the shape of its shared properties (EffectorTypeOf):
// the effector transform lifting by one, the uniform scale and the apply
// modes, all three channels always applied.

#include "fwd/cloners/PlainMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

// A document-side class for its own answer to whether it draws afresh each frame.
class FwdPlainMoEffectorNode : public EffectorTypeOf<FwdPlainMoEffectorNode, Fwd::PlainMoEffectorNode> {
public:
    static constexpr const char* kClassId = "BA58FEFD-8839-45CC-BC1D-22D045F36A94";
    // Any plain effector takes the values, not only the embedded class's.
    using ApplyClass = Scenegraph::PlainMoEffectorNode;
    static constexpr const char* kTransformDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults,
                                          .m_uniformScale = true,
                                          .m_applyTo = false,
                                          .m_transformAlias = false};
    // It moves the clones of the frame and keeps nothing of them.
    bool DrawsAfreshEachFrame() const override { return true; }
};

} // namespace Tessarine::FwdFX
