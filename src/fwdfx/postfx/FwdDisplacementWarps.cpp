#include "fwdfx/postfx/FwdDisplacementWarps.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

using Screen = Fwd::ScreenWarpPostProcess;
const FXBase::PropertyRow<Screen> kScreenWarpProperties[] = {
        {kAttributes, "Amount", "1", &Screen::m_amount},
        {kAttributes, "Inner Radius", "0", &Screen::m_innerRadius},
        {kAttributes, "Outer Radius", "1", &Screen::m_outerRadius},
};

using Field = Fwd::FieldWarpPostProcess;
const FXBase::PropertyRow<Field> kFieldWarpProperties[] = {
        {kAttributes, "Amount", "1", &Field::m_amount},
        {kAttributes, "Inner Radius", "0", &Field::m_innerRadius},
        {kAttributes, "Outer Radius", "1", &Field::m_outerRadius},
};

using Curl = Fwd::CurlNoiseImageWarpNode;
const FXBase::PropertyRow<Curl> kCurlNoiseProperties[] = {
        {kAttributes, "Displacement Amount", "0.05", &Curl::m_displacementAmount},
        {kAttributes, "Noise Scale", "1", &Curl::m_noiseScale},
        {kAttributes, "Falloff Range", "1000", &Curl::m_falloffRange},
        {kAttributes, "Simulation Speed", "1", &Curl::m_simulationSpeed},
};

using Turbulence = Fwd::TurbulenceImageWarpNode;
const FXBase::PropertyRow<Turbulence> kTurbulenceProperties[] = {
        {kAttributes, "Displacement Amount", "0.05", &Turbulence::m_displacementAmount},
        {kAttributes, "Noise Scale", "1", &Turbulence::m_noiseScale},
        {kAttributes, "Lacunarity", "2", &Turbulence::m_lacunarity},
        {kAttributes, "Gain", "0.5", &Turbulence::m_gain},
        {kAttributes, "Edge Fade Distance", "0.05", &Turbulence::m_edgeFadeDistance},
        {kAttributes, "Falloff Range", "1000", &Turbulence::m_falloffRange},
        {kAttributes, "Animation Rate", "1", &Turbulence::m_animationRate},
};

using Sine = Fwd::SineImageWarpNode;
const FXBase::PropertyRow<Sine> kSineProperties[] = {
        {kAttributes, "Sine Scale Major Axis", "1", &Sine::m_sineScaleMajor},
        {kAttributes, "Sine Scale Minor Axis", "1", &Sine::m_sineScaleMinor},
        {kAttributes, "Displacement Amount", "0.05", &Sine::m_displacementAmount},
        {kAttributes, "Noise Amount", "1", &Sine::m_noiseAmount},
        {kAttributes, "Falloff Range", "1000", &Sine::m_falloffRange},
        {kAttributes, "Max Displacement", "10", &Sine::m_maxDisplacement},
        {kAttributes, "Animation Rate", "0", &Sine::m_animationRate},
};

using Ripple = Fwd::RippleImageWarpNode;
const FXBase::PropertyRow<Ripple> kRippleProperties[] = {
        {kAttributes, "Displacement Amount", "0.05", &Ripple::m_displacementAmount},
        {kAttributes, "Falloff Range", "2", &Ripple::m_falloffRange},
        {kAttributes, "Max Displacement", "1", &Ripple::m_maxDisplacement},
        {kAttributes, "Ripple Speed", "1", &Ripple::m_rippleSpeed},
        {kAttributes, "Ripple Peak Sharpness", "2", &Ripple::m_ripplePeakSharpness},
        {kAttributes, "Ripple Scale", "1", &Ripple::m_rippleScale},
        {kAttributes, "Ripple Repeat Rate", "5", &Ripple::m_rippleRepeatRate},
};

} // namespace

// Screen Warp

FwdScreenWarpPostProcess::FwdScreenWarpPostProcess() : FwdBasePostProcessNode("Screen Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kScreenWarpProperties, m_node);
    AddShaderProperty();
}

FwdScreenWarpPostProcess::~FwdScreenWarpPostProcess() { BindSceneNode(nullptr); }

void FwdScreenWarpPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Screen& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// Field Warp

FwdFieldWarpPostProcess::FwdFieldWarpPostProcess() : FwdBasePostProcessNode("Field Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kFieldWarpProperties, m_node);
    AddIntProperty(kAttributes, "Use Velocities", "0", &m_useVelocities);
    AddShaderProperty();
}

FwdFieldWarpPostProcess::~FwdFieldWarpPostProcess() { BindSceneNode(nullptr); }

void FwdFieldWarpPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Field& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_useVelocities = m_useVelocities != 0;
}

bool FwdFieldWarpPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Use Velocities", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, kAnswers) || FwdBasePostProcessNode::DescribeProperty(request);
}

// Curl Noise Warp

FwdCurlNoiseImageWarpNode::FwdCurlNoiseImageWarpNode() : FwdBasePostProcessNode("Curl Noise Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kCurlNoiseProperties, m_node);
    AddShaderProperty();
}

FwdCurlNoiseImageWarpNode::~FwdCurlNoiseImageWarpNode() { BindSceneNode(nullptr); }

void FwdCurlNoiseImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Curl& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// Turbulence Warp

FwdTurbulenceImageWarpNode::FwdTurbulenceImageWarpNode() : FwdBasePostProcessNode("Turbulence Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kTurbulenceProperties, m_node);
    AddIntProperty(kAttributes, "Update Time Mode", "1", &m_updateTimeMode);
    AddShaderProperty();
}

FwdTurbulenceImageWarpNode::~FwdTurbulenceImageWarpNode() { BindSceneNode(nullptr); }

void FwdTurbulenceImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Turbulence& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_updateTimeMode = m_updateTimeMode;
}

// Sine Warp

FwdSineImageWarpNode::FwdSineImageWarpNode() : FwdBasePostProcessNode("Sine Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kSineProperties, m_node);
    AddIntProperty(kAttributes, "Update Time Mode", "1", &m_updateTimeMode);
    AddShaderProperty();
}

FwdSineImageWarpNode::~FwdSineImageWarpNode() { BindSceneNode(nullptr); }

void FwdSineImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Sine& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_updateTimeMode = m_updateTimeMode;
}

// Ripple

FwdRippleImageWarpNode::FwdRippleImageWarpNode() : FwdBasePostProcessNode("Ripple", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kRippleProperties, m_node);
    AddShaderProperty();
}

FwdRippleImageWarpNode::~FwdRippleImageWarpNode() { BindSceneNode(nullptr); }

void FwdRippleImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Ripple& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
