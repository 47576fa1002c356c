#include "fwdfx/postfx/FwdRGBDistortion.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::RGBDistortPostProcess;

const char* const kAttributes = "Attributes";

struct Binding {
    const char* m_name;
    const char* m_default;
    Scenegraph::Envelope N::*m_envelope;
};

const Binding kBindings[] = {
    {"Amount", "1", &N::m_amount},
    {"Red Distortion", "1.1", &N::m_redDistortion},
    {"Green Distortion", "1", &N::m_greenDistortion},
    {"Blue Distortion", "1", &N::m_blueDistortion},
    {"Disort Y Scale", "100", &N::m_distortYScale},
    {"Sine Scale", "0.05", &N::m_sineScale},
    {"Noise Scale", "2", &N::m_noiseScale},
    {"Speed", "1", &N::m_speed},
};

} // namespace

FwdRGBDistortion::FwdRGBDistortion() : FwdBasePostProcessNode("RGB Distortion", true, true)
{
    BindSceneNode(&m_node);
    for (const Binding& b : kBindings) AddFloatProperty(kAttributes, b.m_name, b.m_default, nullptr);
    AddShaderProperty();
}

FwdRGBDistortion::~FwdRGBDistortion()
{
    BindSceneNode(nullptr);
}

void FwdRGBDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::RGBDistortPostProcess& node = OwnTarget(target, m_node);
    for (const Binding& b : kBindings) BindEnvelope(kAttributes, b.m_name, 0, &(node.*b.m_envelope));
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
