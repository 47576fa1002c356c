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
            Row{kStereoAttributes, "Max Separation", "0.1"}.Drives(&Depth::m_maxSeparation),
            Row{kStereoAttributes, "Segmentation Edge Threshold", "0.1"}.Drives(&Depth::m_edgeThreshold),
            Row{kStereoAttributes, "Back Plane Bias", "0.1"}.Drives(&Depth::m_backPlaneBias),
            Row{kStereoAttributes, "Near Clip", "0.0"}.Drives(&Depth::m_nearClip),
            Row{kStereoAttributes, "Far Clip", "1.0"}.Drives(&Depth::m_farClip),
            Row{kStereoAttributes, "Output Mask", "0"}.Copies(&Depth::m_outputMask).Widget(kStereoCheckBox),
            Row{kStereoAttributes, "Num Disparity Levels", "16"}.Keeps(&T::m_numDisparityLevels),
            Row{kStereoAttributes, "Visualise Disparities", "0"}.Copies(&Depth::m_visualiseDisparities).Widget(kStereoCheckBox),
            Row{kStereoAttributes, "Show Right Eye", "0"}.Copies(&Depth::m_showRightEye).Widget(kStereoCheckBox),
            Row{kLumaMask, "Luma Mask Hardness", "5.0"}.Drives(&Depth::m_lumaMaskHardness),
            Row{kLumaMask, "Luma Mask Threshold", "0.1"}.Drives(&Depth::m_lumaMaskThreshold),
            Row{kLumaMask, "Luma Mask Apply Threshold", "0.8"}.Drives(&Depth::m_lumaMaskApplyThreshold),
            Row{kLumaMask, "Luma Mask Apply Range", "0.8"}.Drives(&Depth::m_lumaMaskApplyRange),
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
            FXBase::PropertyRow<R>{kTransform, "Position X", "0"}.Drives(&R::m_translateX),
            FXBase::PropertyRow<R>{kTransform, "Position Y", "0"}.Drives(&R::m_translateY),
            FXBase::PropertyRow<R>{kTransform, "Rotation", "0"}.Drives(&R::m_rotate),
            FXBase::PropertyRow<R>{kTransform, "Scale X", "1"}.Drives(&R::m_scaleX),
            FXBase::PropertyRow<R>{kTransform, "Scale Y", "1"}.Drives(&R::m_scaleY),
            FXBase::PropertyRow<R>{kStereoAttributes, "Show Lineup", "0"}.Copies(&R::m_showLineup).Widget(kStereoCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoStereoRectificationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
