// The blur, feedback and antialiasing post-effect types in a document:
// each created by its class GUID with its catalogue row, names, shape and
// base properties; the defaults and given values that reach its run-time
// node's envelopes and fields; Glow's additive default, the copied lists
// and switches, keyframes of "Max Frame Rate" driving "Frame Rate", and the
// drop-down and checkbox answers.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdBlurPostProcessNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using BlurRequest = FXBase::PropertyRequest;

// Wraps one effect element in a layer document. With no groups the effect carries no saved
// properties, so whatever the loaded node holds are its own defaults; the default checks below
// depend on that.
std::string BlurTypeDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Yields the text of one property group. Results can be joined with + to give an effect several
// groups, as the Frame Feedback case does with "Attributes" and "Feedback".
std::string BlurTypeGroup(const char* group, const std::string& properties)
{
    return TessTest::GroupElement(group, properties);
}

// Each id serves two lookups: the catalogue row, and the class id written into the document from
// which the node is created. Both must know the same text.
constexpr const char* kVHSGuid = "2EFAD670-DB6E-4F80-B5BD-A3ACE4EC904B";
constexpr const char* kGlowGuid = "8F1C8815-BAB2-4C13-A34A-71DCFB078C69";
constexpr const char* kRadialGuid = "3F40FE2A-F771-4C72-8478-718D819D4B6F";
constexpr const char* kFeedbackGuid = "35FD6A86-B398-4C2B-9DB7-B7520EADF821";
constexpr const char* kFrameFeedbackGuid = "FC60C4D1-F565-4810-9437-7F27C203314F";
constexpr const char* kDirectionalGuid = "613DA65D-6515-40F4-B586-DE0013D54F29";
constexpr const char* kEdgeAwareGuid = "203C4881-71F5-4939-B58C-528D4E382821";
constexpr const char* kBlurGuid = "32ECC0C0-D2CD-4412-B796-74DC44463DFC";
constexpr const char* kTemporalGuid = "D8A2AAB6-6D3A-41FF-A0B5-788495681BD5";

// Loads one node at a time and keeps the latest in m_node. Tests fetch their run-time pointer
// again after every load instead of holding on to an earlier one.
class BlurNodeTypes : public TessTest::NodeTypeDocumentTest {
protected:
    // The run-time node of the first node of the document.
    Scenegraph::BaseNode* LoadRuntime(const char* guid, const std::string& groups = "")
    {
        // Opening first lets one test load many documents in a row, as the table loops do.
        Open();
        // Asking for the common base class lets one helper serve all nine types; tests that need a
        // concrete run-time class cast the result themselves.
        auto* node = LoadNode<FwdBaseModifier>(BlurTypeDocument(guid, groups));
        // EXPECT, because gtest's ASSERT macros return without a value and so can't be used in a
        // function that returns one. The null result is passed on for the caller to assert.
        EXPECT_NE(node, nullptr) << guid;
        // Stored even when null, so a failed load can't leave the previous row's node behind to be
        // tested by mistake.
        m_node = node;
        return node ? FXBase::SceneNodeOf(node->GetSceneNode()) : nullptr;
    }
    // Reads the envelope at time 0, finding it by name. A null runtime counts as a missing
    // envelope. After reporting that, it returns -1, which is neither a default in the tables nor
    // the given 2.5, so the caller's comparison fails too and names the property.
    float EnvelopeAt(Scenegraph::BaseNode* runtime, const char* name)
    {
        Scenegraph::Envelope* e = runtime ? runtime->FindEnvelope(name) : nullptr;
        EXPECT_NE(e, nullptr) << name;
        return e ? At(*e, 0) : -1.0f;
    }

    // The node of the latest LoadRuntime call, null if that load failed. The fixture doesn't
    // release it.
    FwdBaseModifier* m_node = nullptr;
};

// Looks up the catalogue row first, then loads a document with no saved properties and checks the
// node it gives. An ASSERT that fails ends the whole test, so later rows are then not run.
TEST_F(BlurNodeTypes, EveryTypeIsCreatedByItsGuidWithItsNamesShapeAndBaseProperties)
{
    struct Row {
        const char* guid;
        const char* group;
        const char* typeName;
        int shape;
        // Each flag states presence or absence: false demands that the property can't be found, so
        // a type that gains a base property it should not offer fails as well.
        bool blend, alphaAndChannels, shader;
    } rows[] = {
            {kVHSGuid, "Post-FX::Blur", "VHS Blur", 7, true, true, true},
            {kGlowGuid, "Post-FX::Blur", "Glow", 7, true, true, true},
            {kRadialGuid, "Post-FX::Blur", "Radial Blur", 7, true, true, true},
            {kFeedbackGuid, "Post-FX::Blur", "Feedback Stretch+Blur", 7, true, true, true},
            {kFrameFeedbackGuid, "Post-FX::Blur", "Frame Feedback", 8, false, false, true},
            {kDirectionalGuid, "Post-FX::Blur", "Directional Blur", 7, true, true, true},
            {kEdgeAwareGuid, "Post-FX::Blur", "Smooth With Colour Segmentation", 7, false, false, false},
            {kBlurGuid, "Post-FX::Blur", "Blur", 7, true, false, false},
            {kTemporalGuid, "Post-FX::Antialiasing", "Temporal Antialiasing", 7, false, false, true},
    };
    for (const Row& row : rows) {
        // Adds the type name to any failure in this pass, since most of the checks below don't
        // print it.
        SCOPED_TRACE(row.typeName);
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, row.group);
        Scenegraph::BaseNode* runtime = LoadRuntime(row.guid);
        ASSERT_NE(m_node, nullptr);
        // A dynamic_cast of null gives null, so this catches a missing run-time node as well as
        // one of the wrong class.
        ASSERT_NE(dynamic_cast<Fwd::BasePostProcessNode*>(runtime), nullptr);
        EXPECT_STREQ(m_node->GetTypeName(), row.typeName);
        EXPECT_EQ(m_node->GetNodeShape(), row.shape);
        EXPECT_EQ(m_node->FindProperty("Attributes", "Blend Amount") != nullptr, row.blend);
        // Needs both flags. Blur has blend true but alphaAndChannels false, so it must offer
        // "Blend Amount" and yet no "Blend Mode (Alpha)".
        EXPECT_EQ(m_node->FindProperty("Attributes", "Blend Mode (Alpha)") != nullptr, row.blend && row.alphaAndChannels);
        // "Red" stands in for the whole "Affected Channels" group.
        EXPECT_EQ(m_node->FindProperty("Affected Channels", "Red") != nullptr, row.alphaAndChannels);
        EXPECT_EQ(m_node->FindProperty("Attributes", "Shader") != nullptr, row.shader);
    }
    // A new node is named; Edge-Aware Blur's name is not its type name.
    FwdSegmentedSmoothPostProcessingNode edgeAware;
    // These two nodes are built directly, without a document, so the name can only come from their
    // construction.
    EXPECT_EQ(edgeAware.GetName(), "Edge-Aware Blur");
    FwdFeedbackBlur feedback;
    EXPECT_EQ(feedback.GetName(), "Feedback Stretch+Blur");
    // The image post effects among them derive from the image base.
    for (const char* guid : {kDirectionalGuid, kEdgeAwareGuid, kBlurGuid})
        EXPECT_NE(dynamic_cast<Fwd::BaseImagePostProcessNode*>(LoadRuntime(guid)), nullptr) << guid;
}

// Loads each type twice: once with nothing saved, to read the defaults, and once with every listed
// property saved as 2.5, to show that the saved value gets through to the same envelope.
TEST_F(BlurNodeTypes, DefaultsAndGivenValuesReachTheRuntimeEnvelopes)
{
    // Property and envelope are named apart because they can differ: "Max Frame Rate" drives
    // "Frame Rate", "Ghost Frame Rate" drives "Ghost Time Offset", and "Scale X" of "Feedback"
    // drives "Feedback Scale X".
    struct Value {
        const char* group;
        const char* property;
        const char* envelope;
        // Expected at time 0 when the document gives no value. It must not be 2.5, or the second
        // load would prove nothing for that property.
        float defaultValue;
    };
    struct Row {
        const char* guid;
        std::vector<Value> values;
    } rows[] = {
            {kVHSGuid, {{"Attributes", "Blur Scale", "Blur Scale", 1},
                        {"Attributes", "Chromatic Blur Scale", "Chromatic Blur Scale", 0.4f},
                        {"Attributes", "Chromatic Intensity Scale", "Chromatic Intensity Scale", 0.4f},
                        {"Attributes", "Noise Amount", "Noise Amount", 0.1f},
                        {"Attributes", "Chromatic Bias R", "Chromatic Bias R", 1},
                        {"Attributes", "Chromatic Bias G", "Chromatic Bias G", 0},
                        {"Attributes", "Chromatic Bias B", "Chromatic Bias B", 0.5f}}},
            {kGlowGuid, {{"Attributes", "Intensity", "Intensity", 1},
                         {"Attributes", "Blur Scale", "Blur Scale", 1},
                         {"Attributes", "Softness", "Softness", 1},
                         {"Attributes", "Threshold", "Threshold", 0},
                         {"Blur Shaping", "Blur Shaping X", "Blur Shaping X", 1},
                         {"Blur Shaping", "Blur Shaping Y", "Blur Shaping Y", 1},
                         {"Chromatic Shift", "Chromatic Shift Red", "Chromatic Shift Red", 0},
                         {"Chromatic Shift", "Chromatic Shift Green", "Chromatic Shift Green", 0},
                         {"Chromatic Shift", "Chromatic Shift Blue", "Chromatic Shift Blue", 0}}},
            {kRadialGuid, {{"Attributes", "Intensity", "Intensity", 1},
                           {"Attributes", "Blur Scale", "Blur Scale", 1},
                           {"Attributes", "Threshold", "Threshold", 0}}},
            {kFeedbackGuid, {{"Attributes", "Previous Frame Feedback", "Previous Frame Feedback", 0.2f},
                             {"Attributes", "Rotation", "Rotation", 0},
                             {"Attributes", "Stretch Position", "Stretch Position", 0.6f},
                             {"Attributes", "Stretch Falloff", "Stretch Falloff", 0.2f},
                             {"Attributes", "Blur Scale", "Blur Scale", 4}}},
            {kFrameFeedbackGuid, {{"Attributes", "Previous Frame Feedback", "Previous Frame Feedback", 0.2f},
                                  {"Attributes", "Max Frame Rate", "Frame Rate", 1000},
                                  {"Ghosting", "Ghost Alpha", "Ghost Alpha", 0},
                                  {"Ghosting", "Num Ghosts", "Num Ghosts", 0},
                                  {"Ghosting", "Ghost Feedback", "Ghost Feedback", 0},
                                  {"Ghosting", "Ghost Frame Rate", "Ghost Time Offset", 0},
                                  {"Ghosting", "Ghost Offset X", "Ghost X Offset", 0.2f},
                                  {"Ghosting", "Ghost Offset Y", "Ghost Y Offset", 0},
                                  {"Feedback", "Scale X", "Feedback Scale X", 1},
                                  {"Feedback", "Scale Y", "Feedback Scale Y", 1},
                                  {"Feedback", "Offset X", "Feedback Offset X", 0},
                                  {"Feedback", "Offset Y", "Feedback Offset Y", 0},
                                  {"Feedback", "Rotation", "Feedback Rotation", 0},
                                  {"Feedback", "Blend Amount", "Feedback Blend", 1}}},
            {kDirectionalGuid, {{"Attributes", "Blur Length", "Blur Length", 0.1f}, {"Attributes", "Angle", "Angle", 0}}},
            {kEdgeAwareGuid, {{"Attributes", "Sharpness", "Sharpness", 4}}},
            {kBlurGuid, {{"Attributes", "Iterations (Effect Size)", "Iterations (Effect Size)", 1}}},
            {kTemporalGuid, {{"Attributes", "Active", "Active", 1}, {"Attributes", "Softness", "Softness", 0.5f}}},
    };
    for (const Row& row : rows) {
        // No groups are passed, so the envelopes read next show the type's defaults.
        Scenegraph::BaseNode* runtime = LoadRuntime(row.guid);
        ASSERT_NE(runtime, nullptr) << row.guid;
        for (const Value& v : row.values)
            EXPECT_FLOAT_EQ(EnvelopeAt(runtime, v.envelope), v.defaultValue) << row.guid << " " << v.property;
        // Each property given 2.5 drives its envelope.
        std::string groups;
        // Must name every group used in the table. The properties of a group left out here would
        // never be written, and their envelopes would keep the default where 2.5 is expected.
        for (const char* group : {"Attributes", "Ghosting", "Feedback", "Blur Shaping", "Chromatic Shift"}) {
            std::string properties;
            // Compares text, not pointers: equal string literals need not share an address.
            for (const Value& v : row.values)
                if (std::strcmp(v.group, group) == 0) properties += NumberPrp(v.property, "2.5");
            // Groups the type doesn't use are left out of the document. Radial Blur, for example,
            // gets just "Attributes", holding its three values.
            if (!properties.empty()) groups += BlurTypeGroup(group, properties);
        }
        // Replaces the runtime of the default pass, so the loop below reads the newly loaded node.
        runtime = LoadRuntime(row.guid, groups);
        ASSERT_NE(runtime, nullptr);
        // 2.5 also lies above 1, so a value limited to 0..1 on its way would show up here, even
        // for "Active" or "Softness".
        for (const Value& v : row.values)
            EXPECT_FLOAT_EQ(EnvelopeAt(runtime, v.envelope), 2.5f) << row.guid << " given " << v.property;
    }
}

// Covers values that land in plain fields of the run-time node, so each load is cast to its
// concrete class. The ASSERT after each cast stops the test before a null pointer is read.
TEST_F(BlurNodeTypes, CopiedFieldsAndTheTypesOwnDefaults)
{
    // Glow: additive unless saved otherwise; its list and switch copied.
    auto* glow = dynamic_cast<Fwd::GlowPostProcess*>(LoadRuntime(kGlowGuid));
    ASSERT_NE(glow, nullptr);
    // 2 is the additive mode. The load below saves 1 instead, which must win over this type's own
    // default.
    EXPECT_EQ(glow->m_blendModeColour, 2);
    EXPECT_EQ(glow->m_thresholdMode, 0);
    EXPECT_FALSE(glow->m_solidGeometryOnly);
    glow = dynamic_cast<Fwd::GlowPostProcess*>(LoadRuntime(
            kGlowGuid, BlurTypeGroup("Attributes", NumberPrp("Blend Mode (RGB)", "1") + NumberPrp("Threshold Mode", "1") +
                                                           NumberPrp("Apply To Opaque Objects Only", "3"))));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->m_blendModeColour, 1);
    EXPECT_EQ(glow->m_thresholdMode, 1);
    // The switch was saved as 3, not 1, and still comes out as true. The property "Apply To Opaque
    // Objects Only" fills the field m_solidGeometryOnly.
    EXPECT_TRUE(glow->m_solidGeometryOnly);

    // Blur: blend amount and colour mode only; the channel mask is RGB.
    auto* blur = dynamic_cast<Fwd::BlurPostProcessNode*>(LoadRuntime(kBlurGuid));
    ASSERT_NE(blur, nullptr);
    // 7 is 1 + 2 + 4, one bit for each of three channels. It is fixed by the type, which offers no
    // "Affected Channels" to change it.
    EXPECT_EQ(blur->m_blendChannels, 7);
    // The flag is expected to be set still when the load has just finished.
    EXPECT_TRUE(blur->m_changed);

    // Frame Feedback: mode, switch and depth copied; "Blend Amount" of the
    // group "Feedback" is not the base's.
    auto* frame = dynamic_cast<Fwd::FrameFeedbackPostProcess*>(LoadRuntime(
            kFrameFeedbackGuid,
            BlurTypeGroup("Attributes", NumberPrp("Previous Frame Blend Mode", "2") + NumberPrp("Reproject", "1") +
                                                NumberPrp("Reprojection Depth", "25")) +
                    BlurTypeGroup("Feedback", NumberPrp("Blend Amount", "0.25"))));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_previousFrameMode, 2);
    EXPECT_EQ(frame->m_reproject, 1);
    EXPECT_FLOAT_EQ(frame->m_reprojectionDepth, 25.0f);
    // Two values share the name "Blend Amount" and are told apart by group. The saved 0.25 must
    // arrive in m_feedbackBlend, while the base's m_blendAmount stays at 1.
    EXPECT_FLOAT_EQ(At(frame->m_feedbackBlend, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(frame->m_blendAmount, 0), 1.0f);

    // "Max Frame Rate" keyframes animate "Frame Rate".
    frame = dynamic_cast<Fwd::FrameFeedbackPostProcess*>(
            LoadRuntime(kFrameFeedbackGuid, BlurTypeGroup("Attributes", TessTest::KeyedPrp("Max Frame Rate", 10, 30))));
    ASSERT_NE(frame, nullptr);
    // Two times are read because a constant copied from the property would give the same number at
    // both. The keys 10 and 30 must appear at times 0 and 1, within a small tolerance for rounding
    // in the interpolation.
    EXPECT_NEAR(At(frame->m_frameRate, 0), 10.0f, 1e-4f);
    EXPECT_NEAR(At(frame->m_frameRate, 1), 30.0f, 1e-4f);

    // Temporal Antialiasing: motion vectors on by default, "0" turns them off.
    auto* temporal = dynamic_cast<Fwd::TemporalAntialiasPostProcess*>(LoadRuntime(kTemporalGuid));
    ASSERT_NE(temporal, nullptr);
    EXPECT_TRUE(temporal->m_useMotionVectors);
    EXPECT_EQ(temporal->m_blendModeColour, 1);
    // 15 has one bit more than Blur's 7. Mode and mask hold these values although the type offers
    // no "Blend Amount" or "Affected Channels".
    EXPECT_EQ(temporal->m_blendChannels, 15);
    temporal = dynamic_cast<Fwd::TemporalAntialiasPostProcess*>(
            LoadRuntime(kTemporalGuid, BlurTypeGroup("Attributes", NumberPrp("Use Motion Vectors", "0"))));
    ASSERT_NE(temporal, nullptr);
    // The default was true, so false can only have come from the saved "0".
    EXPECT_FALSE(temporal->m_useMotionVectors);
}

// Asks the loaded node about each property: first which widget edits it, then, for the drop-downs,
// which choices it lists.
TEST_F(BlurNodeTypes, ListsAndSwitchesAnswerWithTheirWidgets)
{
    struct Row {
        const char* guid;
        const char* property;
        int widget;
        // The display texts in list order. Empty for a checkbox, which skips the list question.
        std::vector<const char*> entries;
    } rows[] = {
            {kGlowGuid, "Threshold Mode", BlurRequest::WIDGET_DROPDOWN, {"RGB", "Luminance"}},
            {kFrameFeedbackGuid, "Previous Frame Blend Mode", BlurRequest::WIDGET_DROPDOWN, {"Blend", "Add", "Max"}},
            {kFrameFeedbackGuid, "Reproject", BlurRequest::WIDGET_CHECKBOX, {}},
            {kTemporalGuid, "Use Motion Vectors", BlurRequest::WIDGET_CHECKBOX, {}},
    };
    for (const Row& row : rows) {
        // The returned run-time node isn't needed; the call is made for m_node, which answers the
        // requests.
        LoadRuntime(row.guid);
        ASSERT_NE(m_node, nullptr);
        EXPECT_EQ(Ask(*m_node, BlurRequest::REQUEST_WIDGET_KIND, "Attributes", row.property).m_widgetKind, row.widget)
                << row.property;
        if (row.entries.empty()) continue;
        const BlurRequest list = Ask(*m_node, BlurRequest::REQUEST_LIST_ENTRIES, "Attributes", row.property);
        // ASSERT, because the loop below indexes both lists and would run past the end of a
        // shorter answer.
        ASSERT_EQ(list.m_listEntries.size(), row.entries.size()) << row.property;
        for (size_t i = 0; i < row.entries.size(); ++i) {
            // An entry's value equals its position, and that number is what a document saves:
            // "Max" is 2, the mode saved for Frame Feedback above. Reordering the entries would
            // change what saved documents mean.
            EXPECT_EQ(list.m_listEntries[i].m_value, int(i));
            EXPECT_EQ(list.m_listEntries[i].m_displayText, row.entries[i]);
        }
    }
}

} // namespace
