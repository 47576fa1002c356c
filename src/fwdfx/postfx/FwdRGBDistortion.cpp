#include "fwdfx/postfx/FwdRGBDistortion.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using RGBDistortionN = Fwd::RGBDistortPostProcess;

constexpr const char* kRGBDistortionAttributes = "Attributes";

const FXBase::PropertyRow<RGBDistortionN> kRGBDistortionBindings[] = {
        {kRGBDistortionAttributes, "Amount", "1", &RGBDistortionN::m_amount},
        {kRGBDistortionAttributes, "Red Distortion", "1.1", &RGBDistortionN::m_redDistortion},
        {kRGBDistortionAttributes, "Green Distortion", "1", &RGBDistortionN::m_greenDistortion},
        {kRGBDistortionAttributes, "Blue Distortion", "1", &RGBDistortionN::m_blueDistortion},
        {kRGBDistortionAttributes, "Disort Y Scale", "100", &RGBDistortionN::m_distortYScale},
        {kRGBDistortionAttributes, "Sine Scale", "0.05", &RGBDistortionN::m_sineScale},
        {kRGBDistortionAttributes, "Noise Scale", "2", &RGBDistortionN::m_noiseScale},
        {kRGBDistortionAttributes, "Speed", "1", &RGBDistortionN::m_speed},
};

} // namespace

FwdRGBDistortion::FwdRGBDistortion() : FwdBasePostProcessNode("RGB Distortion", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kRGBDistortionBindings, m_node);
    AddShaderProperty();
}

FwdRGBDistortion::~FwdRGBDistortion() { BindSceneNode(nullptr); }

void FwdRGBDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::RGBDistortPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
