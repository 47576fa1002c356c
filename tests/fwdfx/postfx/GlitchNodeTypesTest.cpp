// The glitch post-effect types in a document (the block glitches' own
// defaults, flags and the enabled state of "Glitch Level Blend" too): created by their class GUIDs
// with their catalogue rows, names and properties (Slit Scan and Line
// Distortion without "Active" or blend properties); the defaults and given
// values reach the run-time nodes (envelopes, "Direction") and the
// direction lists.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdGlitchPostProcessNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using GlitchRequest = FXBase::PropertyRequest;

// Loads each glitch node type from a small one-layer document and compares what its properties say
// with what arrives in the run-time node. Most tests load twice: once with no stored properties to
// pin the defaults, then with values that differ from them, so a broken binding cannot pass by
// luck. Open() starts a new document between loads, and node pointers or references from the
// earlier document are not used after it. Tables of rows drive the checks that several types or
// properties share.
constexpr const char* kGlitchPixelSortingGuid = "0D0DC38B-C9E7-44D1-95E2-E61B2B400319";
constexpr const char* kGlitchBadDigitalGuid = "897B774C-F663-4C87-B848-261C512F9E9D";
constexpr const char* kGlitchSlitScanGuid = "4C13B8A4-0506-4668-A4FC-03D3E385218F";
constexpr const char* kGlitchMotionGuid = "0187DB56-F1A9-4DEF-A943-46DEC9D63394";
constexpr const char* kGlitchBlockGuid = "0FC62E0C-18D3-40E6-B193-DA9E58245A55";
constexpr const char* kGlitchChromaGuid = "4B86F63E-86A1-49D2-9112-BCAF9D68ABA1";
constexpr const char* kGlitchLineDistortionGuid = "86B5E9CA-E2C2-4CB5-A22E-122B97BF0262";

// Callers that leave out the groups get a node with no stored properties, which is how the default
// values are tested. Otherwise the groups are placed inside the effect element.
std::string GlitchTypeDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Adds nothing to the base fixture, but gives these tests a suite name of their own.
class GlitchNodeTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(GlitchNodeTypes, EveryTypeIsCreatedByItsGuidWithItsNamesAndProperties)
{
    // One row holds all that may differ between the types. The display name and the type name are
    // separate columns because they need not agree: "Pixel Sorting Glitches" in the catalogue is
    // "Datamosh" as a type.
    struct Row {
        const char* guid;
        const char* display;
        const char* group;
        const char* description;
        const char* typeName;
        // Says whether the blend properties and "Active" must exist. False means they must be
        // absent, not that they go unchecked.
        bool blend, active;
        const char* direction; // the last choice of "Direction"
        size_t choices;
    } rows[] = {
            {kGlitchPixelSortingGuid, "Pixel Sorting Glitches", "Post-FX::Stylisation", "Datamosh", "Datamosh", true,
             true, "Vertical", 2},
            {kGlitchBadDigitalGuid, "Bad Digital", "Test", "Bad Digital", "Bad Digital", true, true, "Vertical", 2},
            {kGlitchSlitScanGuid, "Slit Scan", "Post-FX::Stylisation", "Slit Scan", "Slit Scan", false, false, "-Y",
             4},
    };
    for (const Row& row : rows) {
        // Adds the row's name to each failure message, as all rows share the same assertion lines.
        SCOPED_TRACE(row.display);
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        // Fatal, because the next lines read through the pointer. A failure here also ends the
        // test for the rows that follow.
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, row.group);
        EXPECT_STREQ(catalogue->m_name, row.display);
        EXPECT_STREQ(catalogue->m_description, row.description);
        // A new document for each row, so that a node left by the previous row cannot be mistaken
        // for this one.
        Open();
        // Loaded through the shared base class, so the loop works for every row. The concrete type
        // is then pinned by its type name.
        auto* node = LoadNode<FwdBasePostProcessNode>(GlitchTypeDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.typeName);
        EXPECT_EQ(node->GetNodeShape(), 7);
        // Comparing presence with the flag tests both directions: a missing property fails where
        // the flag is true, and an extra one fails where it is false.
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Amount") != nullptr, row.blend);
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Mode (RGB)") != nullptr, row.blend);
        EXPECT_EQ(node->FindProperty("Attributes", "Active") != nullptr, row.active);
        ASSERT_NE(node->FindProperty("Attributes", "Shader"), nullptr);
        const GlitchRequest widget = Ask(*node, GlitchRequest::REQUEST_WIDGET_KIND, "Attributes", "Direction");
        EXPECT_EQ(widget.m_widgetKind, GlitchRequest::WIDGET_DROPDOWN);
        const GlitchRequest list = Ask(*node, GlitchRequest::REQUEST_LIST_ENTRIES, "Attributes", "Direction");
        // The count has to be right before back() is called, which would be undefined on an empty
        // list. Count and last entry together pin the end of the list, for example four choices
        // ending in "-Y".
        ASSERT_EQ(list.m_listEntries.size(), row.choices);
        EXPECT_EQ(list.m_listEntries.back().m_displayText, row.direction);
    }
    // A new node is named after its type.
    FwdDataMoshPostProcess sorting;
    FwdBadDigitalPostProcess bad;
    FwdSlitScanPostProcess slit;
    FwdLineDistortion line;
    EXPECT_EQ(sorting.GetName(), "Datamosh");
    EXPECT_EQ(bad.GetName(), "Bad Digital");
    EXPECT_EQ(slit.GetName(), "Slit Scan");
    EXPECT_EQ(line.GetName(), "Line Distortion");
}

TEST_F(GlitchNodeTypes, DefaultsAndGivenValuesReachTheRunTimeNodes)
{
    auto* sorting = LoadNode<FwdDataMoshPostProcess>(GlitchTypeDocument(kGlitchPixelSortingGuid));
    ASSERT_NE(sorting, nullptr);
    EXPECT_FLOAT_EQ(At(sorting->GetPostProcess().m_active, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(sorting->GetPostProcess().m_brightnessThreshold, 0), 0.5f);
    // "Direction" is a plain integer in the run-time node, not an envelope, so it is compared
    // directly.
    EXPECT_EQ(sorting->GetPostProcess().m_direction, 0);

    // The pointer from the first load is replaced right after this and not read in between.
    Open();
    // Each given value differs from its default: 0.25 against 0.5 for the threshold, 1 against 0
    // for the direction and 0 against 1 for "Active". A property that failed to bind would keep
    // the default and be caught.
    sorting = LoadNode<FwdDataMoshPostProcess>(GlitchTypeDocument(
            kGlitchPixelSortingGuid,
            TessTest::GroupElement("Attributes", NumberPrp("Brightness Threshold", "0.25") +
                                                         NumberPrp("Direction", "1") + NumberPrp("Active", "0"))));
    ASSERT_NE(sorting, nullptr);
    EXPECT_FLOAT_EQ(At(sorting->GetPostProcess().m_brightnessThreshold, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(sorting->GetPostProcess().m_active, 0), 0.0f);
    EXPECT_EQ(sorting->GetPostProcess().m_direction, 1);

    Open();
    auto* bad = LoadNode<FwdBadDigitalPostProcess>(GlitchTypeDocument(kGlitchBadDigitalGuid));
    ASSERT_NE(bad, nullptr);
    // Refers into the node of the current document, so it is only good until the next Open(). The
    // second load below goes through the node pointer again.
    Fwd::BadDigitalPostProcess& badNode = bad->GetPostProcess();
    EXPECT_FLOAT_EQ(At(badNode.m_breakThreshold, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(badNode.m_breakPosMin, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(badNode.m_breakPosMax, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(badNode.m_maxRepeatLength, 0), 0.5f);
    EXPECT_EQ(badNode.m_direction, 0);

    Open();
    bad = LoadNode<FwdBadDigitalPostProcess>(GlitchTypeDocument(
            kGlitchBadDigitalGuid, TessTest::GroupElement("Attributes", NumberPrp("Break Pos Min", "0.25") +
                                                                                NumberPrp("Max Repeat Length", "0.1") +
                                                                                NumberPrp("Direction", "1"))));
    // Only three properties were given, and the two envelopes and the direction they feed are
    // checked.
    ASSERT_NE(bad, nullptr);
    EXPECT_FLOAT_EQ(At(bad->GetPostProcess().m_breakPosMin, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(bad->GetPostProcess().m_maxRepeatLength, 0), 0.1f);
    EXPECT_EQ(bad->GetPostProcess().m_direction, 1);

    Open();
    auto* slit = LoadNode<FwdSlitScanPostProcess>(GlitchTypeDocument(kGlitchSlitScanGuid));
    ASSERT_NE(slit, nullptr);
    Fwd::SlitScanPostProcess& slitNode = slit->GetPostProcess();
    EXPECT_FLOAT_EQ(At(slitNode.m_delayRange, 0), 30.0f);
    EXPECT_FLOAT_EQ(At(slitNode.m_gapWidth, 0), 0.0f);
    // Slit Scan has no "Blend Amount" property, so no document value can supply this. Full blend
    // has to come from the run-time node itself.
    EXPECT_FLOAT_EQ(At(slitNode.m_blendAmount, 0), 1.0f) << "the run-time node keeps its own blend amount";
    EXPECT_EQ(slitNode.m_direction, 0);

    // Direction 3 is the last of this type's four choices and would be out of range for the
    // two-choice types above.
    Open();
    slit = LoadNode<FwdSlitScanPostProcess>(GlitchTypeDocument(
            kGlitchSlitScanGuid, TessTest::GroupElement("Attributes", NumberPrp("Delay Range", "2.5") +
                                                                              NumberPrp("Gap Width", "0.25") +
                                                                              NumberPrp("Direction", "3"))));
    ASSERT_NE(slit, nullptr);
    EXPECT_FLOAT_EQ(At(slit->GetPostProcess().m_delayRange, 0), 2.5f);
    EXPECT_FLOAT_EQ(At(slit->GetPostProcess().m_gapWidth, 0), 0.25f);
    EXPECT_EQ(slit->GetPostProcess().m_direction, 3);
}

TEST_F(GlitchNodeTypes, BlockGlitchTypesBindTheirEnvelopesAndFlags)
{
    // Block size is the one default that differs between the two types (32 and 16). The other
    // envelope defaults in the loop are shared and so are written out there.
    struct Row {
        const char* guid;
        const char* display;
        const char* description;
        float blockSize;
    } rows[] = {{kGlitchBlockGuid, "Digital Block Glitch", "Digital Block Glitch", 32.0f},
                {kGlitchChromaGuid, "Digital Chroma Glitch", "Digital Chroma Glitch", 16.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_name, row.display);
        EXPECT_STREQ(catalogue->m_group, "Post-FX::Stylisation");
        Open();
        auto* node = LoadNode<FwdBasePostProcessNode>(GlitchTypeDocument(row.guid));
        ASSERT_NE(node, nullptr);
        // Both types answer with the same type name, the chroma one too, so this string cannot
        // tell them apart. The casts below do that.
        EXPECT_STREQ(node->GetTypeName(), "Digital Block Glitch");
        EXPECT_EQ(node->GetNodeShape(), 7);
        ASSERT_NE(node->FindProperty("Attributes", "Blend Amount"), nullptr);
        ASSERT_NE(node->FindProperty("Attributes", "Shader"), nullptr);
        // The two document classes have their own GetPostProcess, so each is tried in turn and the
        // result is held as the common run-time base. That lets one set of envelope checks serve
        // both.
        Fwd::DigitalBlockGlitchPostProcess* runtime = nullptr;
        if (auto* blocks = dynamic_cast<FwdDigitalColourBlocksPostProcess*>(node)) runtime = &blocks->GetPostProcess();
        if (auto* chroma = dynamic_cast<FwdDigitalChromaGlitchPostProcess*>(node)) runtime = &chroma->GetPostProcess();
        // Still null if the node is neither class, which would mean that the GUID created
        // something else.
        ASSERT_NE(runtime, nullptr);
        EXPECT_FLOAT_EQ(At(runtime->m_blockSize, 0), row.blockSize);
        EXPECT_FLOAT_EQ(At(runtime->m_breakupAmount, 0), 0.1f);
        EXPECT_FLOAT_EQ(At(runtime->m_breakupFrameAmount, 0), 0.5f);
        EXPECT_FLOAT_EQ(At(runtime->m_breakupSize, 0), 0.5f);
        EXPECT_FLOAT_EQ(At(runtime->m_displaceAmount, 0), 0.5f);
        EXPECT_FLOAT_EQ(At(runtime->m_glitchRate, 0), 15.0f);
        EXPECT_FLOAT_EQ(At(runtime->m_glitchDuration, 0), 0.3f);
    }

    Open();
    auto* chroma = LoadNode<FwdDigitalChromaGlitchPostProcess>(GlitchTypeDocument(kGlitchChromaGuid));
    ASSERT_NE(chroma, nullptr);
    // The level blend still reaches the run-time node with its default although the property is
    // reported as disabled just below. Disabled affects the editor's answer, not the binding.
    EXPECT_FLOAT_EQ(At(chroma->GetPostProcess().m_glitchLevelBlend, 0), 0.5f);
    EXPECT_EQ(chroma->GetPostProcess().m_hold, 0);
    EXPECT_EQ(chroma->GetPostProcess().m_mode, 0);
    // Disabled with mode 0 and hold 0, while the second load, with both set to 1, expects it to be
    // enabled.
    EXPECT_FALSE(Ask(*chroma, GlitchRequest::REQUEST_ENABLED, "Attributes", "Glitch Level Blend").m_enabled);
    EXPECT_EQ(Ask(*chroma, GlitchRequest::REQUEST_WIDGET_KIND, "Attributes", "Hold Glitch Frames").m_widgetKind,
              GlitchRequest::WIDGET_CHECKBOX);
    const GlitchRequest modes = Ask(*chroma, GlitchRequest::REQUEST_LIST_ENTRIES, "Attributes", "Colour Channel Mode");
    // Fatal, because entry 1 is read next.
    ASSERT_EQ(modes.m_listEntries.size(), 3u);
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Luminance Dark / Light");

    Open();
    chroma = LoadNode<FwdDigitalChromaGlitchPostProcess>(GlitchTypeDocument(
            kGlitchChromaGuid, TessTest::GroupElement("Attributes", NumberPrp("Colour Channel Mode", "1") +
                                                                            NumberPrp("Hold Glitch Frames", "1") +
                                                                            NumberPrp("Glitch Level Blend", "0.75"))));
    ASSERT_NE(chroma, nullptr);
    EXPECT_EQ(chroma->GetPostProcess().m_mode, 1);
    EXPECT_EQ(chroma->GetPostProcess().m_hold, 1);
    EXPECT_FLOAT_EQ(At(chroma->GetPostProcess().m_glitchLevelBlend, 0), 0.75f);
    EXPECT_TRUE(Ask(*chroma, GlitchRequest::REQUEST_ENABLED, "Attributes", "Glitch Level Blend").m_enabled);
}

TEST_F(GlitchNodeTypes, MotionDatamoshBindsItsEnvelopesAndFlag)
{
    auto* mosh = LoadNode<FwdMotionDataMoshPostProcess>(GlitchTypeDocument(kGlitchMotionGuid));
    ASSERT_NE(mosh, nullptr);
    EXPECT_STREQ(mosh->GetTypeName(), "Motion Datamosh");
    // Built outside the document to see the name a new node gives itself. It is "Datamosh",
    // although the type name is "Motion Datamosh", so the two strings must not be merged.
    FwdMotionDataMoshPostProcess fresh;
    EXPECT_EQ(fresh.GetName(), "Datamosh");
    // Belongs to the first document, so the checks after the second load fetch the run-time node
    // again.
    Fwd::MotionDataMoshPostProcess& node = mosh->GetPostProcess();
    EXPECT_FLOAT_EQ(At(node.m_velocityScale, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(node.m_holdTime, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(node.m_velocityUpdateRate, 0), 25.0f);
    // The checkbox reaches the run-time node as an integer, 0 or 1, like the hold flag of the
    // chroma glitch.
    EXPECT_EQ(node.m_useSceneMotionVectors, 0);
    EXPECT_EQ(Ask(*mosh, GlitchRequest::REQUEST_WIDGET_KIND, "Attributes", "Use Scene Motion Vectors").m_widgetKind,
              GlitchRequest::WIDGET_CHECKBOX);

    Open();
    // The hold time of 2.5 and the flag of 1 both differ from the defaults of 1 and 0 checked
    // above.
    mosh = LoadNode<FwdMotionDataMoshPostProcess>(GlitchTypeDocument(
            kGlitchMotionGuid, TessTest::GroupElement("Attributes", NumberPrp("Hold Time", "2.5") +
                                                                            NumberPrp("Use Scene Motion Vectors", "1"))));
    ASSERT_NE(mosh, nullptr);
    EXPECT_FLOAT_EQ(At(mosh->GetPostProcess().m_holdTime, 0), 2.5f);
    EXPECT_EQ(mosh->GetPostProcess().m_useSceneMotionVectors, 1);
}

TEST_F(GlitchNodeTypes, LineDistortionIsAModifierTypeWhoseValuesReachItsNode)
{
    const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(kGlitchLineDistortionGuid);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_STREQ(catalogue->m_group, "Post-FX::Distortion");
    EXPECT_STREQ(catalogue->m_description, "Line Distortion Node");
    auto* line = LoadNode<FwdLineDistortion>(GlitchTypeDocument(kGlitchLineDistortionGuid));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->GetTypeName(), "Line Distortion");
    EXPECT_EQ(line->GetNodeShape(), 7);
    // These properties must be missing altogether, and the message names the one that turned up.
    for (const char* absent : {"Active", "Blend Amount", "Blend Mode (RGB)"})
        EXPECT_EQ(line->FindProperty("Attributes", absent), nullptr) << absent;
    const GlitchRequest types = Ask(*line, GlitchRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader");
    // Exactly one resource type may be offered for the shader, so a wider list fails as well as a
    // wrong one.
    ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(types.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
    const GlitchRequest step = Ask(*line, GlitchRequest::REQUEST_DRAG_STEP, "Attributes", "Amount");
    EXPECT_FLOAT_EQ(step.m_dragStep, 0.01f);

    // Pairs a property name with a pointer to the envelope member it must feed. A member pointer
    // holds no object, so the same table serves the nodes of both documents.
    struct Value {
        const char* name;
        Scenegraph::Envelope Fwd::LineDistortPostProcess::*envelope;
        float byDefault;
    } values[] = {
            {"Amount", &Fwd::LineDistortPostProcess::m_amount, 1.0f},
            {"Rotation", &Fwd::LineDistortPostProcess::m_rotation, 0.0f},
            {"Sparseness", &Fwd::LineDistortPostProcess::m_sparseness, 1.0f},
            {"Threshold", &Fwd::LineDistortPostProcess::m_threshold, 0.0f},
            {"Line Wave Amount", &Fwd::LineDistortPostProcess::m_lineWaveAmount, 1.0f},
            {"Line Width", &Fwd::LineDistortPostProcess::m_lineWidth, 1.0f},
    };
    // Filled while the defaults are checked, so the second document sets exactly the properties
    // listed in the table.
    std::string given;
    for (const Value& v : values) {
        // The member call binds tighter than .*, so this picks the envelope named by the row from
        // this node's run-time object.
        EXPECT_FLOAT_EQ(At(line->GetPostProcess().*v.envelope, 0), v.byDefault) << v.name;
        // Default plus 0.25 gives 1.25 or 0.25, both exact in binary and in the six decimals of
        // to_string, so the text round trip loses nothing.
        given += NumberPrp(v.name, std::to_string(v.byDefault + 0.25f));
    }
    // As with Slit Scan, the type has no such property, so the value of 1 belongs to the run-time
    // node.
    EXPECT_FLOAT_EQ(At(line->GetPostProcess().m_blendAmount, 0), 1.0f) << "its own blend amount";

    Open();
    line = LoadNode<FwdLineDistortion>(
            GlitchTypeDocument(kGlitchLineDistortionGuid, TessTest::GroupElement("Attributes", given)));
    ASSERT_NE(line, nullptr);
    // Reads through the same member pointers, now on the node of the second document.
    for (const Value& v : values)
        EXPECT_FLOAT_EQ(At(line->GetPostProcess().*v.envelope, 0), v.byDefault + 0.25f) << v.name;
}

} // namespace
