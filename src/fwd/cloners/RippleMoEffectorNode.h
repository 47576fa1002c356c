/*
 * Declares the ripple effector together with the two tables that describe it. The parameter table
 * ties an envelope to its label, its default and, where there is one, the shader semantic it
 * feeds; the node type then picks its property rows from that table and adds rows for the plain
 * integer settings. A label or default is therefore changed in one place, while a new envelope
 * needs a member, a table entry and a row.
 */
#pragma once
// The ripple effector: rings of waves run out from the effector through the
// clones. A clone's ripple amount is the sum of four delayed, decaying
// waves at its distance from the effector (along a line, around the z axis
// or from the centre, by the direction); the effector transform is applied
// times that amount (the scale times its magnitude).

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/EffectorShape.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/SharedPropertyChoices.h"

namespace Tessarine::Fwd {

class RippleMoEffectorNode : public Scenegraph::WithParameters<RippleMoEffectorNode, Scenegraph::BaseMoEffectorNode> {
public:
    RippleMoEffectorNode();
    // These numbers go to the shader unchanged as AFFECTORDIRECTION and are repeated in
    // kDirections, so the kernel, this enum and the choices must agree.
    enum Direction : int32_t { kLinear = 0, kRadial = 1, kSpherical = 2 };

    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    // The rate has no shader semantic in the parameter table; this override is how the base class
    // can read it.
    double GetAnimationRate() const override { return m_animationRate.GetValue(); }
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    Scenegraph::Envelope m_animationRate;
    Scenegraph::Envelope m_rippleSpeed;
    Scenegraph::Envelope m_ripplePeakSharpness;
    Scenegraph::Envelope m_rippleScale;
    Scenegraph::Envelope m_rippleRepeatRate;
    // Held as a plain int32_t and not as the enum, which lets the "Direction" row copy its number
    // straight in.
    int32_t m_direction = kLinear;
};

// The table has to follow the class, since it takes pointers to its members. The semantic can
// differ from the label: "Ripple Peak Sharpness" feeds RIPPLEPEAKPOWER.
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
// The pointer serves only to select the overload by node type and is not read, so a null one will
// do. Returning a reference to the array keeps its length in the type.
constexpr const auto& ParametersOf(const RippleMoEffectorNode*) { return kRippleMoEffectorNodeParameters; }

// The effector transform starts at nothing.
struct RippleMoEffectorNodeType : Scenegraph::NodeTypeDeclaration<RippleMoEffectorNode> {
    using N = RippleMoEffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"15E0BA83-4DD0-49F7-B82C-13D966F40DB8", "Ripple Effector",
                                                            "Ripple Effector", "WIP", 0x7DAA78,
                                                            "FwdRippleMoEffectorNode"};
    static constexpr const char* kTransformDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    // Refers to kTransformDefaults, which therefore has to be declared first.
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults};
    static constexpr Scenegraph::PropertyChoice kDirections[] = {{0, "Linear"}, {1, "Radial"}, {2, "Spherical"}};
    // Row::Of finds its table entry by the member pointer, so the order here is independent of the
    // table's order. The last two rows have no table entry and carry their own defaults; "0" for
    // the direction matches kLinear, the member's initial value.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kRippleMoEffectorNodeParameters, &N::m_animationRate),
            Row::Of("Attributes", kRippleMoEffectorNodeParameters, &N::m_rippleSpeed),
            Row::Of("Attributes", kRippleMoEffectorNodeParameters, &N::m_ripplePeakSharpness),
            Row::Of("Attributes", kRippleMoEffectorNodeParameters, &N::m_rippleScale),
            Row::Of("Attributes", kRippleMoEffectorNodeParameters, &N::m_rippleRepeatRate),
            Row{"Attributes", "Direction", "0"}.Copies(&N::m_direction).NumberedChoices(kDirections),
            Row{"Attributes", "Update Time Mode", "0"}
                    .Copies(&N::m_updateTimeMode)
                    .NumberedChoices(Scenegraph::kUpdateTimeModes),
    };
};

} // namespace Tessarine::Fwd
