/*
 * Declares two image warps that build on ImageWarpNode and differ in shader, parameters and clock.
 * For each, one constexpr table ties the envelope members to a property name and, where there is
 * one, a shader constant. The constructor names the envelopes from that table, BindWarpParameters
 * feeds the shader from it, and the node type's rows pick their properties from it, so a new
 * parameter needs a member, a table entry and a row.
 */
#pragma once
// Two analytic image warps, both placed by a falloff node, limited by
// "Max Displacement" and animated:
//   "Sine Warp" (SineImageWarpNode, "SineWarpShader") shifts pixels along
//   the node's local y axis by a sine wave running along the direction the
//   two scale factors give; its clock follows the update-time mode.
//   "Ripple" (RippleImageWarpNode, "RippleWarpShader") pushes pixels
//   radially from the falloff centre by four travelling ripple rings; its
//   clock grows by the frame step on every 2D pass.
// Both have a volume form that runs whatever "Active" holds.

#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

// Adds only envelopes as state: the time belongs to the base and is read back through
// GetAnimationTime when the shader is fed.
class SineImageWarpNode : public Scenegraph::WithParameters<SineImageWarpNode, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "SineWarpShader.fx";

    SineImageWarpNode();
    ~SineImageWarpNode() override;

    // Hands the rate to the base through a virtual call, so the envelope's value at the moment of
    // asking counts; the shader is sent the time, not the rate.
    float GetAnimationRate() const override { return m_animationRate.GetValue(); }

    // The range and the rate have no shader constant in the table: m_falloffRange goes out through
    // BindFalloff and m_animationRate through GetAnimationRate.
    Scenegraph::Envelope m_displacementAmount, m_noiseAmount, m_falloffRange, m_maxDisplacement, m_animationRate,
            m_sineScaleMajor, m_sineScaleMinor;

protected:
    // A true volume adds a BindVolumeFalloff call to what the 2D form binds; the context is not
    // used.
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
};

// Overrides the two pass methods that the sine warp leaves to its base, because this clock is
// moved by hand. There is no rate envelope and no GetAnimationRate override: the time grows at the
// frame's own pace, and "Ripple Speed" goes to the shader as a separate value.
class RippleImageWarpNode : public Scenegraph::WithParameters<RippleImageWarpNode, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "RippleWarpShader.fx";

    RippleImageWarpNode();
    ~RippleImageWarpNode() override;

    // Skipped while not active, then the layer's buffer through ProcessColourBuffer.
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    // The clock advances by the frame step, then the 2D pass; "Active" is
    // tested by ApplyPostProcess only.
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Six of these seven reach the shader through the table; m_falloffRange goes through
    // BindFalloff instead.
    Scenegraph::Envelope m_displacementAmount, m_falloffRange, m_maxDisplacement, m_rippleSpeed, m_ripplePeakSharpness,
            m_rippleScale, m_rippleRepeatRate;

protected:
    // Ignores both context and volume, so the same values are bound for either form.
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
};

using SineImageWarpNodeParameter = Scenegraph::Parameter<SineImageWarpNode>;
// An entry with Feeds is sent to the shader under that constant's name, so the name has to match
// the one in the effect. An entry without it is only named here, and code that needs its value
// must read the envelope itself.
inline constexpr SineImageWarpNodeParameter kSineImageWarpNodeParameters[] = {
        SineImageWarpNodeParameter{&SineImageWarpNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        {&SineImageWarpNode::m_noiseAmount, "Noise Amount", "1"}, // kept, does not change the image
        {&SineImageWarpNode::m_falloffRange, "Falloff Range", "1000"},
        SineImageWarpNodeParameter{&SineImageWarpNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
        {&SineImageWarpNode::m_animationRate, "Animation Rate"},
        SineImageWarpNodeParameter{&SineImageWarpNode::m_sineScaleMajor, "Sine Scale Major Axis", "1"}.Feeds(
                "SINESCALEMAJORAXIS"),
        SineImageWarpNodeParameter{&SineImageWarpNode::m_sineScaleMinor, "Sine Scale Minor Axis", "1"}.Feeds(
                "SINESCALEMINORAXIS"),
};
// Chosen by the pointer's type alone: the argument is a tag that is never read, so null will do.
// Returning the array by reference keeps its length for the caller.
constexpr const auto& ParametersOf(const SineImageWarpNode*) { return kSineImageWarpNodeParameters; }

using RippleImageWarpNodeParameter = Scenegraph::Parameter<RippleImageWarpNode>;
// Property and constant names need not agree: "Ripple Peak Sharpness" feeds RIPPLEPEAKPOWER. Nor
// do equal names mean equal values in the two warps: "Falloff Range" has 2 here and 1000 for the
// sine warp, "Max Displacement" 1 against 10.
inline constexpr RippleImageWarpNodeParameter kRippleImageWarpNodeParameters[] = {
        RippleImageWarpNodeParameter{&RippleImageWarpNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        {&RippleImageWarpNode::m_falloffRange, "Falloff Range", "2"},
        RippleImageWarpNodeParameter{&RippleImageWarpNode::m_maxDisplacement, "Max Displacement", "1"}.Feeds(
                "MAXDISPLACEMENT"),
        RippleImageWarpNodeParameter{&RippleImageWarpNode::m_rippleSpeed, "Ripple Speed", "1"}.Feeds("RIPPLESPEED"),
        RippleImageWarpNodeParameter{&RippleImageWarpNode::m_ripplePeakSharpness, "Ripple Peak Sharpness", "2"}.Feeds(
                "RIPPLEPEAKPOWER"),
        RippleImageWarpNodeParameter{&RippleImageWarpNode::m_rippleScale, "Ripple Scale", "1"}.Feeds("RIPPLESCALE"),
        RippleImageWarpNodeParameter{&RippleImageWarpNode::m_rippleRepeatRate, "Ripple Repeat Rate", "5"}.Feeds(
                "RIPPLEREPEATRATE"),
};
constexpr const auto& ParametersOf(const RippleImageWarpNode*) { return kRippleImageWarpNodeParameters; }

// Offers the table's seven properties and one more, "Update Time Mode", which is no envelope and
// so has no table entry.
struct SineImageWarpNodeType : Scenegraph::NodeTypeDeclaration<SineImageWarpNode> {
    using N = SineImageWarpNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"3FD38F41-C4D7-4479-BA73-AB3ADB76D9C3",
                                                            "Sine Warp",
                                                            "Sine Warp Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdSineImageWarpNode"};
    // Row::Of picks its entry by member pointer, so the order here is free: the two sine scales
    // come first although the table has them last. The last row copies its value straight into a
    // member inherited from the base.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kSineImageWarpNodeParameters, &N::m_sineScaleMajor),
            Row::Of("Attributes", kSineImageWarpNodeParameters, &N::m_sineScaleMinor),
            Row::Of("Attributes", kSineImageWarpNodeParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kSineImageWarpNodeParameters, &N::m_noiseAmount),
            Row::Of("Attributes", kSineImageWarpNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", kSineImageWarpNodeParameters, &N::m_maxDisplacement),
            Row::Of("Attributes", kSineImageWarpNodeParameters, &N::m_animationRate),
            Row{"Attributes", "Update Time Mode", "1"}.Copies(&N::m_updateTimeMode),
    };
};

struct RippleImageWarpNodeType : Scenegraph::NodeTypeDeclaration<RippleImageWarpNode> {
    using N = RippleImageWarpNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2B0B12FE-2079-454C-B3A9-514207E13603",
                                                            "Ripple",
                                                            "Ripple Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdRippleImageWarpNode"};
    // One row for each table entry, in table order. "Update Time Mode" is left out, since the
    // frame step alone moves this clock.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kRippleImageWarpNodeParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kRippleImageWarpNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", kRippleImageWarpNodeParameters, &N::m_maxDisplacement),
            Row::Of("Attributes", kRippleImageWarpNodeParameters, &N::m_rippleSpeed),
            Row::Of("Attributes", kRippleImageWarpNodeParameters, &N::m_ripplePeakSharpness),
            Row::Of("Attributes", kRippleImageWarpNodeParameters, &N::m_rippleScale),
            Row::Of("Attributes", kRippleImageWarpNodeParameters, &N::m_rippleRepeatRate),
    };
};

} // namespace Tessarine::Fwd
