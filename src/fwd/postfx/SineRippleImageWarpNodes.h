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

namespace Tessarine::Fwd {

class SineImageWarpNode : public ImageWarpNode {
public:
    static constexpr const char* kEffectName = "SineWarpShader.fx";

    SineImageWarpNode();
    ~SineImageWarpNode() override;

    // "Active", "Blend Amount", then the sine's own in the order below.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    float GetAnimationRate() const override { return m_animationRate.GetValue(); }

    Scenegraph::Envelope m_displacementAmount{"Displacement Amount", 0.0f};
    Scenegraph::Envelope m_noiseAmount{"Noise Amount", 0.0f}; // kept, does not change the image
    Scenegraph::Envelope m_falloffRange{"Falloff Range", 0.0f};
    Scenegraph::Envelope m_maxDisplacement{"Max Displacement", 10.0f};
    Scenegraph::Envelope m_animationRate{"Animation Rate", 0.0f};
    Scenegraph::Envelope m_sineScaleMajor{"Sine Scale Major Axis", 1.0f};
    Scenegraph::Envelope m_sineScaleMinor{"Sine Scale Minor Axis", 1.0f};

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
};

class RippleImageWarpNode : public ImageWarpNode {
public:
    static constexpr const char* kEffectName = "RippleWarpShader.fx";

    RippleImageWarpNode();
    ~RippleImageWarpNode() override;

    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Skipped while not active, then the layer's buffer through ProcessColourBuffer.
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    // The clock advances by the frame step, then the 2D pass; "Active" is
    // tested by ApplyPostProcess only.
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    Scenegraph::Envelope m_displacementAmount{"Displacement Amount", 0.0f};
    Scenegraph::Envelope m_falloffRange{"Falloff Range", 0.0f};
    Scenegraph::Envelope m_maxDisplacement{"Max Displacement", 10.0f};
    Scenegraph::Envelope m_rippleSpeed{"Ripple Speed", 1.0f};
    Scenegraph::Envelope m_ripplePeakSharpness{"Ripple Peak Sharpness", 2.0f};
    Scenegraph::Envelope m_rippleScale{"Ripple Scale", 1.0f};
    Scenegraph::Envelope m_rippleRepeatRate{"Ripple Repeat Rate", 5.0f};

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;
};

} // namespace Tessarine::Fwd
