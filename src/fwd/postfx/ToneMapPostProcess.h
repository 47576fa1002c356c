#pragma once
// "Tone Map": the layer's high-dynamic-range colour to display values,
// before the multisample resolve (key 2). The image's luminance is measured
// through a chain of halvings, a 16 x 16 history adapts towards the measured value
// by "Adaption Rate" a frame (the first frame, and any frame at a scene
// time below 0.01 s, takes the measured value), and one of eight operators
// maps the colour. A tone pass that ran converts the layer to display
// values itself: it clears the render manager's linear-to-gamma-pending
// flag so that the resolve does not convert again.
//
// "Exposure" and "F/stop" are divisors of the operators: values below
// kMinimumExposure count as that minimum.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class ToneMapPostProcess : public Scenegraph::WithParameters<ToneMapPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "ToneMapShader.fx";
    static constexpr int32_t kModeCount = 8;
    static constexpr uint32_t kHistorySize = 16;
    static constexpr float kMinimumExposure = 1.0e-4f;
    static constexpr float kHistoryRestartTime = 0.01f;

    ToneMapPostProcess();
    ~ToneMapPostProcess() override;

    // Disabled or inactive nodes do not register; with the solid-geometry
    // flag in a deferred frame key 1 for the first layer, else key 2.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // Gives the luminance history back to the cache (also when the node
    // leaves its range: the next frame starts from the measured value).
    void ReleaseHistory();
    void ReleaseFrameResources() override { ReleaseHistory(); }

    // The tone technique of a mode (null outside 0-7) and its luminance
    // downsample technique (null where the mode measures no average).
    static const char* ToneTechnique(int32_t mode);
    static const char* DownsampleTechnique(int32_t mode);
    // Levels of the luminance chain of a w x h image.
    static uint32_t LuminanceMipCount(uint32_t width, uint32_t height);
    // The camera model's factor: (118/255)^gamma x exposure / fstop^2 x
    // iso x 0.065, exposure and fstop at least kMinimumExposure.
    static float CameraScaleFactor(float exposure, float fstop, float iso, float gamma);

    D3D11::RenderTarget* GetHistory() const { return m_history; }
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    int32_t m_mode = 0;
    Scenegraph::Envelope m_adaptionRate, m_exposure, m_iso, m_fstop, m_gamma;

private:
    ClassEffectHolder m_ownEffect;
    D3D11::RenderTarget* m_history = nullptr; // borrowed, kept across frames
};

using ToneMapPostProcessParameter = Scenegraph::Parameter<ToneMapPostProcess>;
inline constexpr ToneMapPostProcessParameter kToneMapPostProcessParameters[] = {
        {&ToneMapPostProcess::m_adaptionRate, "Adaption Rate"},
        {&ToneMapPostProcess::m_exposure, "Exposure"},
        ToneMapPostProcessParameter{&ToneMapPostProcess::m_iso, "ISO (Sensitivity)"}.Feeds("ISOSENSITIVITY"),
        {&ToneMapPostProcess::m_fstop, "F/stop"},
        ToneMapPostProcessParameter{&ToneMapPostProcess::m_gamma, "Gamma"}.Feeds("TONEMAPGAMMA"),
};
constexpr const auto& ParametersOf(const ToneMapPostProcess*) { return kToneMapPostProcessParameters; }

// "Tone Map Mode" (eight operators, default 6 "AutoLinear-Camera") and the
// camera envelopes.
struct ToneMapPostProcessType : Scenegraph::NodeTypeDeclaration<ToneMapPostProcess> {
    using N = ToneMapPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "7AE83B6F-4B36-4BE2-9BFB-5BBF8A9C4E70", "Tone Map", "Tone Map Post Process Node",
            "Post-FX::Colour Processing",           0x808080,   "FwdToneMapPostProcess"};
    static constexpr int32_t kGraphShape = kPostEffectGraphCategory;
    static constexpr Scenegraph::PropertyChoice kModes[] = {{0, "Direct (Pass Through Linear)"},
                                                            {1, "Linear To Gamma"},
                                                            {2, "Reinhard"},
                                                            {3, "Filmic"},
                                                            {4, "Max-White"},
                                                            {5, "Linear-Camera"},
                                                            {6, "AutoLinear-Camera"},
                                                            {7, "Preserve Contrast"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Tone Map Mode", "6"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Adaption Rate", "1"}.Drives(&N::m_adaptionRate),
            Row{"Attributes", "Exposure", "0.01"}.Drives(&N::m_exposure),
            Row{"Attributes", "ISO (Sensitivity)", "100"}.Drives(&N::m_iso),
            Row{"Attributes", "F/stop", "2.8"}.Drives(&N::m_fstop),
            Row{"Attributes", "Gamma", "2.2"}.Drives(&N::m_gamma),
    };
};

} // namespace Tessarine::Fwd
