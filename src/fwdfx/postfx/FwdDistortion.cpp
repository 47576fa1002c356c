#include "fwdfx/postfx/FwdDistortion.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::DistortPostProcess;

const char* const kAttributes = "Attributes";

struct Binding {
    const char* m_name;
    const char* m_default;
    Scenegraph::Envelope N::*m_envelope;
};

const Binding kBindings[] = {
    {"Amount", "1", &N::m_amount},
    {"Pixel Noise X", "0.1", &N::m_pixelNoiseX},
    {"Pixel Noise Y", "0.1", &N::m_pixelNoiseY},
    {"Pixel Noise Scale X", "1", &N::m_pixelNoiseScaleX},
    {"Pixel Noise Scale Y", "1", &N::m_pixelNoiseScaleY},
    {"Disort Y Scale", "100", &N::m_distortYScale},
    {"Sine Scale", "0.05", &N::m_sineScale},
    {"Noise Scale", "2", &N::m_noiseScale},
    {"Speed", "1", &N::m_speed},
    {"Blockiness", "0", &N::m_blockiness},
    {"Frame Time Difference", "0.5", &N::m_frameTimeDifference},
    {"Distortion Amount", "1", &N::m_distortion},
    {"Frame Glitch Amount", "1", &N::m_frameGlitchAmount},
    {"Time Glitch Amount", "1", &N::m_timeGlitchAmount},
};

} // namespace

FwdDistortion::FwdDistortion() : FwdBasePostProcessNode("Distortion", true, true)
{
    BindSceneNode(&m_node);
    for (const Binding& b : kBindings) AddFloatProperty(kAttributes, b.m_name, b.m_default, nullptr);
    AddShaderProperty();
}

FwdDistortion::~FwdDistortion()
{
    BindSceneNode(nullptr);
}

void FwdDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::DistortPostProcess& node = OwnTarget(target, m_node);
    for (const Binding& b : kBindings) BindEnvelope(kAttributes, b.m_name, 0, &(node.*b.m_envelope));
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
