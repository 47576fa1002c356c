#pragma once
// "Film Grading": a camera look in one pass. A radial blur towards a
// centre point that grows with the distance from it, the three channels
// smeared by different lengths (chromatic aberration), a filmic tone curve
// with exposure, a vignette about the screen centre and animated grain.
// Every instance shares the effect "FilmGradingShader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class FilmGradingPostProcess : public Scenegraph::WithParameters<FilmGradingPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "FilmGradingShader.fx";
    static constexpr const char* kTechniqueNormalised = "FilmGrading";
    static constexpr const char* kTechniqueVariable = "FilmGradingVariable";
    // Blur taps are counted against this reference width.
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr int32_t kNormalisedTaps = 20;
    static constexpr int32_t kMaxTaps = 100;

    FilmGradingPostProcess();
    ~FilmGradingPostProcess() override;

    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    // The grade itself, without the enabled and "Active" tests.
    void Grade(D3D11::RenderTarget*& colourBuffer, RenderContext* context);

    // The blur's tap count and per-tap length (BLURSCALE) for an image of
    // the width.
    struct Taps {
        int32_t m_count;
        float m_step;
    };
    static Taps ComputeTaps(float blurScale, bool normalised, uint32_t width);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_blurAmount, m_blurScale, m_chromaticAmount, m_vignetteWidth, m_toneMapGamma, m_noiseAmount,
            m_centreX, m_centreY;
    int32_t m_normaliseSteps = 1;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

using FilmGradingPostProcessParameter = Scenegraph::Parameter<FilmGradingPostProcess>;
inline constexpr FilmGradingPostProcessParameter kFilmGradingPostProcessParameters[] = {
        FilmGradingPostProcessParameter{&FilmGradingPostProcess::m_blurAmount, "Blur Amount", "0.6"}.Feeds(
                "BLURAMOUNT"),
        {&FilmGradingPostProcess::m_blurScale, "Blur Scale", "1"},
        FilmGradingPostProcessParameter{&FilmGradingPostProcess::m_chromaticAmount, "Chromatic Amount", "1"}.Feeds(
                "CHROMATICAMOUNT"),
        FilmGradingPostProcessParameter{&FilmGradingPostProcess::m_vignetteWidth, "Vignette Width"}.Feeds(
                "VIGNETTEWIDTH"),
        FilmGradingPostProcessParameter{&FilmGradingPostProcess::m_toneMapGamma, "Tone Map Gamma", "1"}.Feeds(
                "TONEMAPGAMMA"),
        FilmGradingPostProcessParameter{&FilmGradingPostProcess::m_noiseAmount, "Noise Amount"}.Feeds("NOISEAMOUNT"),
        {&FilmGradingPostProcess::m_centreX, "Centre X"},
        {&FilmGradingPostProcess::m_centreY, "Centre Y"},
};
constexpr const auto& ParametersOf(const FilmGradingPostProcess*) { return kFilmGradingPostProcessParameters; }

struct FilmGradingPostProcessType : Scenegraph::NodeTypeDeclaration<FilmGradingPostProcess> {
    using N = FilmGradingPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"72B736FD-BA10-4187-99D6-EF4C9EB425D1",
                                                            "Film Grading",
                                                            "Film Grading",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdFilmGradingPostProcess"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_blurAmount),
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_blurScale),
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_chromaticAmount),
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_vignetteWidth),
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_toneMapGamma),
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_noiseAmount),
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_centreX),
            Row::Of("Attributes", kFilmGradingPostProcessParameters, &N::m_centreY),
            Row{"Attributes", "Normalise Blur Steps", "1"}
                    .Copies(&N::m_normaliseSteps)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
