/*
 * Defines six image warps on one pattern. Each has a table of property rows typed for its run-time
 * node; the constructor binds the embedded node, adds the table against it and then adds the
 * shader property. At apply time the base class goes first, then the run-time node is picked and
 * given the shader. The destructors unbind the node again. The types differ in their tables and
 * display names, so a new parameter normally means one more row and no change to the methods.
 */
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
// Shared by the turbulence and sine tables, so the property has the same name in both types.
constexpr const char* kUpdateTimeMode = "Update Time Mode";

using Screen = Fwd::ScreenWarpPostProcess;
// Rows made with Of name a group, the run-time node's parameter table and a member, and spell out
// no property name here. Default gives a row its own default text, as for the amount and the outer
// radius; the inner radius sets none. The table is at namespace scope, so all instances of the
// type use the same one.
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
// The first three rows match the screen warp's, but a row type belongs to one run-time class, so
// the table is written out again. "Use Velocities" is spelled out in full because it also needs a
// name, a default and a checkbox; it is off by default.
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
// Displacement and falloff range have defaults set here, 0.05 and 1000; noise scale and simulation
// speed do not.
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
// The update time mode is the one row not made with Of, so its name and its default of 1 are
// stated here. It is copied as a plain value and has no list of named choices.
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
        SineRow::Of(kDisplacementWarpsAttributes, Fwd::kSineImageWarpNodeParameters, &Sine::m_sineScaleMajor),
        SineRow::Of(kDisplacementWarpsAttributes, Fwd::kSineImageWarpNodeParameters, &Sine::m_sineScaleMinor),
        SineRow::Of(kDisplacementWarpsAttributes, Fwd::kSineImageWarpNodeParameters, &Sine::m_displacementAmount)
                .Default("0.05"),
        SineRow::Of(kDisplacementWarpsAttributes, Fwd::kSineImageWarpNodeParameters, &Sine::m_noiseAmount).Default("1"),
        SineRow::Of(kDisplacementWarpsAttributes, Fwd::kSineImageWarpNodeParameters, &Sine::m_falloffRange)
                .Default("1000"),
        SineRow::Of(kDisplacementWarpsAttributes, Fwd::kSineImageWarpNodeParameters, &Sine::m_maxDisplacement),
        SineRow::Of(kDisplacementWarpsAttributes, Fwd::kSineImageWarpNodeParameters, &Sine::m_animationRate),
        SineRow{kDisplacementWarpsAttributes, kUpdateTimeMode, "1"}.Copies(&Sine::m_updateTimeMode),
};

using Ripple = Fwd::RippleImageWarpNode;
// The falloff range defaults to 2 here, against 1000 in the curl noise, turbulence and sine
// tables, so values cannot be carried over from those types unchanged. The maximum displacement
// also has its own default, 1, which the sine table leaves unset.
const FXBase::PropertyRow<Ripple> kRippleProperties[] = {
        FXBase::PropertyRow<Ripple>::Of(kDisplacementWarpsAttributes, Fwd::kRippleImageWarpNodeParameters,
                                        &Ripple::m_displacementAmount)
                .Default("0.05"),
        FXBase::PropertyRow<Ripple>::Of(kDisplacementWarpsAttributes, Fwd::kRippleImageWarpNodeParameters,
                                        &Ripple::m_falloffRange)
                .Default("2"),
        FXBase::PropertyRow<Ripple>::Of(kDisplacementWarpsAttributes, Fwd::kRippleImageWarpNodeParameters,
                                        &Ripple::m_maxDisplacement)
                .Default("1"),
        FXBase::PropertyRow<Ripple>::Of(kDisplacementWarpsAttributes, Fwd::kRippleImageWarpNodeParameters,
                                        &Ripple::m_rippleSpeed),
        FXBase::PropertyRow<Ripple>::Of(kDisplacementWarpsAttributes, Fwd::kRippleImageWarpNodeParameters,
                                        &Ripple::m_ripplePeakSharpness),
        FXBase::PropertyRow<Ripple>::Of(kDisplacementWarpsAttributes, Fwd::kRippleImageWarpNodeParameters,
                                        &Ripple::m_rippleScale),
        FXBase::PropertyRow<Ripple>::Of(kDisplacementWarpsAttributes, Fwd::kRippleImageWarpNodeParameters,
                                        &Ripple::m_rippleRepeatRate),
};

} // namespace

// Screen Warp

FwdScreenWarpPostProcess::FwdScreenWarpPostProcess() : FwdBasePostProcessNode("Screen Warp", true, true)
{
    // Done in the body because the base constructor runs before m_node is constructed. The five
    // types below bind their nodes at the same point for the same reason.
    BindSceneNode(&m_node);
    // The rows are added against the embedded node, whose members they address, so this class
    // needs no fields for the values.
    FXBase::AddPropertyRows(*this, kScreenWarpProperties, m_node);
    AddShaderProperty();
}

// The body runs before m_node is destroyed and the base class is destroyed after it, so this is
// the place to end the binding. Without it the base would still hold the address of a dead node.
FwdScreenWarpPostProcess::~FwdScreenWarpPostProcess() { BindSceneNode(nullptr); }

void FwdScreenWarpPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    // The rest of the step uses this reference and not m_node, since the target passed in may be a
    // different node.
    Screen& node = OwnTarget(target, m_node);
    // The shader is not in the row table, so it has to be handed over here at each apply.
    HandOverShader(node);
}

// Field Warp

FwdFieldWarpPostProcess::FwdFieldWarpPostProcess() : FwdBasePostProcessNode("Field Warp", true, true)
{
    BindSceneNode(&m_node);
    // This table includes the velocity switch, so it reaches the node with the other rows and
    // needs no code in ApplyProperties.
    FXBase::AddPropertyRows(*this, kFieldWarpProperties, m_node);
    AddShaderProperty();
}

FwdFieldWarpPostProcess::~FwdFieldWarpPostProcess() { BindSceneNode(nullptr); }

void FwdFieldWarpPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The shared part of the apply step runs before the shader is handed over, as in the other
    // warps.
    FwdBasePostProcessNode::ApplyProperties(target);
    Field& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// Curl Noise Warp

FwdCurlNoiseImageWarpNode::FwdCurlNoiseImageWarpNode() : FwdBasePostProcessNode("Curl Noise Warp", true, true)
{
    BindSceneNode(&m_node);
    // The table's row type must match the type of m_node, because its member pointers are applied
    // to that node.
    FXBase::AddPropertyRows(*this, kCurlNoiseProperties, m_node);
    AddShaderProperty();
}

FwdCurlNoiseImageWarpNode::~FwdCurlNoiseImageWarpNode() { BindSceneNode(nullptr); }

void FwdCurlNoiseImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Curl& node = OwnTarget(target, m_node);
    // The shader goes to the picked node, so a separate target gets the effect as well.
    HandOverShader(node);
}

// Turbulence Warp

FwdTurbulenceImageWarpNode::FwdTurbulenceImageWarpNode() : FwdBasePostProcessNode("Turbulence Warp", true, true)
{
    BindSceneNode(&m_node);
    // Adds all eight turbulence rows, the time mode included; the shader property follows as the
    // last one.
    FXBase::AddPropertyRows(*this, kTurbulenceProperties, m_node);
    AddShaderProperty();
}

FwdTurbulenceImageWarpNode::~FwdTurbulenceImageWarpNode() { BindSceneNode(nullptr); }

void FwdTurbulenceImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    // The alias is the run-time node type and the same one the row table uses, which keeps the
    // table and the apply step on one class.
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

// Needed for as long as the node is a member: it goes away before the base class that was given
// its address.
FwdSineImageWarpNode::~FwdSineImageWarpNode() { BindSceneNode(nullptr); }

void FwdSineImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Sine& node = OwnTarget(target, m_node);
    // The one value this override passes on itself; the sine settings are covered by the rows.
    HandOverShader(node);
}

// Ripple

FwdRippleImageWarpNode::FwdRippleImageWarpNode() : FwdBasePostProcessNode("Ripple", true, true)
{
    BindSceneNode(&m_node);
    // Adds seven rows, all made with Of, so the ripple type has no checkbox, choice or time mode
    // property.
    FXBase::AddPropertyRows(*this, kRippleProperties, m_node);
    AddShaderProperty();
}

FwdRippleImageWarpNode::~FwdRippleImageWarpNode() { BindSceneNode(nullptr); }

void FwdRippleImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The target is passed on unchanged, so the base class and the lines below work from the same
    // one.
    FwdBasePostProcessNode::ApplyProperties(target);
    Ripple& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
