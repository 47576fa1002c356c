#include "fwdfx/video/FwdVideoColourFilterNodes.h"

#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using ColourRequest = FXBase::PropertyRequest;

constexpr const char* kAttributes = "Attributes";
constexpr int32_t kCheckBox = ColourRequest::WIDGET_CHECKBOX;
constexpr int32_t kColourWidget = ColourRequest::WIDGET_COLOUR;

constexpr FXBase::PropertyChoice kChannelSources[] = {{0, "Red"},       {1, "Green"}, {2, "Blue"}, {3, "Alpha"},
                                                      {4, "Luminance"}, {5, "One"},   {6, "Zero"}};
constexpr FXBase::PropertyChoice kThresholdModes[] = {{0, "Below"}, {1, "Above"}, {2, "Band"}};
constexpr FXBase::PropertyChoice kThresholdOutputs[] = {{0, "Colour"}, {1, "Mask"}};
constexpr const char* kColourImageTypes[] = {kPostEffectImageResourceType, nullptr};

} // namespace

FwdVideoLuminanceNode::FwdVideoLuminanceNode() : FwdVideoFilterNode("Video Luminance") {}

void FwdVideoLuminanceNode::ApplyProperties(FXBase::RuntimeNode* target) { ApplyTarget(target).m_needsProcessing = 1; }

FwdVideoBitCrushNode::FwdVideoBitCrushNode() : FwdVideoFilterNode("Video Bit Crush")
{
    static const FXBase::PropertyRow<Fwd::VideoBitCrushNode> kRows[] = {
            FXBase::PropertyRow<Fwd::VideoBitCrushNode>::Of(kAttributes, Fwd::kVideoBitCrushNodeParameters,
                                                            &Fwd::VideoBitCrushNode::m_levelCount)
                    .Named("Level Count"),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoBitCrushNode::ApplyProperties(FXBase::RuntimeNode* target) { ApplyTarget(target).m_needsProcessing = 1; }

FwdVideoSwizzleNode::FwdVideoSwizzleNode() : FwdVideoFilterNode("Video Channel Boolean")
{
    using Row = FXBase::PropertyRow<Fwd::VideoSwizzleNode>;
    // Read back in row order into the node's four sources.
    static const Row kRows[] = {
            Row{"Swizzle Channels", "Red Source", "0"}.Kind(FXBase::kRowInt).NumberedChoices(kChannelSources),
            Row{"Swizzle Channels", "Green Source", "1"}.Kind(FXBase::kRowInt).NumberedChoices(kChannelSources),
            Row{"Swizzle Channels", "Blue Source", "2"}.Kind(FXBase::kRowInt).NumberedChoices(kChannelSources),
            Row{"Swizzle Channels", "Alpha Source", "3"}.Kind(FXBase::kRowInt).NumberedChoices(kChannelSources),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoSwizzleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSwizzleNode& node = ApplyTarget(target);
    const std::vector<int>& sources = m_rows->Values().m_ints;
    std::copy(sources.begin(), sources.end(), node.m_sources);
    node.m_needsProcessing = 1;
}

FwdVideoRangeRemapNode::FwdVideoRangeRemapNode() : FwdVideoFilterNode("Range Remap")
{
    using N = Fwd::VideoRangeRemapNode;
    using Row = FXBase::PropertyRow<N, FwdVideoRangeRemapNode>;
    static const Row kRows[] = {
            Row::Of(kAttributes, Fwd::kVideoRangeRemapNodeParameters, &N::m_inMin),
            Row::Of(kAttributes, Fwd::kVideoRangeRemapNodeParameters, &N::m_inMax),
            Row::Of(kAttributes, Fwd::kVideoRangeRemapNodeParameters, &N::m_outMin),
            Row::Of(kAttributes, Fwd::kVideoRangeRemapNodeParameters, &N::m_outMax),
            // Copied as 0 or 1 by the apply step.
            Row{kAttributes, "Clamp Range", "0"}.Keeps(&FwdVideoRangeRemapNode::m_clamp).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRangeRemapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRangeRemapNode& node = ApplyTarget(target);
    node.m_clamp = m_clamp != 0 ? 1 : 0;
    node.m_needsProcessing = 1;
}

FwdVideoThresholdNode::FwdVideoThresholdNode() : FwdVideoFilterNode("Video Colour Key", "Video Threshold")
{
    using N = Fwd::VideoThresholdNode;
    using Row = FXBase::PropertyRow<N>;
    static const Row kRows[] = {
            Row::Of(kAttributes, Fwd::kVideoThresholdNodeParameters, &N::m_threshold),
            Row::Of(kAttributes, Fwd::kVideoThresholdNodeParameters, &N::m_falloffRange),
            Row::Of(kAttributes, Fwd::kVideoThresholdNodeParameters, &N::m_falloffPower),
            Row{kAttributes, "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kThresholdModes),
            Row{kAttributes, "Output Mode", "0"}.Copies(&N::m_outputMode).NumberedChoices(kThresholdOutputs),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoThresholdNode::ApplyProperties(FXBase::RuntimeNode* target) { ApplyTarget(target).m_needsProcessing = 1; }

FwdVideoColourKeyNode::FwdVideoColourKeyNode() : FwdVideoFilterNode("Replace Colour")
{
    using N = Fwd::VideoColourKeyNode;
    using T = FwdVideoColourKeyNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kAttributes, "Colour", "0,0,0,1"}.Keeps(&T::m_colour).Widget(kColourWidget),
            Row{kAttributes, "Replace Colour", "0,0,0,0"}.Keeps(&T::m_replaceColour).Widget(kColourWidget),
            Row::Of(kAttributes, Fwd::kVideoColourKeyNodeParameters, &N::m_threshold),
            Row::Of(kAttributes, Fwd::kVideoColourKeyNodeParameters, &N::m_falloff),
            Row{kAttributes, "Output Mask Only", "0"}.Copies(&N::m_maskOnly).Widget(kCheckBox),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoColourKeyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoColourKeyNode& node = ApplyTarget(target);
    std::copy(m_colour, m_colour + 4, node.m_keyColour);
    std::copy(m_replaceColour, m_replaceColour + 4, node.m_replacementColour);
    node.m_needsProcessing = 1;
}

FwdVideoKeyColourMaskNode::FwdVideoKeyColourMaskNode() : FwdVideoFilterNode("Key Colour Mask")
{
    using N = Fwd::VideoKeyColourMaskNode;
    using T = FwdVideoKeyColourMaskNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const Row kRows[] = {
            Row{kAttributes, "Output Mask Only", "0"}.Copies(&N::m_maskOnly).Widget(kCheckBox),
            Row{kAttributes, "Invert Mask", "0"}.Copies(&N::m_invert).Widget(kCheckBox),
            Row{kAttributes, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kVideoMaskBlendModes),
            Row::Of(kAttributes, Fwd::kVideoKeyColourMaskNodeParameters, &N::m_colourDifference),
            Row::Of(kAttributes, Fwd::kVideoKeyColourMaskNodeParameters, &N::m_hardness),
            Row{kAttributes, "Key Colour", "0,0,0,0"}.Keeps(&T::m_keyColour).Widget(kColourWidget),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoKeyColourMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKeyColourMaskNode& node = ApplyTarget(target);
    std::copy(m_keyColour, m_keyColour + 4, node.m_keyColour);
    node.m_needsProcessing = 1;
}

FwdVideoHistogramNormaliseNode::FwdVideoHistogramNormaliseNode() : FwdVideoFilterNode("Video Histogram Normalise")
{
    using N = Fwd::VideoHistogramNormaliseNode;
    static const FXBase::PropertyRow<N> kRows[] = {
            FXBase::PropertyRow<N>::Of(kAttributes, Fwd::kVideoHistogramNormaliseNodeParameters, &N::m_minLevel),
            FXBase::PropertyRow<N>::Of(kAttributes, Fwd::kVideoHistogramNormaliseNodeParameters, &N::m_maxLevel),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoHistogramNormaliseNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyTarget(target).m_needsProcessing = 1;
}

FwdVideoRecolourNode::FwdVideoRecolourNode() : FwdVideoFilterNode("Video Recolour")
{
    using N = Fwd::VideoRecolourNode;
    using Row = FXBase::PropertyRow<N, FwdVideoRecolourNode>;
    static const Row kRows[] = {
            Row{kAttributes, "Colour Image", "0"}
                    .Keeps(&FwdVideoRecolourNode::m_colourImage)
                    .Accepts(kColourImageTypes),
            Row::Of(kAttributes, Fwd::kVideoRecolourNodeParameters, &N::m_inputScale),
            Row::Of(kAttributes, Fwd::kVideoRecolourNodeParameters, &N::m_inputOffset),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, kVideoProcessingTypeId);
}

void FwdVideoRecolourNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRecolourNode& node = ApplyTarget(target);
    node.m_paletteTexture = PostEffectImageTexture(m_colourImage);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
