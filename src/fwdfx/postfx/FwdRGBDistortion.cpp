#include "fwdfx/postfx/FwdRGBDistortion.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::RGBDistortPostProcess;

constexpr const char* kAttributes = "Attributes";

const FXBase::PropertyRow<N> kBindings[] = {
        {kAttributes, "Amount", "1", &N::m_amount},
        {kAttributes, "Red Distortion", "1.1", &N::m_redDistortion},
        {kAttributes, "Green Distortion", "1", &N::m_greenDistortion},
        {kAttributes, "Blue Distortion", "1", &N::m_blueDistortion},
        {kAttributes, "Disort Y Scale", "100", &N::m_distortYScale},
        {kAttributes, "Sine Scale", "0.05", &N::m_sineScale},
        {kAttributes, "Noise Scale", "2", &N::m_noiseScale},
        {kAttributes, "Speed", "1", &N::m_speed},
};

} // namespace

FwdRGBDistortion::FwdRGBDistortion() : FwdBasePostProcessNode("RGB Distortion", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kBindings, m_node);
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
