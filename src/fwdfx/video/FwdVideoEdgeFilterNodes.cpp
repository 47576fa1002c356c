#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"

#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kEdgeAttributes = "Attributes";
constexpr FXBase::PropertyChoice kEdgeModes[] = {{0, "Simple"}, {1, "Sobel"}, {2, "Canny"}};

} // namespace

FwdVideoEdgeDetectNode::FwdVideoEdgeDetectNode() : FwdVideoFilterNode("Video Edge Detect")
{
    using N = Fwd::VideoEdgeDetectNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row{kEdgeAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kEdgeModes),
            Row::Of(kEdgeAttributes, Fwd::kVideoEdgeDetectNodeParameters, &N::m_threshold),
            Row::Of(kEdgeAttributes, Fwd::kVideoEdgeDetectNodeParameters, &N::m_scale).Default("10.0"),
            Row{kEdgeAttributes, "Width", "1"}.Copies(&N::m_width),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoEdgeDetectNode::ApplyProperties(FXBase::RuntimeNode* target) { ApplyTarget(target).m_needsProcessing = 1; }

FwdVideoCalculateEdgeDensityNode::FwdVideoCalculateEdgeDensityNode()
    : FwdVideoFilterNode("Video Calculate Edge Density")
{
    using N = Fwd::VideoCalculateEdgeDensityNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoCalculateEdgeDensityNodeParameters, &N::m_threshold),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoCalculateEdgeDensityNodeParameters, &N::m_scale)
                    .Default("10.0"),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoCalculateEdgeDensityNodeParameters, &N::m_areaScale)
                    .Default("1.0"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoCalculateEdgeDensityNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoExtractDetailNode::FwdVideoExtractDetailNode() : FwdVideoFilterNode("Video Extract Detail")
{
    using N = Fwd::VideoExtractDetailNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row{kEdgeAttributes, "Detail Blur Level", "1"}.Copies(&N::m_blurLevels),
            Row::Of(kEdgeAttributes, Fwd::kVideoExtractDetailNodeParameters, &N::m_differenceScale),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoExtractDetailNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoFloodFillNode::FwdVideoFloodFillNode() : FwdVideoFilterNode("Video Flood Fill")
{
    using N = Fwd::VideoFloodFillNode;
    using Row = FXBase::PropertyRow<N, FwdVideoFloodFillNode>;
    static const Row kRows[] = {
            Row::Of(kEdgeAttributes, Fwd::kVideoFloodFillNodeParameters, &N::m_edgeThreshold),
            // Clamped by the apply step.
            Row{kEdgeAttributes, "Area", "30"}.Keeps(&FwdVideoFloodFillNode::m_area),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

int32_t FwdVideoFloodFillNode::ClampArea(int32_t area)
{
    return std::clamp(area, 0, Fwd::VideoFloodFillNode::kMaxArea);
}

void FwdVideoFloodFillNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFloodFillNode& node = ApplyTarget(target);
    node.m_area = ClampArea(m_area);
    node.m_needsProcessing = 1;
}

FwdVideoRaycastFillNode::FwdVideoRaycastFillNode() : FwdVideoFilterNode("Video Raycast Fill")
{
    using N = Fwd::VideoRaycastFillNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaycastFillNodeParameters, &N::m_maxRayDistance),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaycastFillNodeParameters, &N::m_interiorThreshold),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaycastFillNodeParameters, &N::m_rayDensity),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRaycastFillNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoRaycastLightingNode::FwdVideoRaycastLightingNode() : FwdVideoFilterNode("Video Raycast Lighting")
{
    using N = Fwd::VideoRaymarchLightingNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaymarchLightingNodeParameters,
                                       &N::m_maxRayDistance),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbtion)
                    .Named("Absorb"),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaymarchLightingNodeParameters, &N::m_depthScale),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbRed)
                    .Named("Absorb Red"),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbGreen)
                    .Named("Absorb Green"),
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoRaymarchLightingNodeParameters, &N::m_absorbBlue)
                    .Named("Absorb Blue"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRaycastLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoGenerateNormalMapNode::FwdVideoGenerateNormalMapNode() : FwdVideoFilterNode("Generate Normal Map")
{
    using N = Fwd::VideoGenerateNormalMapNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>::Of(kEdgeAttributes, Fwd::kVideoGenerateNormalMapNodeParameters, &N::m_depthScale)};
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoGenerateNormalMapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
