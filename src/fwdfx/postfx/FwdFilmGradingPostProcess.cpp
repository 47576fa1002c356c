#include "fwdfx/postfx/FwdFilmGradingPostProcess.h"

#include "fxbase/application/PropertyRequest.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::FilmGradingPostProcess;

constexpr const char* kAttributes = "Attributes";

const FXBase::PropertyRow<N> kBindings[] = {
        {kAttributes, "Blur Amount", "0.6", &N::m_blurAmount},
        {kAttributes, "Blur Scale", "1", &N::m_blurScale},
        {kAttributes, "Chromatic Amount", "1", &N::m_chromaticAmount},
        {kAttributes, "Vignette Width", "0", &N::m_vignetteWidth},
        {kAttributes, "Tone Map Gamma", "1", &N::m_toneMapGamma},
        {kAttributes, "Noise Amount", "0", &N::m_noiseAmount},
        {kAttributes, "Centre X", "0", &N::m_centreX},
        {kAttributes, "Centre Y", "0", &N::m_centreY},
        FXBase::PropertyRow<N>{kAttributes, "Normalise Blur Steps", "1"}
                .Copies(&N::m_normaliseSteps)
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
