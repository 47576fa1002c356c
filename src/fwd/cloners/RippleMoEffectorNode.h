#pragma once
// The ripple effector: rings of waves run out from the effector through the
// clones. A clone's ripple amount is the sum of four delayed, decaying
// waves at its distance from the effector (along a line, around the z axis
// or from the centre, by the direction); the effector transform is applied
// times that amount (the scale times its magnitude).

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class RippleMoEffectorNode : public Scenegraph::WithParameters<RippleMoEffectorNode, Scenegraph::BaseMoEffectorNode> {
public:
    RippleMoEffectorNode();
    enum Direction : int32_t { kLinear = 0, kRadial = 1, kSpherical = 2 };

    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    double GetAnimationRate() const override { return m_animationRate.GetValue(); }
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    Scenegraph::Envelope m_animationRate;
    Scenegraph::Envelope m_rippleSpeed;
    Scenegraph::Envelope m_ripplePeakSharpness;
    Scenegraph::Envelope m_rippleScale;
    Scenegraph::Envelope m_rippleRepeatRate;
    int32_t m_direction = kLinear;
};

inline constexpr Scenegraph::Parameter<RippleMoEffectorNode> kRippleMoEffectorNodeParameters[] = {
        {&RippleMoEffectorNode::m_animationRate, "Animation Rate", "1"},
        Scenegraph::Parameter<RippleMoEffectorNode>{&RippleMoEffectorNode::m_rippleSpeed, "Ripple Speed", "1"}.Feeds(
                "RIPPLESPEED"),
        Scenegraph::Parameter<RippleMoEffectorNode>{&RippleMoEffectorNode::m_ripplePeakSharpness,
                                                    "Ripple Peak Sharpness", "2"}
                .Feeds("RIPPLEPEAKPOWER"),
        Scenegraph::Parameter<RippleMoEffectorNode>{&RippleMoEffectorNode::m_rippleScale, "Ripple Scale", "1"}.Feeds(
                "RIPPLESCALE"),
        Scenegraph::Parameter<RippleMoEffectorNode>{&RippleMoEffectorNode::m_rippleRepeatRate, "Ripple Repeat Rate",
                                                    "5"}
                .Feeds("RIPPLEREPEATRATE"),
};
constexpr const auto& ParametersOf(const RippleMoEffectorNode*) { return kRippleMoEffectorNodeParameters; }

} // namespace Tessarine::Fwd
