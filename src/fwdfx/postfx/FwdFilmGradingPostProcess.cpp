#include "fwdfx/postfx/FwdFilmGradingPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using N = Fwd::FilmGradingPostProcess;

const char* const kAttributes = "Attributes";

struct Binding {
    const char* m_name;
    const char* m_default;
    Scenegraph::Envelope N::*m_envelope;
};

const Binding kBindings[] = {
    {"Blur Amount", "0.6", &N::m_blurAmount},     {"Blur Scale", "1", &N::m_blurScale},
    {"Chromatic Amount", "1", &N::m_chromaticAmount}, {"Vignette Width", "0", &N::m_vignetteWidth},
    {"Tone Map Gamma", "1", &N::m_toneMapGamma},  {"Noise Amount", "0", &N::m_noiseAmount},
    {"Centre X", "0", &N::m_centreX},             {"Centre Y", "0", &N::m_centreY},
};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Normalise Blur Steps", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdFilmGradingPostProcess::FwdFilmGradingPostProcess() : FwdBasePostProcessNode("Film Grading", true, true)
{
    BindSceneNode(&m_node);
    for (const Binding& b : kBindings) AddFloatProperty(kAttributes, b.m_name, b.m_default, nullptr);
    AddIntProperty(kAttributes, "Normalise Blur Steps", "1", &m_normaliseSteps);
    AddShaderProperty();
}

FwdFilmGradingPostProcess::~FwdFilmGradingPostProcess()
{
    BindSceneNode(nullptr);
}

void FwdFilmGradingPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FilmGradingPostProcess& node = OwnTarget(target, m_node);
    for (const Binding& b : kBindings) BindEnvelope(kAttributes, b.m_name, 0, &(node.*b.m_envelope));
    node.m_normaliseSteps = m_normaliseSteps;
    HandOverShader(node);
}

bool FwdFilmGradingPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
