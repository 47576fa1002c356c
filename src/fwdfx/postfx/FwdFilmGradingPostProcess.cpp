/*
 * Connects the film grading settings to document properties and passes a custom shader to the
 * run-time node. Nearly everything is described by kFilmGradingBindings, which the constructor
 * adds after binding m_node. Applying runs the base step first and then hands the shader to the
 * node that OwnTarget selects.
 */
#include "fwdfx/postfx/FwdFilmGradingPostProcess.h"

#include "fxbase/application/PropertyRequest.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using FilmGradingR = FXBase::PropertyRequest;
using FilmGradingN = Fwd::FilmGradingPostProcess;

constexpr const char* kFilmGradingAttributes = "Attributes";

// Rows made with Of take their details from the run-time parameter table; where Default is absent,
// as for the vignette width, the noise amount and the centre, no starting value is set here. The
// last row is different: it copies a plain field, so its name, default "1" (ticked) and checkbox
// widget are all spelled out.
const FXBase::PropertyRow<FilmGradingN> kFilmGradingBindings[] = {
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_blurAmount)
                .Default("0.6"),
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_blurScale)
                .Default("1"),
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_chromaticAmount)
                .Default("1"),
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_vignetteWidth),
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_toneMapGamma)
                .Default("1"),
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_noiseAmount),
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_centreX),
        FXBase::PropertyRow<FilmGradingN>::Of(kFilmGradingAttributes, Fwd::kFilmGradingPostProcessParameters,
                                              &FilmGradingN::m_centreY),
        FXBase::PropertyRow<FilmGradingN>{kFilmGradingAttributes, "Normalise Blur Steps", "1"}
                .Copies(&FilmGradingN::m_normaliseSteps)
                .Widget(FilmGradingR::WIDGET_CHECKBOX),
};

} // namespace

FwdFilmGradingPostProcess::FwdFilmGradingPostProcess() : FwdBasePostProcessNode("Film Grading", true, true)
{
    // The destructor holds the matching call with null; keep the two paired.
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kFilmGradingBindings, m_node);
    AddShaderProperty();
}

FwdFilmGradingPostProcess::~FwdFilmGradingPostProcess() { BindSceneNode(nullptr); }

void FwdFilmGradingPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FilmGradingPostProcess& node = OwnTarget(target, m_node);
    // The shader is not part of the binding table, so without this call a chosen effect would not
    // reach the node from here.
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
