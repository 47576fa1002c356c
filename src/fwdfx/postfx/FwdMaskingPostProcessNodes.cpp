#include "fwdfx/postfx/FwdMaskingPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";
const char* const kSwizzleChannels = "Swizzle Channels";
const char* const kHSVDifferences[3] = {"Hue Difference", "Saturation Difference", "Luminance Difference"};
const char* const kSourceNames[4] = {"Red Source", "Green Source", "Blue Source", "Alpha Source"};
const char* const kSourceDefaults[4] = {"0", "1", "2", "3"};

const std::vector<PropertyAnswer>& MaskingAnswers()
{
    static const std::vector<PropertyChoice> sources = {{0, "Red"}, {1, "Green"}, {2, "Blue"}, {3, "Alpha"},
                                                        {4, "Luminance"}, {5, "One"}, {6, "Zero"}};
    static const std::vector<PropertyAnswer> table = {
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Replace Colour", R::WIDGET_COLOUR, {}, {}},
            {"Key Colour", R::WIDGET_COLOUR, {}, {}},
            {"Output Mask Only", R::WIDGET_CHECKBOX, {}, {}},
            {"Invert Mask", R::WIDGET_CHECKBOX, {}, {}},
            {"Process HSV", R::WIDGET_CHECKBOX, {}, {}},
            {"Fix Edges", R::WIDGET_CHECKBOX, {}, {}},
            {"Show Colours", R::WIDGET_CHECKBOX, {}, {}},
            {"Blend Mode", R::WIDGET_DROPDOWN, {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}}, {}},
            {"Mode", R::WIDGET_DROPDOWN, {{0, "Below"}, {1, "Above"}, {2, "Band"}}, {}},
            {"Output Mode", R::WIDGET_DROPDOWN, {{0, "Colour"}, {1, "Mask"}}, {}},
            {"Clamp Range", R::WIDGET_CHECKBOX, {}, {}},
            {"Red Source", R::WIDGET_DROPDOWN, sources, {}},
            {"Green Source", R::WIDGET_DROPDOWN, sources, {}},
            {"Blue Source", R::WIDGET_DROPDOWN, sources, {}},
            {"Alpha Source", R::WIDGET_DROPDOWN, sources, {}},
    };
    return table;
}

} // namespace

// ---- the three colour keys

FwdColourKeyBaseNode::FwdColourKeyBaseNode(const char* displayName, bool blend, bool channels,
                                           const char* rgbThreshold)
    : FwdBasePostProcessNode(displayName, blend, channels), m_rgbThreshold(rgbThreshold)
{
}

void FwdColourKeyBaseNode::AddKeyThresholds(const char* rgbDefault, const char* hueDefault,
                                            const char* saturationDefault, const char* luminanceDefault)
{
    AddFloatProperty(kAttributes, m_rgbThreshold, rgbDefault, nullptr);
    const char* const defaults[3] = {hueDefault, saturationDefault, luminanceDefault};
    for (int i = 0; i < 3; ++i) AddFloatProperty(kAttributes, kHSVDifferences[i], defaults[i], nullptr);
}

void FwdColourKeyBaseNode::BindKeyThresholds(Scenegraph::Envelope& rgb, Scenegraph::Envelope& hue,
                                             Scenegraph::Envelope& saturation, Scenegraph::Envelope& luminance)
{
    BindEnvelope(kAttributes, m_rgbThreshold, 0, &rgb);
    BindEnvelope(kAttributes, kHSVDifferences[0], 0, &hue);
    BindEnvelope(kAttributes, kHSVDifferences[1], 0, &saturation);
    BindEnvelope(kAttributes, kHSVDifferences[2], 0, &luminance);
}

bool FwdColourKeyBaseNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        const bool rgb = name == m_rgbThreshold;
        const bool hsv = std::any_of(std::begin(kHSVDifferences), std::end(kHSVDifferences),
                                     [&](const char* n) { return name == n; });
        if (rgb || hsv) {
            const auto* flag = dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kAttributes, "Process HSV"));
            const bool on = flag && flag->GetChannelValue(0) != 0.0f;
            request.m_enabled = rgb ? !on : on;
            return true;
        }
    }
    return AnswerFromTable(request, MaskingAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

FwdColourKeyPostProcessNode::FwdColourKeyPostProcessNode()
    : FwdColourKeyBaseNode("Replace Colour", false, false, "Threshold")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Colour", "0,0,0,1", m_colour);
    AddFloatProperty(kAttributes, "Replace Colour", "0,0,0,0", m_replaceColour);
    AddFloatProperty(kAttributes, "Threshold", "0.05", nullptr);
    AddFloatProperty(kAttributes, "Falloff", "10", nullptr);
    AddIntProperty(kAttributes, "Output Mask Only", "0", &m_outputMask);
    AddIntProperty(kAttributes, "Process HSV", "0", &m_processHSV);
    for (const char* name : kHSVDifferences) AddFloatProperty(kAttributes, name, "1", nullptr);
}

FwdColourKeyPostProcessNode::~FwdColourKeyPostProcessNode() { BindSceneNode(nullptr); }

void FwdColourKeyPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourKeyPostProcessNode& node = OwnTarget(target, m_node);
    BindKeyThresholds(node.m_threshold, node.m_hueDifference, node.m_saturationDifference, node.m_luminanceDifference);
    BindEnvelope(kAttributes, "Falloff", 0, &node.m_falloff);
    std::copy(m_colour, m_colour + 4, node.m_keyColour);
    std::copy(m_replaceColour, m_replaceColour + 4, node.m_replaceColour);
    node.m_outputMask = m_outputMask;
    node.m_hsv = m_processHSV;
}

FwdKeyColourMaskPostProcessNode::FwdKeyColourMaskPostProcessNode()
    : FwdColourKeyBaseNode("Key Colour Mask", false, false, "Colour Difference")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Key Colour", "0,0,0,0", m_keyColour);
    AddIntProperty(kAttributes, "Output Mask Only", "0", &m_outputMask);
    AddIntProperty(kAttributes, "Invert Mask", "1", &m_invertMask);
    AddIntProperty(kAttributes, "Process HSV", "0", &m_processHSV);
    AddIntProperty(kAttributes, "Fix Edges", "0", &m_fixEdges);
    AddFloatProperty(kAttributes, "Hardness", "5", nullptr);
    AddKeyThresholds("0", "0.05", "0.1", "3");
}

FwdKeyColourMaskPostProcessNode::~FwdKeyColourMaskPostProcessNode() { BindSceneNode(nullptr); }

void FwdKeyColourMaskPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::KeyColourMaskPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Hardness", 0, &node.m_hardness);
    BindKeyThresholds(node.m_colourDifference, node.m_hueDifference, node.m_saturationDifference,
                      node.m_luminanceDifference);
    std::copy(m_keyColour, m_keyColour + 4, node.m_keyColour);
    node.m_outputMask = m_outputMask;
    node.m_invert = m_invertMask;
    node.m_hsv = m_processHSV;
    node.m_fixEdges = m_fixEdges;
}

FwdAutoKeyColourMaskPostProcessNode::FwdAutoKeyColourMaskPostProcessNode()
    : FwdColourKeyBaseNode("Auto Key Colour Mask", true, true, "Colour Difference")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Output Mask Only", "0", &m_outputMask);
    AddIntProperty(kAttributes, "Invert Mask", "0", &m_invertMask);
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_blendMode);
    AddIntProperty(kAttributes, "Process HSV", "0", &m_processHSV);
    AddIntProperty(kAttributes, "Show Colours", "0", &m_showColours);
    AddFloatProperty(kAttributes, "Hardness", "5", nullptr);
    AddFloatProperty(kAttributes, "Vignette Width", "0.3", nullptr);
    AddKeyThresholds("0", "0.05", "0.1", "3");
    AddShaderProperty();
    SetName("Key Colour Mask");
}

FwdAutoKeyColourMaskPostProcessNode::~FwdAutoKeyColourMaskPostProcessNode() { BindSceneNode(nullptr); }

void FwdAutoKeyColourMaskPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::AutoKeyColourMaskPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Hardness", 0, &node.m_hardness);
    BindEnvelope(kAttributes, "Vignette Width", 0, &node.m_vignetteWidth);
    BindKeyThresholds(node.m_colourDifference, node.m_hueDifference, node.m_saturationDifference,
                      node.m_luminanceDifference);
    node.m_outputMask = m_outputMask;
    node.m_invertMask = m_invertMask;
    node.m_blendMode = m_blendMode;
    node.m_hsvMode = m_processHSV ? 1 : 0;
    node.m_showColours = m_showColours;
    HandOverShader(node);
}

// ---- Threshold

FwdThresholdPostProcessNode::FwdThresholdPostProcessNode() : FwdBasePostProcessNode("Threshold", true, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Threshold", "0.5", nullptr);
    AddFloatProperty(kAttributes, "Falloff Range", "0", nullptr);
    AddFloatProperty(kAttributes, "Falloff Power", "2", nullptr);
    AddIntProperty(kAttributes, "Mode", "1", &m_mode);
    AddIntProperty(kAttributes, "Output Mode", "0", &m_outputMode);
}

FwdThresholdPostProcessNode::~FwdThresholdPostProcessNode() { BindSceneNode(nullptr); }

void FwdThresholdPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ThresholdPostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kAttributes, "Falloff Range", 0, &node.m_falloffRange);
    BindEnvelope(kAttributes, "Falloff Power", 0, &node.m_falloffPower);
    node.m_mode = m_mode;
    node.m_outputMode = m_outputMode;
}

bool FwdThresholdPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MaskingAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Range Remap

FwdRangeRemapPostProcessNode::FwdRangeRemapPostProcessNode() : FwdBasePostProcessNode("Range Remap", true, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "In Min", "0", nullptr);
    AddFloatProperty(kAttributes, "In Max", "1", nullptr);
    AddFloatProperty(kAttributes, "Out Min", "0", nullptr);
    AddFloatProperty(kAttributes, "Out Max", "1", nullptr);
    AddIntProperty(kAttributes, "Clamp Range", "0", &m_clampRange);
}

FwdRangeRemapPostProcessNode::~FwdRangeRemapPostProcessNode() { BindSceneNode(nullptr); }

void FwdRangeRemapPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::RangeRemapPostEffectNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "In Min", 0, &node.m_inMin);
    BindEnvelope(kAttributes, "In Max", 0, &node.m_inMax);
    BindEnvelope(kAttributes, "Out Min", 0, &node.m_outMin);
    BindEnvelope(kAttributes, "Out Max", 0, &node.m_outMax);
    node.m_clamp = m_clampRange;
}

bool FwdRangeRemapPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MaskingAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Channel Boolean

FwdSwizzlePostProcessNode::FwdSwizzlePostProcessNode() : FwdBasePostProcessNode("Channel Boolean", false, false)
{
    BindSceneNode(&m_node);
    for (int i = 0; i < 4; ++i) AddIntProperty(kSwizzleChannels, kSourceNames[i], kSourceDefaults[i], &m_sources[i]);
}

FwdSwizzlePostProcessNode::~FwdSwizzlePostProcessNode() { BindSceneNode(nullptr); }

void FwdSwizzlePostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::SwizzlePostProcessNode& node = OwnTarget(target, m_node);
    std::copy(m_sources, m_sources + 4, node.m_sources);
}

bool FwdSwizzlePostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MaskingAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

// ---- Histogram Normalise

FwdHistogramNormalisePostProcessNode::FwdHistogramNormalisePostProcessNode()
    : FwdBasePostProcessNode("Histogram Normalise", true, false)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Min Level", "0", nullptr);
    AddFloatProperty(kAttributes, "Max Level", "1", nullptr);
    SetName("Video Histogram Normalise");
}

FwdHistogramNormalisePostProcessNode::~FwdHistogramNormalisePostProcessNode() { BindSceneNode(nullptr); }

void FwdHistogramNormalisePostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::HistogramNormalisePostProcessNode& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Min Level", 0, &node.m_minLevel);
    BindEnvelope(kAttributes, "Max Level", 0, &node.m_maxLevel);
}

} // namespace Tessarine::FwdFX
