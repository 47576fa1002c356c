#include "fwdfx/postfx/FwdDisplacementWarps.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kAmount = "Amount";
constexpr const char* kInnerRadius = "Inner Radius";
constexpr const char* kOuterRadius = "Outer Radius";
constexpr const char* kDisplacementAmount = "Displacement Amount";
constexpr const char* kNoiseScale = "Noise Scale";
constexpr const char* kFalloffRange = "Falloff Range";
constexpr const char* kAnimationRate = "Animation Rate";
constexpr const char* kMaxDisplacement = "Max Displacement";
constexpr const char* kUpdateTimeMode = "Update Time Mode";

using Screen = Fwd::ScreenWarpPostProcess;
const FXBase::PropertyRow<Screen> kScreenWarpProperties[] = {
        {kAttributes, kAmount, "1", &Screen::m_amount},
        {kAttributes, kInnerRadius, "0", &Screen::m_innerRadius},
        {kAttributes, kOuterRadius, "1", &Screen::m_outerRadius},
};

using Field = Fwd::FieldWarpPostProcess;
using FieldRow = FXBase::PropertyRow<Field>;
const FieldRow kFieldWarpProperties[] = {
        {kAttributes, kAmount, "1", &Field::m_amount},
        {kAttributes, kInnerRadius, "0", &Field::m_innerRadius},
        {kAttributes, kOuterRadius, "1", &Field::m_outerRadius},
        FieldRow{kAttributes, "Use Velocities", "0"}
                .Copies(&Field::m_useVelocities)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
};

using Curl = Fwd::CurlNoiseImageWarpNode;
const FXBase::PropertyRow<Curl> kCurlNoiseProperties[] = {
        {kAttributes, kDisplacementAmount, "0.05", &Curl::m_displacementAmount},
        {kAttributes, kNoiseScale, "1", &Curl::m_noiseScale},
        {kAttributes, kFalloffRange, "1000", &Curl::m_falloffRange},
        {kAttributes, "Simulation Speed", "1", &Curl::m_simulationSpeed},
};

using Turbulence = Fwd::TurbulenceImageWarpNode;
using TurbulenceRow = FXBase::PropertyRow<Turbulence>;
const TurbulenceRow kTurbulenceProperties[] = {
        {kAttributes, kDisplacementAmount, "0.05", &Turbulence::m_displacementAmount},
        {kAttributes, kNoiseScale, "1", &Turbulence::m_noiseScale},
        {kAttributes, "Lacunarity", "2", &Turbulence::m_lacunarity},
        {kAttributes, "Gain", "0.5", &Turbulence::m_gain},
        {kAttributes, "Edge Fade Distance", "0.05", &Turbulence::m_edgeFadeDistance},
        {kAttributes, kFalloffRange, "1000", &Turbulence::m_falloffRange},
        {kAttributes, kAnimationRate, "1", &Turbulence::m_animationRate},
        TurbulenceRow{kAttributes, kUpdateTimeMode, "1"}.Copies(&Turbulence::m_updateTimeMode),
};

using Sine = Fwd::SineImageWarpNode;
using SineRow = FXBase::PropertyRow<Sine>;
const SineRow kSineProperties[] = {
        {kAttributes, "Sine Scale Major Axis", "1", &Sine::m_sineScaleMajor},
        {kAttributes, "Sine Scale Minor Axis", "1", &Sine::m_sineScaleMinor},
        {kAttributes, kDisplacementAmount, "0.05", &Sine::m_displacementAmount},
        {kAttributes, "Noise Amount", "1", &Sine::m_noiseAmount},
        {kAttributes, kFalloffRange, "1000", &Sine::m_falloffRange},
        {kAttributes, kMaxDisplacement, "10", &Sine::m_maxDisplacement},
        {kAttributes, kAnimationRate, "0", &Sine::m_animationRate},
        SineRow{kAttributes, kUpdateTimeMode, "1"}.Copies(&Sine::m_updateTimeMode),
};

using Ripple = Fwd::RippleImageWarpNode;
const FXBase::PropertyRow<Ripple> kRippleProperties[] = {
        {kAttributes, kDisplacementAmount, "0.05", &Ripple::m_displacementAmount},
        {kAttributes, kFalloffRange, "2", &Ripple::m_falloffRange},
        {kAttributes, kMaxDisplacement, "1", &Ripple::m_maxDisplacement},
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
    AddShaderProperty();
}

FwdFieldWarpPostProcess::~FwdFieldWarpPostProcess() { BindSceneNode(nullptr); }

void FwdFieldWarpPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Field& node = OwnTarget(target, m_node);
    HandOverShader(node);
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
    AddShaderProperty();
}

FwdTurbulenceImageWarpNode::~FwdTurbulenceImageWarpNode() { BindSceneNode(nullptr); }

void FwdTurbulenceImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Turbulence& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// Sine Warp

FwdSineImageWarpNode::FwdSineImageWarpNode() : FwdBasePostProcessNode("Sine Warp", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kSineProperties, m_node);
    AddShaderProperty();
}

FwdSineImageWarpNode::~FwdSineImageWarpNode() { BindSceneNode(nullptr); }

void FwdSineImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Sine& node = OwnTarget(target, m_node);
    HandOverShader(node);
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
