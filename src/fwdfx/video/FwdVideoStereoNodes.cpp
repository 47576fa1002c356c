#include "fwdfx/video/FwdVideoStereoNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
using Depth = Fwd::VideoDepthFromStereoNode;
using Rectification = Fwd::VideoStereoRectificationNode;

const char* const kAttributes = "Attributes";
const char* const kLumaMask = "Luma Mask";
const char* const kTransform = "Transform";

const FXBase::PropertyRow<Depth> kDepthEnvelopes[] = {
    {kAttributes, "Max Separation", "0.1", &Depth::m_maxSeparation},
    {kAttributes, "Segmentation Edge Threshold", "0.1", &Depth::m_edgeThreshold},
    {kAttributes, "Back Plane Bias", "0.1", &Depth::m_backPlaneBias},
    {kAttributes, "Near Clip", "0.0", &Depth::m_nearClip},
    {kAttributes, "Far Clip", "1.0", &Depth::m_farClip},
};

const FXBase::PropertyRow<Depth> kLumaEnvelopes[] = {
    {kLumaMask, "Luma Mask Hardness", "5.0", &Depth::m_lumaMaskHardness},
    {kLumaMask, "Luma Mask Threshold", "0.1", &Depth::m_lumaMaskThreshold},
    {kLumaMask, "Luma Mask Apply Threshold", "0.8", &Depth::m_lumaMaskApplyThreshold},
    {kLumaMask, "Luma Mask Apply Range", "0.8", &Depth::m_lumaMaskApplyRange},
};

const FXBase::PropertyRow<Rectification> kRectificationEnvelopes[] = {
    {kTransform, "Position X", "0", &Rectification::m_translateX},
    {kTransform, "Position Y", "0", &Rectification::m_translateY},
    {kTransform, "Rotation", "0", &Rectification::m_rotate},
    {kTransform, "Scale X", "1", &Rectification::m_scaleX},
    {kTransform, "Scale Y", "1", &Rectification::m_scaleY},
};

const std::vector<PropertyAnswer>& StereoAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Output Mask", Request::WIDGET_CHECKBOX, {}, {}},
        {"Visualise Disparities", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Right Eye", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Luma Mask", Request::WIDGET_CHECKBOX, {}, {}},
        {"Apply Luma Mask", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Lineup", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdVideoDepthFromStereoNode::FwdVideoDepthFromStereoNode() : FwdVideoFilterNode("Depth From Stereo Pair")
{
    FXBase::AddPropertyRows(*this, kDepthEnvelopes, m_node);
    AddIntProperty(kAttributes, "Output Mask", "0", &m_outputMask);
    AddIntProperty(kAttributes, "Num Disparity Levels", "16", &m_numDisparityLevels);
    AddIntProperty(kAttributes, "Visualise Disparities", "0", &m_visualiseDisparities);
    AddIntProperty(kAttributes, "Show Right Eye", "0", &m_showRightEye);
    FXBase::AddPropertyRows(*this, kLumaEnvelopes, m_node);
    AddIntProperty(kLumaMask, "Show Luma Mask", "0", &m_showLumaMask);
    AddIntProperty(kLumaMask, "Apply Luma Mask", "0", &m_applyLumaMask);
    AddIntProperty(kLumaMask, "Num Blur Iterations", "15", &m_numBlurIterations);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
}

void FwdVideoDepthFromStereoNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoDepthFromStereoNode& node = ApplyTarget(target);
    node.SetStereoEffect(ShaderResource::GetShaderOf(m_shaderResource));
    m_numDisparityLevels = std::clamp(m_numDisparityLevels, 1, Depth::kMaxDisparityLevels);
    m_numBlurIterations = std::clamp(m_numBlurIterations, 1, Depth::kMaxBlurIterations);
    node.m_numDisparityLevels = m_numDisparityLevels;
    node.m_numBlurIterations = m_numBlurIterations;
    node.m_outputMask = m_outputMask != 0;
    node.m_visualiseDisparities = m_visualiseDisparities != 0;
    node.m_showRightEye = m_showRightEye != 0;
    node.m_showLumaMask = m_showLumaMask != 0;
    node.m_applyLumaMask = m_applyLumaMask != 0;
    node.m_needsProcessing = 1;
}

bool FwdVideoDepthFromStereoNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, StereoAnswers()) || FwdVideoFilterNode::DescribeProperty(request);
}

FwdVideoStereoRectificationNode::FwdVideoStereoRectificationNode()
    : FwdVideoFilterNode("Video Stereo Image Rectification")
{
    FXBase::AddPropertyRows(*this, kRectificationEnvelopes, m_node);
    AddIntProperty(kAttributes, "Show Lineup", "0", &m_showLineup);
}

void FwdVideoStereoRectificationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoStereoRectificationNode& node = ApplyTarget(target);
    node.m_showLineup = m_showLineup != 0;
    node.m_needsProcessing = 1;
}

bool FwdVideoStereoRectificationNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, StereoAnswers()) || FwdVideoFilterNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
