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
        GlowRow::Of(kBlurAttributes, Fwd::kGlowPostProcessParameters, &GlowNode::m_intensity).Default("1"),
        GlowRow::Of(kBlurAttributes, Fwd::kGlowPostProcessParameters, &GlowNode::m_blurScale).Default("1"),
        GlowRow::Of(kBlurAttributes, Fwd::kGlowPostProcessParameters, &GlowNode::m_softness).Default("1"),
        GlowRow::Of(kBlurAttributes, Fwd::kGlowPostProcessParameters, &GlowNode::m_threshold),
        GlowRow{kBlurAttributes, "Threshold Mode", "0"}
                .Copies(&GlowNode::m_thresholdMode)
                .NumberedChoices(kThresholdModes),
        GlowRow{kBlurAttributes, "Apply To Opaque Objects Only", "0"}.Copies(&GlowNode::m_solidGeometryOnly),
        GlowRow::Of("Blur Shaping", Fwd::kGlowPostProcessParameters, &GlowNode::m_blurShapingX),
        GlowRow::Of("Blur Shaping", Fwd::kGlowPostProcessParameters, &GlowNode::m_blurShapingY),
        GlowRow::Of("Chromatic Shift", Fwd::kGlowPostProcessParameters, &GlowNode::m_chromaticShiftRed),
        GlowRow::Of("Chromatic Shift", Fwd::kGlowPostProcessParameters, &GlowNode::m_chromaticShiftGreen),
        GlowRow::Of("Chromatic Shift", Fwd::kGlowPostProcessParameters, &GlowNode::m_chromaticShiftBlue),
};

using DirectionalNode = Fwd::DirectionalBlurNode;

const FXBase::PropertyRow<DirectionalNode> kDirectionalBindings[] = {
        FXBase::PropertyRow<DirectionalNode>::Of(kBlurAttributes, Fwd::kDirectionalBlurNodeParameters,
                                                 &DirectionalNode::m_blurLength)
                .Default("0.1"),
        FXBase::PropertyRow<DirectionalNode>::Of(kBlurAttributes, Fwd::kDirectionalBlurNodeParameters,
                                                 &DirectionalNode::m_angle),
};

using VHSNode = Fwd::VHSBlurPostProcess;

const FXBase::PropertyRow<VHSNode> kVHSBindings[] = {
        FXBase::PropertyRow<VHSNode>::Of(kBlurAttributes, Fwd::kVHSBlurPostProcessParameters, &VHSNode::m_blurScale)
                .Default("1"),
        FXBase::PropertyRow<VHSNode>::Of(kBlurAttributes, Fwd::kVHSBlurPostProcessParameters,
                                         &VHSNode::m_chromaticBlurScale)
                .Default("0.4"),
        FXBase::PropertyRow<VHSNode>::Of(kBlurAttributes, Fwd::kVHSBlurPostProcessParameters,
                                         &VHSNode::m_chromaticIntensityScale)
                .Default("0.4"),
        FXBase::PropertyRow<VHSNode>::Of(kBlurAttributes, Fwd::kVHSBlurPostProcessParameters, &VHSNode::m_noiseAmount)
                .Default("0.1"),
        FXBase::PropertyRow<VHSNode>::Of(kBlurAttributes, Fwd::kVHSBlurPostProcessParameters,
                                         &VHSNode::m_chromaticBiasR)
                .Default("1.0"),
        FXBase::PropertyRow<VHSNode>::Of(kBlurAttributes, Fwd::kVHSBlurPostProcessParameters,
                                         &VHSNode::m_chromaticBiasG)
                .Default("0.0"),
        FXBase::PropertyRow<VHSNode>::Of(kBlurAttributes, Fwd::kVHSBlurPostProcessParameters,
                                         &VHSNode::m_chromaticBiasB)
                .Default("0.5"),
};

using RadialNode = Fwd::RadialBlurPostProcess;

const FXBase::PropertyRow<RadialNode> kRadialBindings[] = {
        FXBase::PropertyRow<RadialNode>::Of(kBlurAttributes, Fwd::kRadialBlurParameters, &RadialNode::m_intensity)
                .Default("1"),
        FXBase::PropertyRow<RadialNode>::Of(kBlurAttributes, Fwd::kRadialBlurParameters, &RadialNode::m_blurScale)
                .Default("1"),
        FXBase::PropertyRow<RadialNode>::Of(kBlurAttributes, Fwd::kRadialBlurParameters, &RadialNode::m_threshold),
};

using FeedbackNode = Fwd::FeedbackBlurPostProcess;

const FXBase::PropertyRow<FeedbackNode> kFeedbackBindings[] = {
        FXBase::PropertyRow<FeedbackNode>::Of(kBlurAttributes, Fwd::kFeedbackBlurPostProcessParameters,
                                              &FeedbackNode::m_previousFrameFeedback)
                .Default("0.2"),
        FXBase::PropertyRow<FeedbackNode>::Of(kBlurAttributes, Fwd::kFeedbackBlurPostProcessParameters,
                                              &FeedbackNode::m_rotation)
                .Default("0.0"),
        FXBase::PropertyRow<FeedbackNode>::Of(kBlurAttributes, Fwd::kFeedbackBlurPostProcessParameters,
                                              &FeedbackNode::m_stretchPosition)
                .Default("0.6"),
        FXBase::PropertyRow<FeedbackNode>::Of(kBlurAttributes, Fwd::kFeedbackBlurPostProcessParameters,
                                              &FeedbackNode::m_stretchFalloff)
                .Default("0.2"),
        FXBase::PropertyRow<FeedbackNode>::Of(kBlurAttributes, Fwd::kFeedbackBlurPostProcessParameters,
                                              &FeedbackNode::m_blurScale)
                .Default("4.0"),
};

using FrameNode = Fwd::FrameFeedbackPostProcess;

using FrameRow = FXBase::PropertyRow<FrameNode>;
constexpr PropertyChoice kPreviousFrameModes[] = {{0, "Blend"}, {1, "Add"}, {2, "Max"}};

const FrameRow kFrameFeedbackRows[] = {
        FrameRow::Of(kBlurAttributes, Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_previousFrameFeedback)
                .Default("0.2"),
        FrameRow::Of(kBlurAttributes, Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_frameRate)
                .Named("Max Frame Rate")
                .Default("1000"),
        FrameRow{kBlurAttributes, "Previous Frame Blend Mode", "0"}
                .Copies(&FrameNode::m_previousFrameMode)
                .NumberedChoices(kPreviousFrameModes),
        FrameRow{kBlurAttributes, "Reproject", "0"}.Copies(&FrameNode::m_reproject).Widget(R::WIDGET_CHECKBOX),
        FrameRow{kBlurAttributes, "Reprojection Depth", "100000"}.Copies(&FrameNode::m_reprojectionDepth),
        FrameRow::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_ghostAlpha),
        FrameRow::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_numGhosts),
        FrameRow::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_ghostFeedback),
        FrameRow::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_ghostTimeOffset)
                .Named("Ghost Frame Rate"),
        FrameRow::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_ghostXOffset)
                .Named("Ghost Offset X")
                .Default("0.2"),
        FrameRow::Of("Ghosting", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_ghostYOffset)
                .Named("Ghost Offset Y"),
        FrameRow::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_feedbackScaleX)
                .Named("Scale X"),
        FrameRow::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_feedbackScaleY)
                .Named("Scale Y"),
        FrameRow::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_feedbackOffsetX)
                .Named("Offset X"),
        FrameRow::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_feedbackOffsetY)
                .Named("Offset Y"),
        FrameRow::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_feedbackRotation)
                .Named(kRotation),
        FrameRow::Of("Feedback", Fwd::kFrameFeedbackPostProcessParameters, &FrameNode::m_feedbackBlend)
                .Named("Blend Amount"),
};

const FXBase::PropertyRow<Fwd::BlurPostProcessNode> kBlurRows[] = {
        FXBase::PropertyRow<Fwd::BlurPostProcessNode>::Of(kBlurAttributes, Fwd::kBlurPostProcessNodeParameters,
                                                          &Fwd::BlurPostProcessNode::m_iterations),
};

const FXBase::PropertyRow<Fwd::SegmentedSmoothPostProcessingNode> kSegmentedSmoothRows[] = {
        FXBase::PropertyRow<Fwd::SegmentedSmoothPostProcessingNode>::Of(
                kBlurAttributes, Fwd::kSegmentedSmoothPostProcessingNodeParameters,
                &Fwd::SegmentedSmoothPostProcessingNode::m_sharpness)
                .Default("4.0"),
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
            Row::Of(kBlurAttributes, Fwd::kTemporalAntialiasPostProcessParameters, &N::m_softness).Default("0.5"),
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
