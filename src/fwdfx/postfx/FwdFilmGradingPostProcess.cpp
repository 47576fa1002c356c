#include "fwdfx/postfx/FwdFilmGradingPostProcess.h"

#include "fxbase/application/PropertyRequest.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using FilmGradingN = Fwd::FilmGradingPostProcess;

constexpr const char* kFilmGradingAttributes = "Attributes";

const FXBase::PropertyRow<FilmGradingN> kBindings[] = {
        {kFilmGradingAttributes, "Blur Amount", "0.6", &FilmGradingN::m_blurAmount},
        {kFilmGradingAttributes, "Blur Scale", "1", &FilmGradingN::m_blurScale},
        {kFilmGradingAttributes, "Chromatic Amount", "1", &FilmGradingN::m_chromaticAmount},
        {kFilmGradingAttributes, "Vignette Width", "0", &FilmGradingN::m_vignetteWidth},
        {kFilmGradingAttributes, "Tone Map Gamma", "1", &FilmGradingN::m_toneMapGamma},
        {kFilmGradingAttributes, "Noise Amount", "0", &FilmGradingN::m_noiseAmount},
        {kFilmGradingAttributes, "Centre X", "0", &FilmGradingN::m_centreX},
        {kFilmGradingAttributes, "Centre Y", "0", &FilmGradingN::m_centreY},
        FXBase::PropertyRow<FilmGradingN>{kFilmGradingAttributes, "Normalise Blur Steps", "1"}
                .Copies(&FilmGradingN::m_normaliseSteps)
                .Widget(R::WIDGET_CHECKBOX),
};

} // namespace

FwdFilmGradingPostProcess::FwdFilmGradingPostProcess() : FwdBasePostProcessNode("Film Grading", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    AddShaderProperty();
}

FwdFilmGradingPostProcess::~FwdFilmGradingPostProcess() { BindSceneNode(nullptr); }

void FwdFilmGradingPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FilmGradingPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
