/*
 * Declares three filter nodes built on one pattern: an input for a linked image, envelopes listed
 * in a constexpr parameter table, and a ParametersOf overload that finds the table from the node's
 * type. Each constructor passes the same table to DeclareParameters, so a table and its node's
 * envelopes have to change together. Settings that are plain numbers or colours stay outside the
 * tables.
 */
#pragma once
// Video nodes that separate parts of the chain's image with one or two
// operations of the shared set: a colour segmentation guided by a linked
// colour image, a fit of the image to the bounds of a colour found in a
// linked image, and the aggregate-by-segment node, which passes its input
// on unchanged.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

// Falls back on the chain's own image as the guide, so it also works with nothing linked.
class VideoSegmentationNode : public Scenegraph::WithParameters<VideoSegmentationNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kPrime = 2437;
    // Computed from the base's id and kPrime, so a change to either changes the id that GetTypeId
    // reports.
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);
    // Applied when the image is processed, not when m_iterations is set, so the member itself may
    // hold a larger number.
    static constexpr int32_t kMaxIterations = 200;

    VideoSegmentationNode();
    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    ImageNodeInput m_colourImage{"Colour Image"};
    Scenegraph::Envelope m_edgeThreshold;
    int32_t m_iterations = 20;
};

// The constructor declares just what is listed here, so a new envelope member needs its own row
// with a name and, if wanted, a default text.
inline constexpr Scenegraph::Parameter<VideoSegmentationNode> kVideoSegmentationNodeParameters[] = {
        {&VideoSegmentationNode::m_edgeThreshold, "Edge Threshold", "0.05"},
};
// "Edge Threshold" after the base's envelopes: listed, it is evaluated each
// frame (and found by name) as every other node's envelopes are.
constexpr const auto& ParametersOf(const VideoSegmentationNode*) { return kVideoSegmentationNodeParameters; }

// Overrides Render as well as ProcessImage, because the linked nodes must be asked for their
// output before the chain runs.
class VideoFitToColourBoundsNode
    : public Scenegraph::WithParameters<VideoFitToColourBoundsNode, VideoProcessingBaseNode> {
public:
    VideoFitToColourBoundsNode();
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // May hold several links; the last enabled video node among them supplies the bounds image.
    ImageNodeInput m_boundsSource{"Bounds Source Image"};
    // The colour looked for in the linked bounds image, not in the chain's own image.
    float m_boundsColour[4] = {0, 0, 0, 0};
    Scenegraph::Envelope m_threshold;
};

inline constexpr Scenegraph::Parameter<VideoFitToColourBoundsNode> kVideoFitToColourBoundsNodeParameters[] = {
        {&VideoFitToColourBoundsNode::m_threshold, "Threshold", "0.05"},
};
// The pointer is not read: its type alone picks the overload. Returning a reference to the array
// keeps its length in the type.
constexpr const auto& ParametersOf(const VideoFitToColourBoundsNode*) { return kVideoFitToColourBoundsNodeParameters; }

// Overrides neither ProcessImage nor Render, so what the chain receives is decided by the base.
class VideoAggregateBySegmentNode
    : public Scenegraph::WithParameters<VideoAggregateBySegmentNode, VideoProcessingBaseNode> {
public:
    VideoAggregateBySegmentNode();
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Limited to one link, unlike the two inputs above, which leave the limit at its default.
    ImageNodeInput m_segmentationNode{"Segmentation Node", 1};
    Scenegraph::Envelope m_frameRate;
    Scenegraph::Envelope m_motionBlurAmount;
    // Set through the checkbox row of the type declaration below; as a plain integer it has no row
    // in the parameter table.
    int32_t m_ignoreZeroAlpha = 0;
};

// The defaults are given as text, so both envelopes start from the strings here and not from an
// initialiser in the class.
inline constexpr Scenegraph::Parameter<VideoAggregateBySegmentNode> kVideoAggregateBySegmentNodeParameters[] = {
        {&VideoAggregateBySegmentNode::m_frameRate, "Frame Rate", "30"},
        {&VideoAggregateBySegmentNode::m_motionBlurAmount, "Motion Blur Amount", "1"},
};
constexpr const auto& ParametersOf(const VideoAggregateBySegmentNode*)
{
    return kVideoAggregateBySegmentNodeParameters;
}

// Joins the node class to its identity and to the property rows that write its plain members.
struct VideoAggregateBySegmentNodeType : Scenegraph::NodeTypeDeclaration<VideoAggregateBySegmentNode> {
    using N = VideoAggregateBySegmentNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4251639E-695F-4821-AFFD-0A2AABA9E4D4",
                                                            "Aggregate By Segment",
                                                            "Video Aggregate By Segment",
                                                            "Video Processing::Segmentation",
                                                            0xD5CA97,
                                                            "FwdVideoAggregateBySegmentNode"};
    // Copies takes a pointer to a member, so renaming m_ignoreZeroAlpha or changing its type has
    // to be matched here.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Ignore 0-Alpha Pixels", "0"}
                    .Copies(&N::m_ignoreZeroAlpha)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
