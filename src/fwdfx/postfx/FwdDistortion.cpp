#include "fwdfx/postfx/FwdDistortion.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::DistortPostProcess;

const char* const kAttributes = "Attributes";

const FXBase::PropertyRow<N> kBindings[] = {
        {kAttributes, "Amount", "1", &N::m_amount},
        {kAttributes, "Pixel Noise X", "0.1", &N::m_pixelNoiseX},
        {kAttributes, "Pixel Noise Y", "0.1", &N::m_pixelNoiseY},
        {kAttributes, "Pixel Noise Scale X", "1", &N::m_pixelNoiseScaleX},
        {kAttributes, "Pixel Noise Scale Y", "1", &N::m_pixelNoiseScaleY},
        {kAttributes, "Disort Y Scale", "100", &N::m_distortYScale},
        {kAttributes, "Sine Scale", "0.05", &N::m_sineScale},
        {kAttributes, "Noise Scale", "2", &N::m_noiseScale},
        {kAttributes, "Speed", "1", &N::m_speed},
        {kAttributes, "Blockiness", "0", &N::m_blockiness},
        {kAttributes, "Frame Time Difference", "0.5", &N::m_frameTimeDifference},
        {kAttributes, "Distortion Amount", "1", &N::m_distortion},
        {kAttributes, "Frame Glitch Amount", "1", &N::m_frameGlitchAmount},
        {kAttributes, "Time Glitch Amount", "1", &N::m_timeGlitchAmount},
};

} // namespace

FwdDistortion::FwdDistortion() : FwdBasePostProcessNode("Distortion", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    AddShaderProperty();
}

FwdDistortion::~FwdDistortion() { BindSceneNode(nullptr); }

void FwdDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::DistortPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
