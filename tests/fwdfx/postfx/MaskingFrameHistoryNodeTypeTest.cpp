// The masking and keying types ("Replace Colour", "Key Colour Mask", "Auto
// Key Colour Mask", "Threshold", "Range Remap", "Channel Boolean",
// "Histogram Normalise") and the frame history types ("Frame Difference",
// "Frame Buffer", "Frame Delay", "Frame Loop"): names, graph categories,
// defaults, what activation and later changes push into the run-time
// nodes, the answers about their properties and which targets they write.
#include "fwdfx/postfx/FwdFrameHistoryPostProcessNodes.h"
#include "fwdfx/postfx/FwdMaskingPostProcessNodes.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

// Nodes are given up through Release(), not delete, so a plain unique_ptr would end their life the
// wrong way. unique_ptr never calls its deleter for a null pointer, so no null check is needed
// here.
struct MaskingTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using MaskingTypeHeld = std::unique_ptr<FwdBasePostProcessNode, MaskingTypeRelease>;

// Null comes back in two cases, when no such property is registered and when the property exists
// but is not a number, because dynamic_cast passes null through. Callers must test the result
// before using it.
FXBase::PropertyNumber* MaskingTypeNumber(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// Plays the part of an edit: it stores the value in one channel and then tells the node itself
// through OnPropertyChanged, the step from which the tests expect the run-time node to be updated.
// It has to return void, since ASSERT_NE leaves by a plain return. A missing property therefore
// ends only this helper, and the calling test runs on with a recorded failure.
void MaskingTypeSet(FXBase::Node& node, const char* name, float value, int channel = 0, const char* group = "Attributes")
{
    FXBase::PropertyNumber* number = MaskingTypeNumber(node, group, name);
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, channel);
    node.OnPropertyChanged(number);
}

// GetValue() takes no time, so the envelope is evaluated at 0 first. Without that call the test
// could read the result of an earlier evaluation. Evaluating changes the envelope, hence the
// non-const reference.
float MaskingTypeEnvelope(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(MaskingFrameHistoryNodeType, NamesCategoriesAndDefaults)
{
    struct Type {
        MaskingTypeHeld node;
        // The node's name and its type name are kept apart because they can differ: the auto key
        // type is named "Key Colour Mask" and the histogram type "Video Histogram Normalise".
        const char* name;
        const char* typeName;
        // Compared with GetNodeShape(). The expected value is 7 in each row except Frame Delay,
        // which expects 8.
        int32_t category;
        // Each value is compared with channel 0 only, so for a colour it says nothing about the
        // other channels.
        std::vector<std::pair<std::string, float>> defaults; // "Group/Name" or "Name"
        // True when the type must register "Blend Mode (RGB)", false when it must not.
        bool blend;
    };
    std::vector<Type> types;
    // This row has to stay first, because the end of the test casts types[0] to the Replace Colour
    // class.
    types.push_back({MaskingTypeHeld(new FwdColourKeyPostProcessNode()), "Replace Colour", "Replace Colour", 7,
                     {{"Colour", 0}, {"Threshold", 0.05f}, {"Falloff", 10}, {"Output Mask Only", 0}, {"Process HSV", 0},
                      {"Hue Difference", 1}, {"Saturation Difference", 1}, {"Luminance Difference", 1}}, false});
    types.push_back({MaskingTypeHeld(new FwdKeyColourMaskPostProcessNode()), "Key Colour Mask", "Key Colour Mask", 7,
                     {{"Invert Mask", 1}, {"Fix Edges", 0}, {"Hardness", 5}, {"Colour Difference", 0},
                      {"Hue Difference", 0.05f}, {"Saturation Difference", 0.1f}, {"Luminance Difference", 3}}, false});
    types.push_back({MaskingTypeHeld(new FwdAutoKeyColourMaskPostProcessNode()), "Key Colour Mask",
                     "Auto Key Colour Mask", 7,
                     {{"Invert Mask", 0}, {"Blend Mode", 0}, {"Show Colours", 0}, {"Hardness", 5},
                      {"Vignette Width", 0.3f}, {"Luminance Difference", 3}}, true});
    types.push_back({MaskingTypeHeld(new FwdThresholdPostProcessNode()), "Threshold", "Threshold", 7,
                     {{"Threshold", 0.5f}, {"Falloff Range", 0}, {"Falloff Power", 2}, {"Mode", 1}, {"Output Mode", 0}},
                     true});
    types.push_back({MaskingTypeHeld(new FwdRangeRemapPostProcessNode()), "Range Remap", "Range Remap", 7,
                     {{"In Min", 0}, {"In Max", 1}, {"Out Min", 0}, {"Out Max", 1}, {"Clamp Range", 0}}, true});
    types.push_back({MaskingTypeHeld(new FwdSwizzlePostProcessNode()), "Channel Boolean", "Channel Boolean", 7,
                     {{"Swizzle Channels/Red Source", 0}, {"Swizzle Channels/Green Source", 1},
                      {"Swizzle Channels/Blue Source", 2}, {"Swizzle Channels/Alpha Source", 3}}, false});
    types.push_back({MaskingTypeHeld(new FwdHistogramNormalisePostProcessNode()), "Video Histogram Normalise",
                     "Histogram Normalise", 7, {{"Min Level", 0}, {"Max Level", 1}}, true});
    types.push_back({MaskingTypeHeld(new FwdFrameDifferencePostProcessNode()), "Frame Difference", "Frame Difference", 7,
                     {{"Intensity Scale", 1}, {"Num Frames", 1}, {"Use Absolute Difference", 1}}, true});
    types.push_back({MaskingTypeHeld(new FwdFrameBufferPostProcessNode()), "Frame Buffer", "Frame Buffer", 7,
                     {{"Frame Grab Active", 1}, {"Frame Grab Rate", 0}}, false});
    types.push_back({MaskingTypeHeld(new FwdFrameDelayPostProcessNode()), "Frame Delay", "Frame Delay", 8,
                     {{"Num Delay Frames", 1}, {"Buffer Format", 0}}, false});
    types.push_back({MaskingTypeHeld(new FwdFrameLoopPostProcessNode()), "Frame Loop", "Frame Loop", 7,
                     {{"Capturing Enabled", 1}, {"Frame Buffer Size", 30}, {"Loop Mode", 1}, {"Capture Frame Skip", 0}},
                     true});
    for (Type& t : types) {
        EXPECT_EQ(t.node->GetName(), t.name);
        EXPECT_STREQ(t.node->GetTypeName(), t.typeName);
        EXPECT_EQ(t.node->GetNodeShape(), t.category) << t.typeName;
        // Comparing presence with the flag catches both errors: a type that lacks its blend mode,
        // and one that registers a blend mode it should not have.
        EXPECT_EQ(t.node->FindProperty("Attributes", "Blend Mode (RGB)") != nullptr, t.blend) << t.typeName;
        // Only the auto key type is expected to offer a "Shader" property; for the other rows its
        // presence is a failure.
        EXPECT_EQ(t.node->FindProperty("Attributes", "Shader") != nullptr,
                  std::string(t.typeName) == "Auto Key Colour Mask") << t.typeName;
        for (const auto& [path, value] : t.defaults) {
            // A path is cut at its first slash. "Swizzle Channels/Red Source" has it at index 16,
            // which gives the group "Swizzle Channels" and the name "Red Source". "Threshold" has
            // none, so find returns npos and the group falls back to "Attributes".
            const size_t slash = path.find('/');
            const std::string group = slash == std::string::npos ? "Attributes" : path.substr(0, slash);
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            FXBase::PropertyNumber* number = MaskingTypeNumber(*t.node, group.c_str(), name.c_str());
            // Must be an ASSERT, as the next line dereferences the pointer. It ends the whole
            // test, so the rows after the failing one are not checked.
            ASSERT_NE(number, nullptr) << t.typeName << " " << path;
            EXPECT_FLOAT_EQ(number->GetChannelValue(0), value) << t.typeName << " " << path;
        }
    }
    // Replace Colour's two colours.
    auto* replace = static_cast<FwdColourKeyPostProcessNode*>(types[0].node.get());
    // The table read channel 0 alone. The last channel is where the two colours differ by default:
    // 1 for the key colour, 0 for the replacement.
    EXPECT_FLOAT_EQ(MaskingTypeNumber(*replace, "Attributes", "Colour")->GetChannelValue(3), 1.0f);
    EXPECT_FLOAT_EQ(MaskingTypeNumber(*replace, "Attributes", "Replace Colour")->GetChannelValue(3), 0.0f);
}

TEST(MaskingFrameHistoryNodeType, ActivationAndChangesPushValuesIntoTheRuntimeNodes)
{
    MaskingTypeHeld replaceHeld(new FwdColourKeyPostProcessNode());
    auto& replace = static_cast<FwdColourKeyPostProcessNode&>(*replaceHeld);
    // Activation comes before the edits. Threshold and Hue Difference are never edited here, so
    // finding 0.05 and 1 in the run-time node shows that untouched defaults arrive too.
    replace.Activate();
    MaskingTypeSet(replace, "Colour", 0.25f, 1);
    MaskingTypeSet(replace, "Replace Colour", 0.75f, 2);
    MaskingTypeSet(replace, "Process HSV", 1);
    MaskingTypeSet(replace, "Falloff", 3);
    Fwd::ColourKeyPostProcessNode& keyNode = replace.GetPostProcess();
    EXPECT_FLOAT_EQ(keyNode.m_keyColour[1], 0.25f);
    // Only channel 1 of the key colour was edited. Channel 3 must still hold its default of 1, so
    // an edit of one channel may not reset the others.
    EXPECT_FLOAT_EQ(keyNode.m_keyColour[3], 1.0f);
    EXPECT_FLOAT_EQ(keyNode.m_replaceColour[2], 0.75f);
    EXPECT_EQ(keyNode.m_hsv, 1);
    // Falloff, Threshold and the differences are envelopes in the run-time node and have to be
    // evaluated, while the HSV switch is a plain value that can be compared directly.
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(keyNode.m_falloff), 3.0f);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(keyNode.m_threshold), 0.05f);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(keyNode.m_hueDifference), 1.0f);

    MaskingTypeHeld autoHeld(new FwdAutoKeyColourMaskPostProcessNode());
    auto& autoKey = static_cast<FwdAutoKeyColourMaskPostProcessNode&>(*autoHeld);
    autoKey.Activate();
    // The three edits cover both kinds of target, two plain values and one envelope. Hardness is
    // left alone and must still read 5.
    MaskingTypeSet(autoKey, "Process HSV", 1);
    MaskingTypeSet(autoKey, "Blend Mode", 3);
    MaskingTypeSet(autoKey, "Vignette Width", 0.7f);
    EXPECT_EQ(autoKey.GetPostProcess().m_hsvMode, 1);
    EXPECT_EQ(autoKey.GetPostProcess().m_blendMode, 3);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(autoKey.GetPostProcess().m_vignetteWidth), 0.7f);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(autoKey.GetPostProcess().m_hardness), 5.0f);

    MaskingTypeHeld swizzleHeld(new FwdSwizzlePostProcessNode());
    auto& swizzle = static_cast<FwdSwizzlePostProcessNode&>(*swizzleHeld);
    swizzle.Activate();
    // The channel argument stands before the group, so 0 has to be written out to reach a group
    // other than "Attributes".
    MaskingTypeSet(swizzle, "Alpha Source", 5, 0, "Swizzle Channels");
    MaskingTypeSet(swizzle, "Red Source", 4, 0, "Swizzle Channels");
    // The sources are indexed in the order red, green, blue, alpha. Red was set to 4 and alpha to
    // 5, so entries 0 and 3 change, while green in entry 1 keeps its default of 1.
    EXPECT_EQ(swizzle.GetPostProcess().m_sources[0], 4);
    EXPECT_EQ(swizzle.GetPostProcess().m_sources[1], 1);
    EXPECT_EQ(swizzle.GetPostProcess().m_sources[3], 5);

    MaskingTypeHeld thresholdHeld(new FwdThresholdPostProcessNode());
    auto& threshold = static_cast<FwdThresholdPostProcessNode&>(*thresholdHeld);
    threshold.Activate();
    // Nothing was edited on this node, so these values can only have come with activation.
    EXPECT_EQ(threshold.GetPostProcess().m_mode, 1);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(threshold.GetPostProcess().m_threshold), 0.5f);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(threshold.GetPostProcess().m_falloffPower), 2.0f);

    MaskingTypeHeld remapHeld(new FwdRangeRemapPostProcessNode());
    auto& remap = static_cast<FwdRangeRemapPostProcessNode&>(*remapHeld);
    remap.Activate();
    // The default is 0, so reading 1 below proves that the edit arrived. In Max was not edited and
    // stays 1.
    MaskingTypeSet(remap, "Clamp Range", 1);
    EXPECT_EQ(remap.GetPostProcess().m_clamp, 1);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(remap.GetPostProcess().m_inMax), 1.0f);

    MaskingTypeHeld loopHeld(new FwdFrameLoopPostProcessNode());
    auto& loop = static_cast<FwdFrameLoopPostProcessNode&>(*loopHeld);
    loop.Activate();
    EXPECT_EQ(loop.GetPostProcess().m_bufferSize, 30u);
    EXPECT_EQ(loop.GetPostProcess().m_pingPong, 1u);
    // Negative numbers are legal in the property but not in the run-time node, whose fields are
    // compared as unsigned. A size of -1 must give at least kMaxFrames, which is a lower bound and
    // not an exact size; a skip of -3 must give 0.
    MaskingTypeSet(loop, "Frame Buffer Size", -1);
    MaskingTypeSet(loop, "Capture Frame Skip", -3);
    MaskingTypeSet(loop, "Loop Mode", 0);
    EXPECT_GE(loop.GetPostProcess().m_bufferSize, Fwd::FrameLoopPostProcessNode::kMaxFrames) << "negative keeps 60";
    EXPECT_EQ(loop.GetPostProcess().m_frameSkip, 0u);
    EXPECT_EQ(loop.GetPostProcess().m_pingPong, 0u);

    MaskingTypeHeld delayHeld(new FwdFrameDelayPostProcessNode());
    auto& delay = static_cast<FwdFrameDelayPostProcessNode&>(*delayHeld);
    delay.Activate();
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(delay.GetPostProcess().m_numDelayFrames), 1.0f);
    // Format 2 is accepted as it is, while 7 and -1 are stored as 0. Because 7 follows 2, its
    // result shows that an unknown format resets the field and does not keep the last good one.
    for (const auto& [value, stored] : {std::pair{2, 2}, std::pair{7, 0}, std::pair{-1, 0}}) {
        MaskingTypeSet(delay, "Buffer Format", float(value));
        EXPECT_EQ(delay.GetPostProcess().m_bufferFormat, stored) << value;
    }
    // Frame Delay writes only into a frame-delay run-time node; another
    // type writes into any node of its own class.
    Fwd::FrameLoopPostProcessNode otherNode;
    // The binding is given a plain pointer to a local node. The node is declared first, so it is
    // destroyed after the binding that points to it.
    FXBase::RuntimeNodeBinding otherBinding;
    otherBinding.SetNode(&otherNode);
    // The loop above left the format at 0. Setting 1 gives the checks below a value that cannot be
    // left over from it.
    MaskingTypeSet(delay, "Buffer Format", 1);
    // Applying to a frame-loop node must do no harm to the embedded delay node, which still has to
    // hold format 1.
    delay.ApplyProperties(&otherBinding);
    EXPECT_EQ(delay.GetPostProcess().m_bufferFormat, 1);
    Fwd::FrameDelayPostProcessNode target;
    FXBase::RuntimeNodeBinding targetBinding;
    targetBinding.SetNode(&target);
    // Here the class matches, so the same call has to write into the bound node, which never
    // received an edit itself.
    delay.ApplyProperties(&targetBinding);
    EXPECT_EQ(target.m_bufferFormat, 1);

    MaskingTypeHeld differenceHeld(new FwdFrameDifferencePostProcessNode());
    auto& difference = static_cast<FwdFrameDifferencePostProcessNode&>(*differenceHeld);
    difference.Activate();
    // The default is 1, so 0 proves the edit. The frame count and the intensity scale were not
    // touched and show their defaults.
    MaskingTypeSet(difference, "Use Absolute Difference", 0);
    EXPECT_EQ(difference.GetPostProcess().m_frameCount, 1);
    EXPECT_EQ(difference.GetPostProcess().m_absoluteDifference, 0);
    EXPECT_FLOAT_EQ(MaskingTypeEnvelope(difference.GetPostProcess().m_intensityScale), 1.0f);

    MaskingTypeHeld bufferHeld(new FwdFrameBufferPostProcessNode());
    auto& buffer = static_cast<FwdFrameBufferPostProcessNode&>(*bufferHeld);
    buffer.Activate();
    MaskingTypeSet(buffer, "Frame Grab Active", 0);
    EXPECT_EQ(buffer.GetPostProcess().m_grabEnabled, 0);
}

TEST(MaskingFrameHistoryNodeType, ProcessHSVSwitchesWhichThresholdsAreEnabledAndListsAreAnswered)
{
    // Owns the three nodes until the end of the test; the answers table further down borrows raw
    // pointers from it. No node in this test is activated, so the answers about properties may not
    // depend on activation.
    std::vector<std::pair<MaskingTypeHeld, const char*>> keys;
    // The string names the one property that works on RGB. It is "Threshold" for Replace Colour
    // and "Colour Difference" for the two mask types.
    keys.emplace_back(MaskingTypeHeld(new FwdColourKeyPostProcessNode()), "Threshold");
    keys.emplace_back(MaskingTypeHeld(new FwdKeyColourMaskPostProcessNode()), "Colour Difference");
    keys.emplace_back(MaskingTypeHeld(new FwdAutoKeyColourMaskPostProcessNode()), "Colour Difference");
    for (auto& [node, rgbName] : keys)
        for (const float hsv : {0.0f, 1.0f}) {
            // Going from 0 to 1 on the same node checks that the answer follows the current switch
            // and is not fixed at construction.
            MaskingTypeSet(*node, "Process HSV", hsv);
            for (const char* name : {rgbName, "Hue Difference", "Saturation Difference", "Luminance Difference"}) {
                Request enabled(Request::REQUEST_ENABLED, node->FindProperty("Attributes", name));
                // The flag in the request means something only if the node answered, so an
                // unanswered request stops the test before the comparison.
                ASSERT_TRUE(node->DescribeProperty(enabled)) << node->GetTypeName() << " " << name;
                const bool rgb = std::string(name) == rgbName;
                // The two sets exclude each other. For Replace Colour with HSV 0, "Threshold" is
                // enabled and the three differences are not; with HSV 1 it is the other way round.
                EXPECT_EQ(enabled.m_enabled, rgb ? hsv == 0.0f : hsv != 0.0f)
                        << node->GetTypeName() << " " << name << " with HSV " << hsv;
            }
        }

    struct Answer {
        FwdBasePostProcessNode* node;
        const char* group;
        const char* name;
        int32_t widget;
        // Zero marks a property without a list. The loop then checks the widget only and sends no
        // list request.
        size_t entries;
    };
    // These holders must outlive the table below, which keeps only raw pointers to their nodes.
    MaskingTypeHeld thresholdHeld(new FwdThresholdPostProcessNode()), swizzleHeld(new FwdSwizzlePostProcessNode()),
            delayHeld(new FwdFrameDelayPostProcessNode()), loopHeld(new FwdFrameLoopPostProcessNode()),
            differenceHeld(new FwdFrameDifferencePostProcessNode());
    const Answer answers[] = {
            {keys[0].first.get(), "Attributes", "Colour", Request::WIDGET_COLOUR, 0},
            {keys[1].first.get(), "Attributes", "Fix Edges", Request::WIDGET_CHECKBOX, 0},
            {keys[2].first.get(), "Attributes", "Blend Mode", Request::WIDGET_DROPDOWN, 5},
            {thresholdHeld.get(), "Attributes", "Mode", Request::WIDGET_DROPDOWN, 3},
            {thresholdHeld.get(), "Attributes", "Output Mode", Request::WIDGET_DROPDOWN, 2},
            {swizzleHeld.get(), "Swizzle Channels", "Green Source", Request::WIDGET_DROPDOWN, 7},
            {delayHeld.get(), "Attributes", "Buffer Format", Request::WIDGET_DROPDOWN, 3},
            {loopHeld.get(), "Attributes", "Loop Mode", Request::WIDGET_DROPDOWN, 2},
            {differenceHeld.get(), "Attributes", "Use Absolute Difference", Request::WIDGET_CHECKBOX, 0},
    };
    for (const Answer& a : answers) {
        Request widget(Request::REQUEST_WIDGET_KIND, a.node->FindProperty(a.group, a.name));
        ASSERT_TRUE(a.node->DescribeProperty(widget)) << a.name;
        EXPECT_EQ(widget.m_widgetKind, a.widget) << a.name;
        if (!a.entries) continue;
        // The kind of question is fixed when a request is constructed, so the list needs a second
        // request. Only the number of entries is compared, not their labels or values.
        Request list(Request::REQUEST_LIST_ENTRIES, a.node->FindProperty(a.group, a.name));
        ASSERT_TRUE(a.node->DescribeProperty(list)) << a.name;
        EXPECT_EQ(list.m_listEntries.size(), a.entries) << a.name;
    }
    // "Num Delay Frames" and "Capturing Enabled" are plain numbers.
    for (auto [node, name] : {std::pair{delayHeld.get(), "Num Delay Frames"}, std::pair{loopHeld.get(), "Capturing Enabled"}}) {
        Request widget(Request::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", name));
        // The return value is not checked here, unlike above. What counts is that the request
        // holds the number widget after the call, whichever way the node replied.
        node->DescribeProperty(widget);
        EXPECT_EQ(widget.m_widgetKind, Request::WIDGET_NUMBER) << name;
    }
}

} // namespace
