#include "fwdfx/postfx/FwdDistortion.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using DistortionN = Fwd::DistortPostProcess;

const char* const kDistortionAttributes = "Attributes";

const FXBase::PropertyRow<DistortionN> kBindings[] = {
        {kDistortionAttributes, "Amount", "1", &DistortionN::m_amount},
        {kDistortionAttributes, "Pixel Noise X", "0.1", &DistortionN::m_pixelNoiseX},
        {kDistortionAttributes, "Pixel Noise Y", "0.1", &DistortionN::m_pixelNoiseY},
        {kDistortionAttributes, "Pixel Noise Scale X", "1", &DistortionN::m_pixelNoiseScaleX},
        {kDistortionAttributes, "Pixel Noise Scale Y", "1", &DistortionN::m_pixelNoiseScaleY},
        {kDistortionAttributes, "Disort Y Scale", "100", &DistortionN::m_distortYScale},
        {kDistortionAttributes, "Sine Scale", "0.05", &DistortionN::m_sineScale},
        {kDistortionAttributes, "Noise Scale", "2", &DistortionN::m_noiseScale},
        {kDistortionAttributes, "Speed", "1", &DistortionN::m_speed},
        {kDistortionAttributes, "Blockiness", "0", &DistortionN::m_blockiness},
        {kDistortionAttributes, "Frame Time Difference", "0.5", &DistortionN::m_frameTimeDifference},
        {kDistortionAttributes, "Distortion Amount", "1", &DistortionN::m_distortion},
        {kDistortionAttributes, "Frame Glitch Amount", "1", &DistortionN::m_frameGlitchAmount},
        {kDistortionAttributes, "Time Glitch Amount", "1", &DistortionN::m_timeGlitchAmount},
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
