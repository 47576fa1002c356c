#include "fwdfx/video/FwdVideoColourFilterNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";
const char* const kSwizzleChannels = "Swizzle Channels";
const char* const kChannelNames[4] = {"Red Source", "Green Source", "Blue Source", "Alpha Source"};

const std::vector<PropertyChoice> kChannelSources = {{0, "Red"},       {1, "Green"}, {2, "Blue"}, {3, "Alpha"},
                                                     {4, "Luminance"}, {5, "One"},   {6, "Zero"}};

const std::vector<PropertyAnswer>& ColourFilterAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Red Source", Request::WIDGET_DROPDOWN, kChannelSources, {}},
            {"Green Source", Request::WIDGET_DROPDOWN, kChannelSources, {}},
            {"Blue Source", Request::WIDGET_DROPDOWN, kChannelSources, {}},
            {"Alpha Source", Request::WIDGET_DROPDOWN, kChannelSources, {}},
            {"Clamp Range", Request::WIDGET_CHECKBOX, {}, {}},
            {"Mode", Request::WIDGET_DROPDOWN, {{0, "Below"}, {1, "Above"}, {2, "Band"}}, {}},
            {"Output Mode", Request::WIDGET_DROPDOWN, {{0, "Colour"}, {1, "Mask"}}, {}},
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Replace Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Key Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Output Mask Only", Request::WIDGET_CHECKBOX, {}, {}},
            {"Invert Mask", Request::WIDGET_CHECKBOX, {}, {}},
            {"Blend Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}},
             {}},
            {"Colour Image", Request::WIDGET_NONE, {}, {kPostEffectImageResourceType}},
    };
    return answers;
}

bool DescribeColourFilter(FXBase::PropertyRequest& request) { return AnswerFromTable(request, ColourFilterAnswers()); }

} // namespace

FwdVideoLuminanceNode::FwdVideoLuminanceNode() : FwdVideoFilterNode("Video Luminance") {}

void FwdVideoLuminanceNode::ApplyProperties(FXBase::RuntimeNode* target) { ApplyTarget(target).m_needsProcessing = 1; }

FwdVideoBitCrushNode::FwdVideoBitCrushNode() : FwdVideoFilterNode("Video Bit Crush")
{
    AddFloatProperty(kAttributes, "Level Count", "8", &m_levelCount);
}

void FwdVideoBitCrushNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBitCrushNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Level Count", 0, &node.m_levelCount);
    node.m_needsProcessing = 1;
}

FwdVideoSwizzleNode::FwdVideoSwizzleNode() : FwdVideoFilterNode("Video Channel Boolean")
{
    static const char* const kDefaults[4] = {"0", "1", "2", "3"};
    for (int i = 0; i < 4; ++i) AddIntProperty(kSwizzleChannels, kChannelNames[i], kDefaults[i], &m_sources[i]);
}

void FwdVideoSwizzleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoSwizzleNode& node = ApplyTarget(target);
    std::copy(m_sources, m_sources + 4, node.m_sources);
    node.m_needsProcessing = 1;
}

bool FwdVideoSwizzleNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeColourFilter(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoRangeRemapNode::FwdVideoRangeRemapNode() : FwdVideoFilterNode("Range Remap")
{
    AddFloatProperty(kAttributes, "In Min", "0", &m_range[0]);
    AddFloatProperty(kAttributes, "In Max", "1", &m_range[1]);
    AddFloatProperty(kAttributes, "Out Min", "0", &m_range[2]);
    AddFloatProperty(kAttributes, "Out Max", "1", &m_range[3]);
    AddIntProperty(kAttributes, "Clamp Range", "0", &m_clamp);
}

void FwdVideoRangeRemapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRangeRemapNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "In Min", 0, &node.m_inMin);
    BindEnvelope(kAttributes, "In Max", 0, &node.m_inMax);
    BindEnvelope(kAttributes, "Out Min", 0, &node.m_outMin);
    BindEnvelope(kAttributes, "Out Max", 0, &node.m_outMax);
    node.m_clamp = m_clamp != 0 ? 1 : 0;
    node.m_needsProcessing = 1;
}

bool FwdVideoRangeRemapNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeColourFilter(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoThresholdNode::FwdVideoThresholdNode() : FwdVideoFilterNode("Video Colour Key", "Video Threshold")
{
    AddFloatProperty(kAttributes, "Threshold", "0.5", &m_values[0]);
    AddFloatProperty(kAttributes, "Falloff Range", "0.1", &m_values[1]);
    AddFloatProperty(kAttributes, "Falloff Power", "2", &m_values[2]);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Output Mode", "0", &m_outputMode);
}

void FwdVideoThresholdNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoThresholdNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kAttributes, "Falloff Range", 0, &node.m_falloffRange);
    BindEnvelope(kAttributes, "Falloff Power", 0, &node.m_falloffPower);
    node.m_mode = m_mode;
    node.m_outputMode = m_outputMode;
    node.m_needsProcessing = 1;
}

bool FwdVideoThresholdNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeColourFilter(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoColourKeyNode::FwdVideoColourKeyNode() : FwdVideoFilterNode("Replace Colour")
{
    AddFloatProperty(kAttributes, "Colour", "0,0,0,1", m_colour);
    AddFloatProperty(kAttributes, "Replace Colour", "0,0,0,0", m_replaceColour);
    AddFloatProperty(kAttributes, "Threshold", "0.05", &m_threshold);
    AddFloatProperty(kAttributes, "Falloff", "10", &m_falloff);
    AddIntProperty(kAttributes, "Output Mask Only", "0", &m_maskOnly);
}

void FwdVideoColourKeyNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoColourKeyNode& node = ApplyTarget(target);
    std::copy(m_colour, m_colour + 4, node.m_keyColour);
    std::copy(m_replaceColour, m_replaceColour + 4, node.m_replacementColour);
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kAttributes, "Falloff", 0, &node.m_falloff);
    node.m_maskOnly = m_maskOnly;
    node.m_needsProcessing = 1;
}

bool FwdVideoColourKeyNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeColourFilter(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoKeyColourMaskNode::FwdVideoKeyColourMaskNode() : FwdVideoFilterNode("Key Colour Mask")
{
    AddIntProperty(kAttributes, "Output Mask Only", "0", &m_maskOnly);
    AddIntProperty(kAttributes, "Invert Mask", "0", &m_invert);
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kAttributes, "Colour Difference", "0", &m_colourDifference);
    AddFloatProperty(kAttributes, "Hardness", "1", &m_hardness);
    AddFloatProperty(kAttributes, "Key Colour", "0,0,0,0", m_keyColour);
}

void FwdVideoKeyColourMaskNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoKeyColourMaskNode& node = ApplyTarget(target);
    node.m_maskOnly = m_maskOnly;
    node.m_invert = m_invert;
    node.m_blendMode = m_blendMode;
    BindEnvelope(kAttributes, "Colour Difference", 0, &node.m_colourDifference);
    BindEnvelope(kAttributes, "Hardness", 0, &node.m_hardness);
    std::copy(m_keyColour, m_keyColour + 4, node.m_keyColour);
    node.m_needsProcessing = 1;
}

bool FwdVideoKeyColourMaskNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeColourFilter(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

FwdVideoHistogramNormaliseNode::FwdVideoHistogramNormaliseNode() : FwdVideoFilterNode("Video Histogram Normalise")
{
    AddFloatProperty(kAttributes, "Min Level", "0", &m_levels[0]);
    AddFloatProperty(kAttributes, "Max Level", "1", &m_levels[1]);
}

void FwdVideoHistogramNormaliseNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoHistogramNormaliseNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Min Level", 0, &node.m_minLevel);
    BindEnvelope(kAttributes, "Max Level", 0, &node.m_maxLevel);
    node.m_needsProcessing = 1;
}

FwdVideoRecolourNode::FwdVideoRecolourNode() : FwdVideoFilterNode("Video Recolour")
{
    AddResourceProperty(kAttributes, "Colour Image", "0", &m_colourImage);
    AddFloatProperty(kAttributes, "Input Scale", "1", &m_inputScale);
    AddFloatProperty(kAttributes, "Input Offset", "0", &m_inputOffset);
}

void FwdVideoRecolourNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRecolourNode& node = ApplyTarget(target);
    node.m_paletteTexture = PostEffectImageTexture(m_colourImage);
    BindEnvelope(kAttributes, "Input Scale", 0, &node.m_inputScale);
    BindEnvelope(kAttributes, "Input Offset", 0, &node.m_inputOffset);
    node.m_needsProcessing = 1;
}

bool FwdVideoRecolourNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeColourFilter(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
