#pragma once
// "Sine Effector" and "Quantise Effector". The sine effector moves, turns
// and scales clones by a sine wave through its falloff space: "Sine Axis
// Scale X/Y/Z" weigh the clone's coordinates ("Direction": plain,
// cylindrical or spherical) into the phase, "Animation Rate" runs it. The
// quantise effector snaps clones to whole multiples of its "Effector
// Transform" values, always in "Replace" mode.

#include "fwd/cloners/SineMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

// Declared by its catalogue row, its rows (which drive any sine effector,
// the embedded GPU one's base) and the shape of its shared properties
// (EffectorTypeOf); the axis scales, bound by hand, are its own.
// A document-side class for an apply step of its own.
class FwdSineMoEffectorNode : public EffectorTypeOf<FwdSineMoEffectorNode, Fwd::SineMoEffectorNode> {
public:
    using N = Scenegraph::SineMoEffectorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "77469041-E7EE-4E7F-8AC2-C8755922D40E";
    using ApplyClass = Scenegraph::SineMoEffectorNode;
    static constexpr const char* kTransformDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults};
    static const Row kRows[];

    FwdSineMoEffectorNode();

    // The shared values, then the axis scales' envelopes.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

// Declared by its catalogue row and the shape of its shared properties
// (EffectorTypeOf): an infinite falloff, the steps of the effector
// transform, the uniform scale and the apply-to switches; every channel
// replaces what the clone had.
// A document-side class for an apply step of its own.
class FwdQuantiseMoEffectorNode : public EffectorTypeOf<FwdQuantiseMoEffectorNode, Fwd::QuantiseMoEffectorNode> {
public:
    static constexpr const char* kClassId = "AEFFF7F5-5AE2-4ADA-91AA-A029264F8099";
    using ApplyClass = Scenegraph::QuantiseMoEffectorNode;
    static constexpr const char* kTransformDefaults[9] = {
            "1", "1", "1", "1.57079632679", "1.57079632679", "1.57079632679", "0.2", "0.2", "0.2"};
    static constexpr EffectorShape kShape{.m_infiniteFalloff = true,
                                          .m_transformDefaults = kTransformDefaults,
                                          .m_uniformScale = true,
                                          .m_applyModes = false};

    // The shared values, then all three apply modes set to replace.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
