#pragma once
// "Glow": a bloom. The bright part of the image (above "Threshold", per
// channel or by luminance) is taken down a chain of half-resolution levels
// (at most eight, none smaller than 4 x 4), each level blurred with a
// seven-tap Gaussian per axis whose width may differ per colour channel
// ("Chromatic Shift"), the smaller levels added into the larger ones with
// weight "Softness", and the top level times "Intensity" blended over the
// image, optionally weighed per pixel by a "Glow Mask Image". Every
// instance shares the effect "GlowShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class GlowPostProcess : public Scenegraph::WithParameters<GlowPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "GlowShader.fx";
    static constexpr int32_t kMaxLevels = 8;
    static constexpr int32_t kMinLevelSize = 4;
    // Taps per side of the blur, the centre included.
    static constexpr int32_t kBlurTaps = 4;

    GlowPostProcess();
    ~GlowPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The blur weights of one axis: entry i (distance 3 - i) holds the
    // red, green, blue and alpha weights, each channel's seven taps summing
    // to 1. A channel whose width is 0 keeps only the centre tap.
    static void ComputeBlurWeights(float width, const float chromaticShift[3], float out[kBlurTaps][4]);
    // The sizes of the levels the chain makes for an input (at most
    // kMaxLevels and the level count); the number of levels.
    static int32_t LevelSizes(int32_t width, int32_t height, int32_t levelCount, int32_t outWidth[kMaxLevels],
                              int32_t outHeight[kMaxLevels]);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_affectedObjects{"Affected Objects", 1000};
    ImageNodeInput m_glowMaskImage{"Glow Mask Image", 1000};
    Scenegraph::Envelope m_intensity, m_blurScale, m_threshold, m_softness, m_blurShapingX, m_blurShapingY,
            m_chromaticShiftRed, m_chromaticShiftGreen, m_chromaticShiftBlue;
    int32_t m_levelCount = 6;
    // 0 thresholds each channel, anything else the luminance.
    int32_t m_thresholdMode = 0;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using GlowPostProcessParameter = Scenegraph::Parameter<GlowPostProcess>;
inline constexpr GlowPostProcessParameter kGlowPostProcessParameters[] = {
        GlowPostProcessParameter{&GlowPostProcess::m_intensity, "Intensity", "1"}.Feeds("INTENSITY"),
        GlowPostProcessParameter{&GlowPostProcess::m_blurScale, "Blur Scale", "1"}.Feeds("BLURSCALE"),
        GlowPostProcessParameter{&GlowPostProcess::m_threshold, "Threshold"}.Feeds("THRESHOLD"),
        GlowPostProcessParameter{&GlowPostProcess::m_softness, "Softness", "1"}.Feeds("UPSCALEBLEND"),
        {&GlowPostProcess::m_blurShapingX, "Blur Shaping X", "1"},
        {&GlowPostProcess::m_blurShapingY, "Blur Shaping Y", "1"},
        {&GlowPostProcess::m_chromaticShiftRed, "Chromatic Shift Red"},
        {&GlowPostProcess::m_chromaticShiftGreen, "Chromatic Shift Green"},
        {&GlowPostProcess::m_chromaticShiftBlue, "Chromatic Shift Blue"},
};
constexpr const auto& ParametersOf(const GlowPostProcess*) { return kGlowPostProcessParameters; }

// Blends additively unless the document says otherwise; "Threshold Mode"
// and "Apply To Opaque Objects Only" are copied.
struct GlowPostProcessType : Scenegraph::NodeTypeDeclaration<GlowPostProcess> {
    using N = GlowPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "8F1C8815-BAB2-4C13-A34A-71DCFB078C69", "Glow", "Glow", "Post-FX::Blur", 0x808080, "FwdGlowPostProcess"};
    static constexpr int32_t kAdditive = 2;
    static constexpr Scenegraph::PropertyChoice kThresholdModes[] = {{0, "RGB"}, {1, "Luminance"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kGlowPostProcessParameters, &N::m_intensity),
            Row::Of("Attributes", kGlowPostProcessParameters, &N::m_blurScale),
            Row::Of("Attributes", kGlowPostProcessParameters, &N::m_softness),
            Row::Of("Attributes", kGlowPostProcessParameters, &N::m_threshold),
            Row{"Attributes", "Threshold Mode", "0"}.Copies(&N::m_thresholdMode).NumberedChoices(kThresholdModes),
            Row{"Attributes", "Apply To Opaque Objects Only", "0"}.Copies(&N::m_solidGeometryOnly),
            Row::Of("Blur Shaping", kGlowPostProcessParameters, &N::m_blurShapingX),
            Row::Of("Blur Shaping", kGlowPostProcessParameters, &N::m_blurShapingY),
            Row::Of("Chromatic Shift", kGlowPostProcessParameters, &N::m_chromaticShiftRed),
            Row::Of("Chromatic Shift", kGlowPostProcessParameters, &N::m_chromaticShiftGreen),
            Row::Of("Chromatic Shift", kGlowPostProcessParameters, &N::m_chromaticShiftBlue),
    };
    static constexpr int32_t kColourBlendMode = kAdditive;
};

} // namespace Tessarine::Fwd
