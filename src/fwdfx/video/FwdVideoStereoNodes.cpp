#include "fwdfx/video/FwdVideoStereoNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using StereoRequest = FXBase::PropertyRequest;
using Depth = Fwd::VideoDepthFromStereoNode;
using Rectification = Fwd::VideoStereoRectificationNode;

constexpr const char* kStereoAttributes = "Attributes";
constexpr const char* kLumaMask = "Luma Mask";
constexpr const char* kTransform = "Transform";

constexpr int32_t kStereoCheckBox = StereoRequest::WIDGET_CHECKBOX;

} // namespace

FwdVideoDepthFromStereoNode::FwdVideoDepthFromStereoNode() : FwdVideoFilterNode("Depth From Stereo Pair")
{
    using T = FwdVideoDepthFromStereoNode;
    using Row = FXBase::PropertyRow<Depth, T>;
    // The level and iteration counts are clamped by the apply step.
    static const Row kRows[] = {
            Row::Of(kStereoAttributes, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_maxSeparation),
            Row::Of(kStereoAttributes, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_edgeThreshold)
                    .Default("0.1"),
            Row::Of(kStereoAttributes, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_backPlaneBias),
            Row::Of(kStereoAttributes, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_nearClip).Default("0.0"),
            Row::Of(kStereoAttributes, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_farClip).Default("1.0"),
            Row{kStereoAttributes, "Output Mask", "0"}.Copies(&Depth::m_outputMask).Widget(kStereoCheckBox),
            Row{kStereoAttributes, "Num Disparity Levels", "16"}.Keeps(&T::m_numDisparityLevels),
            Row{kStereoAttributes, "Visualise Disparities", "0"}
                    .Copies(&Depth::m_visualiseDisparities)
                    .Widget(kStereoCheckBox),
            Row{kStereoAttributes, "Show Right Eye", "0"}.Copies(&Depth::m_showRightEye).Widget(kStereoCheckBox),
            Row::Of(kLumaMask, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_lumaMaskHardness).Default("5.0"),
            Row::Of(kLumaMask, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_lumaMaskThreshold).Default("0.1"),
            Row::Of(kLumaMask, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_lumaMaskApplyThreshold)
                    .Default("0.8"),
            Row::Of(kLumaMask, Fwd::kVideoDepthFromStereoNodeParameters, &Depth::m_lumaMaskApplyRange).Default("0.8"),
            Row{kLumaMask, "Show Luma Mask", "0"}.Copies(&Depth::m_showLumaMask).Widget(kStereoCheckBox),
            Row{kLumaMask, "Apply Luma Mask", "0"}.Copies(&Depth::m_applyLumaMask).Widget(kStereoCheckBox),
            Row{kLumaMask, "Num Blur Iterations", "15"}.Keeps(&T::m_numBlurIterations),
            Row{kStereoAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoDepthFromStereoNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoDepthFromStereoNode& node = ApplyTarget(target);
    node.SetStereoEffect(ShaderResource::GetShaderOf(m_shaderResource));
    m_numDisparityLevels = std::clamp(m_numDisparityLevels, 1, Depth::kMaxDisparityLevels);
    m_numBlurIterations = std::clamp(m_numBlurIterations, 1, Depth::kMaxBlurIterations);
    node.m_numDisparityLevels = m_numDisparityLevels;
    node.m_numBlurIterations = m_numBlurIterations;
    node.m_needsProcessing = 1;
}

FwdVideoStereoRectificationNode::FwdVideoStereoRectificationNode()
    : FwdVideoFilterNode("Video Stereo Image Rectification")
{
    using R = Rectification;
    static const FXBase::PropertyRow<R> kRows[] = {
            FXBase::PropertyRow<R>::Of(kTransform, Fwd::kVideoStereoRectificationNodeParameters, &R::m_translateX)
                    .Named("Position X"),
            FXBase::PropertyRow<R>::Of(kTransform, Fwd::kVideoStereoRectificationNodeParameters, &R::m_translateY)
                    .Named("Position Y"),
            FXBase::PropertyRow<R>::Of(kTransform, Fwd::kVideoStereoRectificationNodeParameters, &R::m_rotate)
                    .Named("Rotation"),
            FXBase::PropertyRow<R>::Of(kTransform, Fwd::kVideoStereoRectificationNodeParameters, &R::m_scaleX),
            FXBase::PropertyRow<R>::Of(kTransform, Fwd::kVideoStereoRectificationNodeParameters, &R::m_scaleY),
            FXBase::PropertyRow<R>{kStereoAttributes, "Show Lineup", "0"}
                    .Copies(&R::m_showLineup)
                    .Widget(kStereoCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoStereoRectificationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
