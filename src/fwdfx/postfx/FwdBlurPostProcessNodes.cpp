#include "fwdfx/postfx/FwdBlurPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kBlurAttributes = "Attributes";
constexpr int32_t kGlowAdditive = 2;

using GlowNode = Fwd::GlowPostProcess;

const FXBase::PropertyRow<GlowNode> kGlowLevels[] = {
        {kBlurAttributes, "Intensity", "1", &GlowNode::m_intensity},
        {kBlurAttributes, "Blur Scale", "1", &GlowNode::m_blurScale},
        {kBlurAttributes, "Softness", "1", &GlowNode::m_softness},
        {kBlurAttributes, "Threshold", "0", &GlowNode::m_threshold},
};

const FXBase::PropertyRow<GlowNode> kGlowShaping[] = {
        {"Blur Shaping", "Blur Shaping X", "1", &GlowNode::m_blurShapingX},
        {"Blur Shaping", "Blur Shaping Y", "1", &GlowNode::m_blurShapingY},
        {"Chromatic Shift", "Chromatic Shift Red", "0", &GlowNode::m_chromaticShiftRed},
        {"Chromatic Shift", "Chromatic Shift Green", "0", &GlowNode::m_chromaticShiftGreen},
        {"Chromatic Shift", "Chromatic Shift Blue", "0", &GlowNode::m_chromaticShiftBlue},
};

const std::vector<PropertyAnswer>& GlowAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Threshold Mode", R::WIDGET_DROPDOWN, {{0, "RGB"}, {1, "Luminance"}}, {}},
    };
    return table;
}

using DirectionalNode = Fwd::DirectionalBlurNode;

const FXBase::PropertyRow<DirectionalNode> kDirectionalBindings[] = {
        {kBlurAttributes, "Blur Length", "0.1", &DirectionalNode::m_blurLength},
        {kBlurAttributes, "Angle", "0", &DirectionalNode::m_angle},
};

using VHSNode = Fwd::VHSBlurPostProcess;

const FXBase::PropertyRow<VHSNode> kVHSBindings[] = {
        {kBlurAttributes, "Blur Scale", "1", &VHSNode::m_blurScale},
        {kBlurAttributes, "Chromatic Blur Scale", "0.4", &VHSNode::m_chromaticBlurScale},
        {kBlurAttributes, "Chromatic Intensity Scale", "0.4", &VHSNode::m_chromaticIntensityScale},
        {kBlurAttributes, "Noise Amount", "0.1", &VHSNode::m_noiseAmount},
        {kBlurAttributes, "Chromatic Bias R", "1.0", &VHSNode::m_chromaticBiasR},
        {kBlurAttributes, "Chromatic Bias G", "0.0", &VHSNode::m_chromaticBiasG},
        {kBlurAttributes, "Chromatic Bias B", "0.5", &VHSNode::m_chromaticBiasB},
};

using RadialNode = Fwd::RadialBlurPostProcess;

const FXBase::PropertyRow<RadialNode> kRadialBindings[] = {
        {kBlurAttributes, "Intensity", "1", &RadialNode::m_intensity},
        {kBlurAttributes, "Blur Scale", "1", &RadialNode::m_blurScale},
        {kBlurAttributes, "Threshold", "0", &RadialNode::m_threshold},
};

using FeedbackNode = Fwd::FeedbackBlurPostProcess;

const FXBase::PropertyRow<FeedbackNode> kFeedbackBindings[] = {
        {kBlurAttributes, "Previous Frame Feedback", "0.2", &FeedbackNode::m_previousFrameFeedback},
        {kBlurAttributes, "Rotation", "0.0", &FeedbackNode::m_rotation},
        {kBlurAttributes, "Stretch Position", "0.6", &FeedbackNode::m_stretchPosition},
        {kBlurAttributes, "Stretch Falloff", "0.2", &FeedbackNode::m_stretchFalloff},
        {kBlurAttributes, "Blur Scale", "4.0", &FeedbackNode::m_blurScale},
};

using FrameNode = Fwd::FrameFeedbackPostProcess;

const FXBase::PropertyRow<FrameNode> kFrameFeedbackRates[] = {
        {kBlurAttributes, "Previous Frame Feedback", "0.2", &FrameNode::m_previousFrameFeedback},
        {kBlurAttributes, "Max Frame Rate", "1000", &FrameNode::m_frameRate},
};

const FXBase::PropertyRow<FrameNode> kFrameFeedbackGhosts[] = {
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
        {"Feedback", "Rotation", "0", &FrameNode::m_feedbackRotation},
        {"Feedback", "Blend Amount", "1", &FrameNode::m_feedbackBlend},
};

const std::vector<PropertyAnswer>& FrameFeedbackAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Previous Frame Blend Mode", R::WIDGET_DROPDOWN, {{0, "Blend"}, {1, "Add"}, {2, "Max"}}, {}},
            {"Reproject", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

const std::vector<PropertyAnswer>& TemporalAntialiasAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Use Motion Vectors", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

// ---- Glow

FwdGlowPostProcess::FwdGlowPostProcess() : FwdBasePostProcessNode("Glow", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kGlowLevels, m_node);
    AddIntProperty(kBlurAttributes, "Threshold Mode", "0", &m_thresholdMode);
    AddIntProperty(kBlurAttributes, "Apply To Opaque Objects Only", "0", &m_opaqueObjectsOnly);
    FXBase::AddPropertyRows(*this, kGlowShaping, m_node);
    AddShaderProperty();
    SetDefaultColourBlendMode(kGlowAdditive, "FwdGlowPostProcess");
}

FwdGlowPostProcess::~FwdGlowPostProcess() { BindSceneNode(nullptr); }

void FwdGlowPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    GlowNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_solidGeometryOnly = m_opaqueObjectsOnly != 0;
    node.m_thresholdMode = m_thresholdMode;
}

bool FwdGlowPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, GlowAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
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
    AddFloatProperty(kBlurAttributes, "Iterations (Effect Size)", "1", nullptr);
}

FwdBlurPostProcessNode::~FwdBlurPostProcessNode() { BindSceneNode(nullptr); }

void FwdBlurPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::BlurPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kBlurAttributes, "Iterations (Effect Size)", 0, &node.m_iterations);
    node.m_changed = true;
}

// ---- Edge-Aware Blur

FwdSegmentedSmoothPostProcessingNode::FwdSegmentedSmoothPostProcessingNode()
    : FwdBasePostProcessNode("Smooth With Colour Segmentation", false, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kBlurAttributes, "Sharpness", "4.0", nullptr);
    SetName("Edge-Aware Blur");
}

FwdSegmentedSmoothPostProcessingNode::~FwdSegmentedSmoothPostProcessingNode() { BindSceneNode(nullptr); }

void FwdSegmentedSmoothPostProcessingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::SegmentedSmoothPostProcessingNode& node = OwnTarget(target, m_node);
    BindEnvelope(kBlurAttributes, "Sharpness", 0, &node.m_sharpness);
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
    FXBase::AddPropertyRows(*this, kFrameFeedbackRates, m_node);
    AddIntProperty(kBlurAttributes, "Previous Frame Blend Mode", "0", &m_previousFrameMode);
    AddIntProperty(kBlurAttributes, "Reproject", "0", &m_reproject);
    AddFloatProperty(kBlurAttributes, "Reprojection Depth", "100000", &m_reprojectionDepth);
    FXBase::AddPropertyRows(*this, kFrameFeedbackGhosts, m_node);
    AddShaderProperty();
}

FwdFrameFeedback::~FwdFrameFeedback() { BindSceneNode(nullptr); }

void FwdFrameFeedback::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    FrameNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    node.m_previousFrameMode = m_previousFrameMode;
    node.m_reproject = m_reproject;
    node.m_reprojectionDepth = m_reprojectionDepth;
}

bool FwdFrameFeedback::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FrameFeedbackAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Temporal Antialiasing

FwdTemporalAntialiasPostProcess::FwdTemporalAntialiasPostProcess() : FwdBaseModifier("Temporal Antialiasing")
{
    BindSceneNode(&m_node);
    SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    AddResourceProperty(kBlurAttributes, "Shader", "0", &m_shaderResource);
    AddFloatProperty(kBlurAttributes, "Active", "1", nullptr);
    AddFloatProperty(kBlurAttributes, "Softness", "0.5", nullptr);
    AddIntProperty(kBlurAttributes, "Use Motion Vectors", "1", &m_useMotionVectors);
    SetName("Temporal Antialiasing");
}

FwdTemporalAntialiasPostProcess::~FwdTemporalAntialiasPostProcess() { BindSceneNode(nullptr); }

void FwdTemporalAntialiasPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::TemporalAntialiasPostProcess& node = FXBase::ApplyTargetOf<Fwd::TemporalAntialiasPostProcess>(target, m_node);
    BindEnvelope(kBlurAttributes, "Active", 0, &node.m_active);
    BindEnvelope(kBlurAttributes, "Softness", 0, &node.m_softness);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_useMotionVectors = m_useMotionVectors != 0;
}

bool FwdTemporalAntialiasPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, TemporalAntialiasAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
