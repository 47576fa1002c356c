#include "fwdfx/postfx/FwdDisplacementWarps.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDisplacementWarpsAttributes = "Attributes";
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
        FXBase::PropertyRow<Screen>::Of(kDisplacementWarpsAttributes, Fwd::kScreenWarpPostProcessParameters,
                                        &Screen::m_amount)
                .Default("1"),
        FXBase::PropertyRow<Screen>::Of(kDisplacementWarpsAttributes, Fwd::kScreenWarpPostProcessParameters,
                                        &Screen::m_innerRadius),
        FXBase::PropertyRow<Screen>::Of(kDisplacementWarpsAttributes, Fwd::kScreenWarpPostProcessParameters,
                                        &Screen::m_outerRadius)
                .Default("1"),
};

using Field = Fwd::FieldWarpPostProcess;
using FieldRow = FXBase::PropertyRow<Field>;
const FieldRow kFieldWarpProperties[] = {
        FieldRow::Of(kDisplacementWarpsAttributes, Fwd::kFieldWarpPostProcessParameters, &Field::m_amount).Default("1"),
        FieldRow::Of(kDisplacementWarpsAttributes, Fwd::kFieldWarpPostProcessParameters, &Field::m_innerRadius),
        FieldRow::Of(kDisplacementWarpsAttributes, Fwd::kFieldWarpPostProcessParameters, &Field::m_outerRadius)
                .Default("1"),
        FieldRow{kDisplacementWarpsAttributes, "Use Velocities", "0"}
                .Copies(&Field::m_useVelocities)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
};

using Curl = Fwd::CurlNoiseImageWarpNode;
const FXBase::PropertyRow<Curl> kCurlNoiseProperties[] = {
        FXBase::PropertyRow<Curl>::Of(kDisplacementWarpsAttributes, Fwd::kCurlNoiseImageWarpNodeParameters,
                                      &Curl::m_displacementAmount)
                .Default("0.05"),
        FXBase::PropertyRow<Curl>::Of(kDisplacementWarpsAttributes, Fwd::kCurlNoiseImageWarpNodeParameters,
                                      &Curl::m_noiseScale),
        FXBase::PropertyRow<Curl>::Of(kDisplacementWarpsAttributes, Fwd::kCurlNoiseImageWarpNodeParameters,
                                      &Curl::m_falloffRange)
                .Default("1000"),
        FXBase::PropertyRow<Curl>::Of(kDisplacementWarpsAttributes, Fwd::kCurlNoiseImageWarpNodeParameters,
                                      &Curl::m_simulationSpeed),
};

using Turbulence = Fwd::TurbulenceImageWarpNode;
using TurbulenceRow = FXBase::PropertyRow<Turbulence>;
const TurbulenceRow kTurbulenceProperties[] = {
        TurbulenceRow::Of(kDisplacementWarpsAttributes, Fwd::kTurbulenceImageWarpNodeParameters,
                          &Turbulence::m_displacementAmount)
                .Default("0.05"),
        TurbulenceRow::Of(kDisplacementWarpsAttributes, Fwd::kTurbulenceImageWarpNodeParameters,
                          &Turbulence::m_noiseScale),
        TurbulenceRow::Of(kDisplacementWarpsAttributes, Fwd::kTurbulenceImageWarpNodeParameters,
                          &Turbulence::m_lacunarity),
        TurbulenceRow::Of(kDisplacementWarpsAttributes, Fwd::kTurbulenceImageWarpNodeParameters, &Turbulence::m_gain),
        TurbulenceRow::Of(kDisplacementWarpsAttributes, Fwd::kTurbulenceImageWarpNodeParameters,
                          &Turbulence::m_edgeFadeDistance),
        TurbulenceRow::Of(kDisplacementWarpsAttributes, Fwd::kTurbulenceImageWarpNodeParameters,
                          &Turbulence::m_falloffRange)
                .Default("1000"),
        TurbulenceRow::Of(kDisplacementWarpsAttributes, Fwd::kTurbulenceImageWarpNodeParameters,
                          &Turbulence::m_animationRate)
                .Default("1"),
        TurbulenceRow{kDisplacementWarpsAttributes, kUpdateTimeMode, "1"}.Copies(&Turbulence::m_updateTimeMode),
};

using Sine = Fwd::SineImageWarpNode;
using SineRow = FXBase::PropertyRow<Sine>;
const SineRow kSineProperties[] = {
        {kDisplacementWarpsAttributes, "Sine Scale Major Axis", "1", &Sine::m_sineScaleMajor},
        {kDisplacementWarpsAttributes, "Sine Scale Minor Axis", "1", &Sine::m_sineScaleMinor},
        {kDisplacementWarpsAttributes, kDisplacementAmount, "0.05", &Sine::m_displacementAmount},
        {kDisplacementWarpsAttributes, "Noise Amount", "1", &Sine::m_noiseAmount},
        {kDisplacementWarpsAttributes, kFalloffRange, "1000", &Sine::m_falloffRange},
        {kDisplacementWarpsAttributes, kMaxDisplacement, "10", &Sine::m_maxDisplacement},
        {kDisplacementWarpsAttributes, kAnimationRate, "0", &Sine::m_animationRate},
        SineRow{kDisplacementWarpsAttributes, kUpdateTimeMode, "1"}.Copies(&Sine::m_updateTimeMode),
};

using Ripple = Fwd::RippleImageWarpNode;
const FXBase::PropertyRow<Ripple> kRippleProperties[] = {
        {kDisplacementWarpsAttributes, kDisplacementAmount, "0.05", &Ripple::m_displacementAmount},
        {kDisplacementWarpsAttributes, kFalloffRange, "2", &Ripple::m_falloffRange},
        {kDisplacementWarpsAttributes, kMaxDisplacement, "1", &Ripple::m_maxDisplacement},
        {kDisplacementWarpsAttributes, "Ripple Speed", "1", &Ripple::m_rippleSpeed},
        {kDisplacementWarpsAttributes, "Ripple Peak Sharpness", "2", &Ripple::m_ripplePeakSharpness},
        {kDisplacementWarpsAttributes, "Ripple Scale", "1", &Ripple::m_rippleScale},
        {kDisplacementWarpsAttributes, "Ripple Repeat Rate", "5", &Ripple::m_rippleRepeatRate},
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
