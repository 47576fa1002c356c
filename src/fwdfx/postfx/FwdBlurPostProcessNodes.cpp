#include "fwdfx/postfx/FwdBlurPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

constexpr const char* kBlurAttributes = "Attributes";
constexpr const char* kIntensity = "Intensity";
constexpr const char* kBlurScale = "Blur Scale";
constexpr const char* kSoftness = "Softness";
constexpr const char* kThreshold = "Threshold";
constexpr const char* kPreviousFrameFeedback = "Previous Frame Feedback";
constexpr const char* kRotation = "Rotation";
constexpr int32_t kGlowAdditive = 2;

using GlowNode = Fwd::GlowPostProcess;

using GlowRow = FXBase::PropertyRow<GlowNode>;
constexpr PropertyChoice kThresholdModes[] = {{0, "RGB"}, {1, "Luminance"}};

const GlowRow kGlowRows[] = {
        {kBlurAttributes, kIntensity, "1", &GlowNode::m_intensity},
        {kBlurAttributes, kBlurScale, "1", &GlowNode::m_blurScale},
        {kBlurAttributes, kSoftness, "1", &GlowNode::m_softness},
        {kBlurAttributes, kThreshold, "0", &GlowNode::m_threshold},
        GlowRow{kBlurAttributes, "Threshold Mode", "0"}
                .Copies(&GlowNode::m_thresholdMode)
                .NumberedChoices(kThresholdModes),
        GlowRow{kBlurAttributes, "Apply To Opaque Objects Only", "0"}.Copies(&GlowNode::m_solidGeometryOnly),
        {"Blur Shaping", "Blur Shaping X", "1", &GlowNode::m_blurShapingX},
        {"Blur Shaping", "Blur Shaping Y", "1", &GlowNode::m_blurShapingY},
        {"Chromatic Shift", "Chromatic Shift Red", "0", &GlowNode::m_chromaticShiftRed},
        {"Chromatic Shift", "Chromatic Shift Green", "0", &GlowNode::m_chromaticShiftGreen},
        {"Chromatic Shift", "Chromatic Shift Blue", "0", &GlowNode::m_chromaticShiftBlue},
};

using DirectionalNode = Fwd::DirectionalBlurNode;

const FXBase::PropertyRow<DirectionalNode> kDirectionalBindings[] = {
        {kBlurAttributes, "Blur Length", "0.1", &DirectionalNode::m_blurLength},
        {kBlurAttributes, "Angle", "0", &DirectionalNode::m_angle},
};

using VHSNode = Fwd::VHSBlurPostProcess;

const FXBase::PropertyRow<VHSNode> kVHSBindings[] = {
        {kBlurAttributes, kBlurScale, "1", &VHSNode::m_blurScale},
        {kBlurAttributes, "Chromatic Blur Scale", "0.4", &VHSNode::m_chromaticBlurScale},
        {kBlurAttributes, "Chromatic Intensity Scale", "0.4", &VHSNode::m_chromaticIntensityScale},
        {kBlurAttributes, "Noise Amount", "0.1", &VHSNode::m_noiseAmount},
        {kBlurAttributes, "Chromatic Bias R", "1.0", &VHSNode::m_chromaticBiasR},
        {kBlurAttributes, "Chromatic Bias G", "0.0", &VHSNode::m_chromaticBiasG},
        {kBlurAttributes, "Chromatic Bias B", "0.5", &VHSNode::m_chromaticBiasB},
};

using RadialNode = Fwd::RadialBlurPostProcess;

const FXBase::PropertyRow<RadialNode> kRadialBindings[] = {
        {kBlurAttributes, kIntensity, "1", &RadialNode::m_intensity},
        {kBlurAttributes, kBlurScale, "1", &RadialNode::m_blurScale},
        {kBlurAttributes, kThreshold, "0", &RadialNode::m_threshold},
};

using FeedbackNode = Fwd::FeedbackBlurPostProcess;

const FXBase::PropertyRow<FeedbackNode> kFeedbackBindings[] = {
        {kBlurAttributes, kPreviousFrameFeedback, "0.2", &FeedbackNode::m_previousFrameFeedback},
        {kBlurAttributes, kRotation, "0.0", &FeedbackNode::m_rotation},
        {kBlurAttributes, "Stretch Position", "0.6", &FeedbackNode::m_stretchPosition},
        {kBlurAttributes, "Stretch Falloff", "0.2", &FeedbackNode::m_stretchFalloff},
        {kBlurAttributes, kBlurScale, "4.0", &FeedbackNode::m_blurScale},
};

using FrameNode = Fwd::FrameFeedbackPostProcess;

using FrameRow = FXBase::PropertyRow<FrameNode>;
constexpr PropertyChoice kPreviousFrameModes[] = {{0, "Blend"}, {1, "Add"}, {2, "Max"}};

const FrameRow kFrameFeedbackRows[] = {
        {kBlurAttributes, kPreviousFrameFeedback, "0.2", &FrameNode::m_previousFrameFeedback},
        {kBlurAttributes, "Max Frame Rate", "1000", &FrameNode::m_frameRate},
        FrameRow{kBlurAttributes, "Previous Frame Blend Mode", "0"}
                .Copies(&FrameNode::m_previousFrameMode)
                .NumberedChoices(kPreviousFrameModes),
        FrameRow{kBlurAttributes, "Reproject", "0"}.Copies(&FrameNode::m_reproject).Widget(R::WIDGET_CHECKBOX),
        FrameRow{kBlurAttributes, "Reprojection Depth", "100000"}.Copies(&FrameNode::m_reprojectionDepth),
        {"Ghosting", "Ghost Alpha", "0", &FrameNode::m_ghostAlpha},
        {"Ghosting", "Num Ghosts", "0", &FrameNode::m_numGhosts},
        {"Ghosting", "Ghost Feedback", "0", &FrameNode::m_ghostFeedback},
        {"Ghosting", "Ghost Frame Rate", "0", &FrameNode::m_ghostTimeOffset},
        {"Ghosting", "Ghost Offset X", "0.2", &FrameNode::m_ghostXOffset},
        {"Ghosting", "Ghost Offset Y", "0", &FrameNode::m_ghostYOffset},
        {"Feedback", "Scale X", "1", &FrameNode::m_feedbackScaleX},
        {"Feedback", "Scale Y", "1", &FrameNode::m_feedbackScaleY},
        {"Feedback", "Offset X", "0", &FrameNode::m_feedbackOffsetX},
        {"Feedback", "Offset Y", "0", &FrameNode::m_feedbackOffsetY},
        {"Feedback", kRotation, "0", &FrameNode::m_feedbackRotation},
        {"Feedback", "Blend Amount", "1", &FrameNode::m_feedbackBlend},
};

const FXBase::PropertyRow<Fwd::BlurPostProcessNode> kBlurRows[] = {
        {kBlurAttributes, "Iterations (Effect Size)", "1", &Fwd::BlurPostProcessNode::m_iterations},
};

const FXBase::PropertyRow<Fwd::SegmentedSmoothPostProcessingNode> kSegmentedSmoothRows[] = {
        {kBlurAttributes, "Sharpness", "4.0", &Fwd::SegmentedSmoothPostProcessingNode::m_sharpness},
};

} // namespace

// ---- Glow

FwdGlowPostProcess::FwdGlowPostProcess() : FwdBasePostProcessNode("Glow", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kGlowRows, m_node);
    AddShaderProperty();
    SetDefaultColourBlendMode(kGlowAdditive, "FwdGlowPostProcess");
}

FwdGlowPostProcess::~FwdGlowPostProcess() { BindSceneNode(nullptr); }

void FwdGlowPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    GlowNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Directional Blur

FwdDirectionalBlurPostProcess::FwdDirectionalBlurPostProcess() : FwdBasePostProcessNode("Directional Blur", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kDirectionalBindings, m_node);
    AddShaderProperty();
}

FwdDirectionalBlurPostProcess::~FwdDirectionalBlurPostProcess() { BindSceneNode(nullptr); }

void FwdDirectionalBlurPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    DirectionalNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Blur

FwdBlurPostProcessNode::FwdBlurPostProcessNode() : FwdBasePostProcessNode("Blur", true, false)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kBlurRows, m_node);
}

FwdBlurPostProcessNode::~FwdBlurPostProcessNode() { BindSceneNode(nullptr); }

void FwdBlurPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::BlurPostProcessNode& node = OwnTarget(target, m_node);
    node.m_changed = true;
}

// ---- Edge-Aware Blur

FwdSegmentedSmoothPostProcessingNode::FwdSegmentedSmoothPostProcessingNode()
    : FwdBasePostProcessNode("Smooth With Colour Segmentation", false, false)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kSegmentedSmoothRows, m_node);
    SetName("Edge-Aware Blur");
}

FwdSegmentedSmoothPostProcessingNode::~FwdSegmentedSmoothPostProcessingNode() { BindSceneNode(nullptr); }

void FwdSegmentedSmoothPostProcessingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::SegmentedSmoothPostProcessingNode& node = OwnTarget(target, m_node);
    node.m_changed = true;
}

// ---- VHS Blur

FwdVHSBlurPostProcess::FwdVHSBlurPostProcess() : FwdBasePostProcessNode("VHS Blur", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kVHSBindings, m_node);
    AddShaderProperty();
}

FwdVHSBlurPostProcess::~FwdVHSBlurPostProcess() { BindSceneNode(nullptr); }

void FwdVHSBlurPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    VHSNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Radial Blur

FwdRadialBlurPostProcess::FwdRadialBlurPostProcess() : FwdBasePostProcessNode("Radial Blur", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kRadialBindings, m_node);
    AddShaderProperty();
}

FwdRadialBlurPostProcess::~FwdRadialBlurPostProcess() { BindSceneNode(nullptr); }

void FwdRadialBlurPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    RadialNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Feedback Blur

FwdFeedbackBlur::FwdFeedbackBlur() : FwdBasePostProcessNode("Feedback Stretch+Blur", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kFeedbackBindings, m_node);
    AddShaderProperty();
}

FwdFeedbackBlur::~FwdFeedbackBlur() { BindSceneNode(nullptr); }

void FwdFeedbackBlur::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    FeedbackNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Frame Feedback

FwdFrameFeedback::FwdFrameFeedback() : FwdBasePostProcessNode("Frame Feedback", false, false)
{
    BindSceneNode(&m_node);
    // The video-processing base's category: this type sets none of its own.
    SetNodeShape(kFrameFeedbackCategory);
    FXBase::AddPropertyRows(*this, kFrameFeedbackRows, m_node);
    AddShaderProperty();
}

FwdFrameFeedback::~FwdFrameFeedback() { BindSceneNode(nullptr); }

void FwdFrameFeedback::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    FrameNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

// ---- Temporal Antialiasing

FwdTemporalAntialiasPostProcess::FwdTemporalAntialiasPostProcess() : FwdBaseModifier("Temporal Antialiasing")
{
    BindSceneNode(&m_node);
    SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    using N = Fwd::TemporalAntialiasPostProcess;
    using T = FwdTemporalAntialiasPostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kBlurAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
            Row{kBlurAttributes, "Active", "1"}.Drives(&N::m_active),
            Row{kBlurAttributes, kSoftness, "0.5"}.Drives(&N::m_softness),
            Row{kBlurAttributes, "Use Motion Vectors", "1"}.Copies(&N::m_useMotionVectors).Widget(R::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Temporal Antialiasing");
}

FwdTemporalAntialiasPostProcess::~FwdTemporalAntialiasPostProcess() { BindSceneNode(nullptr); }

void FwdTemporalAntialiasPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::TemporalAntialiasPostProcess& node = FXBase::ApplyTargetOf<Fwd::TemporalAntialiasPostProcess>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
