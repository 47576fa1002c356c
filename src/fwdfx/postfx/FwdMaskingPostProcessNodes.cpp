/*
 * Document side of the colour keys and of the channel remap. Each constructor binds its run-time
 * node and adds rows that either write to that node or keep a value in the type; ApplyProperties
 * runs the base step first and then copies the kept values into the target. The three keys share a
 * base class that enables either the RGB threshold or the HSV differences, reading the "Process
 * HSV" property at each request.
 */
#include "fwdfx/postfx/FwdMaskingPostProcessNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

// The names below are used both to create properties and to find or recognise them again in
// DescribeProperty, so a row that spells one differently would drop out of the enabling rule
// without an error.
constexpr const char* kMaskingAttributes = "Attributes";
constexpr const char* kSwizzleChannels = "Swizzle Channels";
constexpr const char* kProcessHSV = "Process HSV";
constexpr const char* kOutputMaskOnly = "Output Mask Only";
constexpr const char* kInvertMask = "Invert Mask";
constexpr const char* kHardness = "Hardness";
constexpr const char* kThreshold = "Threshold";
constexpr const char* kColourDifference = "Colour Difference";
constexpr const char* kHueDifference = "Hue Difference";
constexpr const char* kSaturationDifference = "Saturation Difference";
constexpr const char* kLuminanceDifference = "Luminance Difference";
// Used only to test whether a name belongs to the HSV set, so the order has no effect.
constexpr const char* kHSVDifferences[3] = {kHueDifference, kSaturationDifference, kLuminanceDifference};
constexpr int32_t kMaskingCheckBox = R::WIDGET_CHECKBOX;
constexpr int32_t kMaskingColourWidget = R::WIDGET_COLOUR;
// The numbers are the values handed to the run-time node's blend mode; reordering the labels is
// harmless, renumbering them is not.
constexpr FXBase::PropertyChoice kKeyBlendModes[] = {
        {0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};
constexpr FXBase::PropertyChoice kChannelSources[] = {{0, "Red"},       {1, "Green"}, {2, "Blue"}, {3, "Alpha"},
                                                      {4, "Luminance"}, {5, "One"},   {6, "Zero"}};

} // namespace

// ---- the three colour keys

FwdColourKeyBaseNode::FwdColourKeyBaseNode(const char* displayName, bool blend, bool channels,
                                           const char* rgbThreshold)
    : FwdBasePostProcessNode(displayName, blend, channels), m_rgbThreshold(rgbThreshold)
{
}

// Answers only the enabled request, and only for the threshold and the three differences; other
// requests and other properties go to the base class. With "Process HSV" at 1, "Hue Difference" is
// enabled and the RGB threshold disabled; at 0 it is the reverse.
bool FwdColourKeyBaseNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_ENABLED && request.m_property) {
        // Compared by text and without regard to the property's group. m_rgbThreshold is a kept
        // pointer, not a copy, so the string given to the constructor must outlive the node, as
        // the constants above do.
        const std::string& name = request.m_property->GetName();
        const bool rgb = name == m_rgbThreshold;
        const bool hsv = std::any_of(std::begin(kHSVDifferences), std::end(kHSVDifferences),
                                     [&](const char* n) { return name == n; });
        if (rgb || hsv) {
            // The switch is read from the property because the types store it in different places:
            // two write it to their run-time node, the automatic key keeps it in m_processHSV. A
            // missing property, or one that is not a number, counts as off, which leaves the RGB
            // threshold enabled.
            const auto* flag =
                    dynamic_cast<const FXBase::PropertyNumber*>(FindProperty(kMaskingAttributes, kProcessHSV));
            const bool on = flag && flag->GetChannelValue(0) != 0.0f;
            request.m_enabled = rgb ? !on : on;
            return true;
        }
    }
    return FwdBasePostProcessNode::DescribeProperty(request);
}

FwdColourKeyPostProcessNode::FwdColourKeyPostProcessNode()
    : FwdColourKeyBaseNode("Replace Colour", false, false, kThreshold)
{
    // Done in the body, not in the base constructor, since m_node is constructed only after the
    // base class part.
    BindSceneNode(&m_node);
    using N = Fwd::ColourKeyPostProcessNode;
    using T = FwdColourKeyPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    // The defaults of the two colour rows repeat the initialisers of the members they keep; change
    // both together. kThreshold must stay the name passed to the base constructor, or the row is
    // no longer disabled in HSV mode.
    static const Row kRows[] = {
            Row{kMaskingAttributes, "Colour", "0,0,0,1"}.Keeps(&T::m_colour).Widget(kMaskingColourWidget),
            Row{kMaskingAttributes, "Replace Colour", "0,0,0,0"}
                    .Keeps(&T::m_replaceColour)
                    .Widget(kMaskingColourWidget),
            Row{kMaskingAttributes, kThreshold, "0.05"}.Drives(&N::m_threshold),
            Row{kMaskingAttributes, "Falloff", "10"}.Drives(&N::m_falloff),
            Row{kMaskingAttributes, kOutputMaskOnly, "0"}.Copies(&N::m_outputMask).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, kProcessHSV, "0"}.Copies(&N::m_hsv).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, kHueDifference, "1"}.Drives(&N::m_hueDifference),
            Row{kMaskingAttributes, kSaturationDifference, "1"}.Drives(&N::m_saturationDifference),
            Row{kMaskingAttributes, kLuminanceDifference, "1"}.Drives(&N::m_luminanceDifference),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdColourKeyPostProcessNode::~FwdColourKeyPostProcessNode() { BindSceneNode(nullptr); }

void FwdColourKeyPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ColourKeyPostProcessNode& node = OwnTarget(target, m_node);
    // The colours live in this type, so the rows alone do not bring them to the run-time node;
    // they go to the target of this apply, which need not be m_node.
    std::copy(m_colour, m_colour + 4, node.m_keyColour);
    std::copy(m_replaceColour, m_replaceColour + 4, node.m_replaceColour);
}

FwdKeyColourMaskPostProcessNode::FwdKeyColourMaskPostProcessNode()
    : FwdColourKeyBaseNode("Key Colour Mask", false, false, kColourDifference)
{
    BindSceneNode(&m_node);
    using N = Fwd::KeyColourMaskPostProcessNode;
    using T = FwdKeyColourMaskPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    // Here the RGB threshold is "Colour Difference", matching the name given to the base
    // constructor. The HSV rows share their names with the other keys but have defaults of their
    // own: 0.05, 0.1 and 3 instead of 1 each.
    static const Row kRows[] = {
            Row{kMaskingAttributes, "Key Colour", "0,0,0,0"}.Keeps(&T::m_keyColour).Widget(kMaskingColourWidget),
            Row{kMaskingAttributes, kOutputMaskOnly, "0"}.Copies(&N::m_outputMask).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, kInvertMask, "1"}.Copies(&N::m_invert).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, kProcessHSV, "0"}.Copies(&N::m_hsv).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, "Fix Edges", "0"}.Copies(&N::m_fixEdges).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, kHardness, "5"}.Drives(&N::m_hardness),
            Row{kMaskingAttributes, kColourDifference, "0"}.Drives(&N::m_colourDifference),
            Row{kMaskingAttributes, kHueDifference, "0.05"}.Drives(&N::m_hueDifference),
            Row{kMaskingAttributes, kSaturationDifference, "0.1"}.Drives(&N::m_saturationDifference),
            Row{kMaskingAttributes, kLuminanceDifference, "3"}.Drives(&N::m_luminanceDifference),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdKeyColourMaskPostProcessNode::~FwdKeyColourMaskPostProcessNode() { BindSceneNode(nullptr); }

void FwdKeyColourMaskPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::KeyColourMaskPostProcessNode& node = OwnTarget(target, m_node);
    std::copy(m_keyColour, m_keyColour + 4, node.m_keyColour);
}

FwdAutoKeyColourMaskPostProcessNode::FwdAutoKeyColourMaskPostProcessNode()
    : FwdColourKeyBaseNode("Auto Key Colour Mask", true, true, kColourDifference)
{
    BindSceneNode(&m_node);
    using N = Fwd::AutoKeyColourMaskPostProcessNode;
    using T = FwdAutoKeyColourMaskPostProcessNode;
    using Row = FXBase::PropertyRow<N, T>;
    // "Process HSV" is kept in the type, unlike in the other two keys, because the node takes it
    // as a mode number that ApplyProperties sets. The shader resource is kept for the same step.
    static const Row kRows[] = {
            Row{kMaskingAttributes, kOutputMaskOnly, "0"}.Copies(&N::m_outputMask).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, kInvertMask, "0"}.Copies(&N::m_invertMask).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kKeyBlendModes),
            Row{kMaskingAttributes, kProcessHSV, "0"}.Keeps(&T::m_processHSV).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, "Show Colours", "0"}.Copies(&N::m_showColours).Widget(kMaskingCheckBox),
            Row{kMaskingAttributes, kHardness, "5"}.Drives(&N::m_hardness),
            Row{kMaskingAttributes, "Vignette Width", "0.3"}.Drives(&N::m_vignetteWidth),
            Row{kMaskingAttributes, kColourDifference, "0"}.Drives(&N::m_colourDifference),
            Row{kMaskingAttributes, kHueDifference, "0.05"}.Drives(&N::m_hueDifference),
            Row{kMaskingAttributes, kSaturationDifference, "0.1"}.Drives(&N::m_saturationDifference),
            Row{kMaskingAttributes, kLuminanceDifference, "3"}.Drives(&N::m_luminanceDifference),
            Row{kMaskingAttributes, "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Key Colour Mask");
}

FwdAutoKeyColourMaskPostProcessNode::~FwdAutoKeyColourMaskPostProcessNode() { BindSceneNode(nullptr); }

void FwdAutoKeyColourMaskPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::AutoKeyColourMaskPostProcessNode& node = OwnTarget(target, m_node);
    // Reduces any non-zero value to 1, so the node sees only 0 or 1.
    node.m_hsvMode = m_processHSV ? 1 : 0;
    HandOverShader(node);
}

// ---- Channel Boolean

FwdSwizzlePostProcessNode::FwdSwizzlePostProcessNode() : FwdBasePostProcessNode("Channel Boolean", false, false)
{
    BindSceneNode(&m_node);
    using T = FwdSwizzlePostProcessNode;
    using Row = FXBase::PropertyRow<Fwd::SwizzlePostProcessNode, T>;
    // The defaults 0, 1, 2, 3 give each channel itself as its source, so a new node leaves the
    // image's channels in place. They match the member initialisers.
    static const Row kRows[] = {
            Row{kSwizzleChannels, "Red Source", "0"}.Keeps(&T::m_redSource).NumberedChoices(kChannelSources),
            Row{kSwizzleChannels, "Green Source", "1"}.Keeps(&T::m_greenSource).NumberedChoices(kChannelSources),
            Row{kSwizzleChannels, "Blue Source", "2"}.Keeps(&T::m_blueSource).NumberedChoices(kChannelSources),
            Row{kSwizzleChannels, "Alpha Source", "3"}.Keeps(&T::m_alphaSource).NumberedChoices(kChannelSources),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdSwizzlePostProcessNode::~FwdSwizzlePostProcessNode() { BindSceneNode(nullptr); }

void FwdSwizzlePostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::SwizzlePostProcessNode& node = OwnTarget(target, m_node);
    // The position is the output channel (red, green, blue, alpha) and the value its source.
    // Choosing "Blue" for red and "Red" for blue gives {2, 1, 0, 3}, which swaps the two; {0, 1,
    // 2, 5} keeps the colours and sets alpha to one.
    const int32_t sources[4] = {m_redSource, m_greenSource, m_blueSource, m_alphaSource};
    std::copy(sources, sources + 4, node.m_sources);
}

} // namespace Tessarine::FwdFX
