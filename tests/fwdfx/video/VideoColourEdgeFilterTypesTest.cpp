// The colour, key, threshold, edge, fill and lighting filter node types of
// the video family in a document: each created by its class GUID with its
// catalogue row, type and default names, and the values that reach its
// run-time node (defaults, given ones and clamped ones), and their option
// lists.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/video/FwdVideoColourFilterNodes.h"
#include "fwdfx/video/FwdVideoEdgeFilterNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Writes small layer documents that hold one filter node, loads them and checks what arrives in
// the run-time node behind it. A class GUID picks the type, and property text in the document
// supplies values; whatever is left out shows the type's default. The tests cover the catalogue
// rows and names, the colour filters, the edge and lighting filters, and the answers to property
// requests. Where a test loads several documents, it calls Open() between them and does not use
// the previous node afterwards.
std::string ColourEdgeTypeDocument(const char* classId, const std::string& attributes = "",
                                   const std::string& other = "")
{
    // With no attributes the "Attributes" group is left out altogether, which is how the tests
    // reach the defaults. The other argument is appended as it stands, so it must be complete
    // markup for any further group.
    const std::string groups = (attributes.empty() ? "" : "<GRP name=\"Attributes\">" + attributes + "</GRP>") + other;
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Reads an envelope at 0. Evaluate comes first because GetValue takes no time of its own. The
// parameter is a non-const reference, as evaluating may change the envelope.
float ColourEdgeNow(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

class ColourEdgeFilterTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(ColourEdgeFilterTypes, EveryTypeIsCreatedByItsGuidWithItsRowAndNames)
{
    // The display name belongs to the catalogue, while the type name and default name belong to
    // the node. They often differ: "Edge Detect" in the catalogue is "Video Edge Detect" on the
    // node.
    struct Row {
        const char* guid;
        const char* display;
        const char* group;
        const char* typeName;
        const char* defaultName;
        const char* className;
    } rows[] = {
            {"B233F5A8-7F74-47ac-828D-9748D0588F0A", "Luminance", "Deprecated", "Video Luminance", "Video Luminance",
             "FwdVideoLuminanceNode"},
            {"8FB1F4CE-AB1D-4ab8-9F0D-9AE7D54C742A", "Bit Crush", "Deprecated", "Video Bit Crush", "Video Bit Crush",
             "FwdVideoBitCrushNode"},
            {"84EF84C2-81CE-41AC-8CFD-DC062B7A2D87", "Channel Boolean", "Deprecated", "Video Channel Boolean",
             "Video Channel Boolean", "FwdVideoSwizzleNode"},
            {"1A29C868-064B-4D83-9994-B4C9CEFAEF2F", "Range Remap", "Deprecated", "Range Remap", "Range Remap",
             "FwdVideoRangeRemapNode"},
            {"CB1AFE56-E71F-45B8-ACA0-D0E22C0DC635", "Threshold", "Deprecated", "Video Colour Key", "Video Threshold",
             "FwdVideoThresholdNode"},
            {"D63C4925-4F8A-4CF8-BC96-96FBC4AC321A", "Replace Colour", "Deprecated", "Replace Colour", "Replace Colour",
             "FwdVideoColourKeyNode"},
            {"EE074F32-4A3C-48D9-AD55-7845ACA759B4", "Key Colour Mask", "Deprecated", "Key Colour Mask",
             "Key Colour Mask", "FwdVideoKeyColourMaskNode"},
            {"A7F049F0-6ECB-43A7-935B-3350F4D7777C", "Histogram Normalise", "Deprecated", "Video Histogram Normalise",
             "Video Histogram Normalise", "FwdVideoHistogramNormaliseNode"},
            {"9F12AE89-B6D1-4F96-B586-A53FBFD13A52", "Recolour", "Deprecated", "Video Recolour", "Video Recolour",
             "FwdVideoRecolourNode"},
            {"C2140676-4C11-4878-956B-E40E64CB82F4", "Edge Detect", "Deprecated", "Video Edge Detect",
             "Video Edge Detect", "FwdVideoEdgeDetectNode"},
            {"29A07F14-08F9-454B-8CF3-B5E64AB5DAA9", "Calculate Edge Density", "Video Processing::Image Processing",
             "Video Calculate Edge Density", "Video Calculate Edge Density", "FwdVideoCalculateEdgeDensityNode"},
            {"BA9AF62D-E197-4EBB-A937-B1FD9D75DD41", "Extract Detail", "Video Processing::Image Processing",
             "Video Extract Detail", "Video Extract Detail", "FwdVideoExtractDetailNode"},
            {"FB1FCB1A-0CA8-4a6c-8253-6B2435DE92AA", "Flood Fill", "Video Processing::Image Processing",
             "Video Flood Fill", "Video Flood Fill", "FwdVideoFloodFillNode"},
            {"4241A519-E210-45E6-AF71-32D5F10C39B7", "Raycast Fill", "Video Processing::Image Processing",
             "Video Raycast Fill", "Video Raycast Fill", "FwdVideoRaycastFillNode"},
            {"2278D83B-40FD-43BE-8298-32D24A6A1B9C", "Raycast Lighting", "Video Processing::Image Processing",
             "Video Raycast Lighting", "Video Raycast Lighting", "FwdVideoRaycastLightingNode"},
            {"43876D76-01EB-4AC0-BCB8-23F8F3068541", "Generate Normal Map", "Deprecated", "Generate Normal Map",
             "Generate Normal Map", "FwdVideoGenerateNormalMapNode"},
    };
    for (const Row& row : rows) {
        // Adds the display name to any failure inside the loop, since the sixteen rows share the
        // same checks.
        SCOPED_TRACE(row.display);
        // Asserted before use, because the checks that follow read through this pointer.
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_name, row.display);
        EXPECT_STREQ(catalogue->m_group, row.group);
        EXPECT_STREQ(catalogue->m_className, row.className);
        EXPECT_EQ(catalogue->m_colour, 0xD5CA97);
        Open();
        // Loaded through the common base class, so one loop serves all the types; what tells them
        // apart is the GUID in the document.
        auto* node = LoadNode<FwdBaseVideoProcessingNode>(ColourEdgeTypeDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.typeName);
        // Goes from the document node to its scene node and casts that to the run-time video base.
        // A type wired to some other kind of run-time node would give null here.
        auto* runtime = dynamic_cast<Fwd::VideoProcessingBaseNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        // A freshly loaded filter must already be marked as needing processing, before any
        // property is changed.
        EXPECT_EQ(runtime->m_needsProcessing, 1);
        // Every type has the two preview switches of the video family.
        EXPECT_NE(node->FindProperty("Attributes", "Preview In Viewport"), nullptr);
    }
    // A new node takes its type's default name ("Video Threshold" for the
    // threshold, whose type name differs).
    FwdVideoThresholdNode threshold;
    EXPECT_EQ(threshold.GetName(), "Video Threshold");
    // The type name "Video Colour Key" belongs to the threshold; the class named
    // FwdVideoColourKeyNode reports "Replace Colour" instead. Names alone are therefore a poor
    // guide to the class.
    EXPECT_STREQ(threshold.GetTypeName(), "Video Colour Key");
    FwdVideoFloodFillNode fill;
    EXPECT_EQ(fill.GetName(), "Video Flood Fill");
}

TEST_F(ColourEdgeFilterTypes, ColourFilterValuesReachTheRuntimeNodes)
{
    auto* threshold = LoadNode<FwdVideoThresholdNode>(ColourEdgeTypeDocument("CB1AFE56-E71F-45B8-ACA0-D0E22C0DC635"));
    ASSERT_NE(threshold, nullptr);
    Fwd::VideoThresholdNode& t = threshold->GetRuntimeNode();
    // The document gives no attributes, so these are the threshold type's defaults after they have
    // travelled to the run-time node.
    EXPECT_FLOAT_EQ(ColourEdgeNow(t.m_threshold), 0.5f);
    EXPECT_FLOAT_EQ(ColourEdgeNow(t.m_falloffRange), 0.1f);
    EXPECT_FLOAT_EQ(ColourEdgeNow(t.m_falloffPower), 2.0f);
    EXPECT_EQ(t.m_mode, 0);
    EXPECT_EQ(t.m_outputMode, 0);

    Open();
    // The sources live in their own "Swizzle Channels" group, so the attributes argument stays
    // empty and the group is passed whole as the last argument.
    auto* swizzle = LoadNode<FwdVideoSwizzleNode>(ColourEdgeTypeDocument(
            "84EF84C2-81CE-41AC-8CFD-DC062B7A2D87", "",
            "<GRP name=\"Swizzle Channels\">" + TessTest::NumberPrp("Red Source", "2")
                    + TessTest::NumberPrp("Blue Source", "0") + TessTest::NumberPrp("Alpha Source", "5") + "</GRP>"));
    ASSERT_NE(swizzle, nullptr);
    // Green Source is not in the document, so index 1 keeps its default of 1, the green channel
    // itself. The others are given: red reads blue (2), blue reads red (0) and alpha reads "One"
    // (5).
    const int32_t expectedSources[4] = {2, 1, 0, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(swizzle->GetRuntimeNode().m_sources[i], expectedSources[i]) << i;

    // "Clamp Range" reaches the node as exactly 0 or 1.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, int32_t>>{{"0", 0}, {"1", 1}, {"7", 1}}) {
        // The 7 is the telling case: copying the number unchanged would pass for 0 and 1 but give
        // 7 here, where 1 is required.
        Open();
        auto* remap = LoadNode<FwdVideoRangeRemapNode>(ColourEdgeTypeDocument(
                "1A29C868-064B-4D83-9994-B4C9CEFAEF2F",
                TessTest::NumberPrp("Clamp Range", text) + TessTest::NumberPrp("In Max", "0.6")));
        ASSERT_NE(remap, nullptr);
        EXPECT_EQ(remap->GetRuntimeNode().m_clamp, expected) << text;
        // In Max is given and Out Max is not, so one check covers a written value and the other a
        // default from the same document.
        EXPECT_FLOAT_EQ(ColourEdgeNow(remap->GetRuntimeNode().m_inMax), 0.6f);
        EXPECT_FLOAT_EQ(ColourEdgeNow(remap->GetRuntimeNode().m_outMax), 1.0f);
    }

    Open();
    // Both colours are four-component properties, written as comma-separated text with the
    // component count as the last argument.
    auto* key = LoadNode<FwdVideoColourKeyNode>(ColourEdgeTypeDocument(
            "D63C4925-4F8A-4CF8-BC96-96FBC4AC321A", TessTest::NumberPrp("Colour", "0,1,0,1", 4)
                                                            + TessTest::NumberPrp("Replace Colour", "1,0,1,1", 4)
                                                            + TessTest::NumberPrp("Output Mask Only", "1")));
    ASSERT_NE(key, nullptr);
    Fwd::VideoColourKeyNode& k = key->GetRuntimeNode();
    const float keyColour[4] = {0, 1, 0, 1}, replacement[4] = {1, 0, 1, 1};
    // The two colours are opposite in red, green and blue, so mixing up the key and the
    // replacement would fail on those components.
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(k.m_keyColour[c], keyColour[c]);
        EXPECT_FLOAT_EQ(k.m_replacementColour[c], replacement[c]);
    }
    EXPECT_FLOAT_EQ(ColourEdgeNow(k.m_threshold), 0.05f);
    EXPECT_FLOAT_EQ(ColourEdgeNow(k.m_falloff), 10.0f);
    EXPECT_EQ(k.m_maskOnly, 1);

    Open();
    auto* mask = LoadNode<FwdVideoKeyColourMaskNode>(
            ColourEdgeTypeDocument("EE074F32-4A3C-48D9-AD55-7845ACA759B4",
                                   TessTest::NumberPrp("Blend Mode", "3") + TessTest::NumberPrp("Invert Mask", "1")
                                           + TessTest::NumberPrp("Hardness", "4")));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetRuntimeNode().m_blendMode, 3);
    EXPECT_EQ(mask->GetRuntimeNode().m_invert, 1);
    // Not given in the document: it must stay 0 although the neighbouring invert switch is turned
    // on.
    EXPECT_EQ(mask->GetRuntimeNode().m_force, 0);
    EXPECT_FLOAT_EQ(ColourEdgeNow(mask->GetRuntimeNode().m_hardness), 4.0f);

    // Histogram levels become bins of the 256-bin histogram.
    struct Level {
        float level;
        int32_t bin;
    } levels[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 128}, {-2.0f, 0}, {7.0f, 255}};
    // LevelToBin is static and needs no document. A level of 0.5 falls at 127.5 on a 0 to 255
    // scale and must give 128, so cutting off the fraction would fail. Levels outside 0 to 1 are
    // held to the end bins: -2 gives 0 and 7 gives 255.
    for (const Level& l : levels) EXPECT_EQ(Fwd::VideoHistogramNormaliseNode::LevelToBin(l.level), l.bin) << l.level;

    Open();
    auto* recolour = LoadNode<FwdVideoRecolourNode>(ColourEdgeTypeDocument("9F12AE89-B6D1-4F96-B586-A53FBFD13A52"));
    ASSERT_NE(recolour, nullptr);
    // No palette image is named in the document, so the run-time node has to hold a null texture.
    EXPECT_EQ(recolour->GetRuntimeNode().m_paletteTexture, nullptr);
    EXPECT_FLOAT_EQ(ColourEdgeNow(recolour->GetRuntimeNode().m_inputScale), 1.0f);
    Scenegraph::NodeInputList inputs;
    // Asserted, not just expected, because inputs[0] is read next. The lower bound lets more
    // inputs be added, while the source image must stay first.
    ASSERT_GE(recolour->GetRuntimeNode().GetNodeInputs(inputs), 3);
    EXPECT_STREQ(inputs[0]->GetName(), "Source Image");
}

TEST_F(ColourEdgeFilterTypes, EdgeFilterValuesReachTheRuntimeNodesAndTheAreaIsClamped)
{
    // A null text means that the property is left out of the document, which tests the default of
    // 30. The rest show the limits: 500 is cut to 200, 200 itself is kept, -5 rises to 0 and 17
    // passes unchanged.
    struct Area {
        const char* text;
        int32_t expected;
    } areas[] = {{nullptr, 30}, {"500", 200}, {"200", 200}, {"-5", 0}, {"17", 17}};
    for (const Area& a : areas) {
        Open();
        auto* fill = LoadNode<FwdVideoFloodFillNode>(ColourEdgeTypeDocument(
                "FB1FCB1A-0CA8-4a6c-8253-6B2435DE92AA", a.text ? TessTest::NumberPrp("Area", a.text) : std::string()));
        ASSERT_NE(fill, nullptr);
        // The limit is checked on the run-time node, after loading, so it also holds for
        // out-of-range values stored in a document.
        EXPECT_EQ(fill->GetRuntimeNode().m_area, a.expected) << (a.text ? a.text : "default");
        EXPECT_FLOAT_EQ(ColourEdgeNow(fill->GetRuntimeNode().m_edgeThreshold), 0.05f);
    }

    Open();
    // Three different values go in together, so an exchange of mode, width and scale would show.
    // The threshold is left at its default.
    auto* edges = LoadNode<FwdVideoEdgeDetectNode>(ColourEdgeTypeDocument(
            "C2140676-4C11-4878-956B-E40E64CB82F4",
            TessTest::NumberPrp("Mode", "2") + TessTest::NumberPrp("Width", "3") + TessTest::NumberPrp("Scale", "4")));
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->GetRuntimeNode().m_mode, 2);
    EXPECT_EQ(edges->GetRuntimeNode().m_width, 3);
    EXPECT_FLOAT_EQ(ColourEdgeNow(edges->GetRuntimeNode().m_scale), 4.0f);
    EXPECT_FLOAT_EQ(ColourEdgeNow(edges->GetRuntimeNode().m_threshold), 0.05f);

    Open();
    // "Absorb" and "Absorb Green" are separate properties with similar names. Giving them
    // different values, and leaving red at its default of 1, shows that the overall amount does
    // not overwrite the colour channels.
    auto* lighting = LoadNode<FwdVideoRaycastLightingNode>(
            ColourEdgeTypeDocument("2278D83B-40FD-43BE-8298-32D24A6A1B9C",
                                   TessTest::NumberPrp("Absorb", "0.25") + TessTest::NumberPrp("Absorb Green", "0.5")));
    ASSERT_NE(lighting, nullptr);
    Fwd::VideoRaymarchLightingNode& light = lighting->GetRuntimeNode();
    EXPECT_FLOAT_EQ(ColourEdgeNow(light.m_absorbtion), 0.25f);
    EXPECT_FLOAT_EQ(ColourEdgeNow(light.m_absorbGreen), 0.5f);
    EXPECT_FLOAT_EQ(ColourEdgeNow(light.m_absorbRed), 1.0f);
    EXPECT_FLOAT_EQ(ColourEdgeNow(light.m_maxRayDistance), 0.1f);
    // Without a light: from the origin in white.
    float position[3], colour[4];
    light.GetLight(position, colour);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(position[i], 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], 1.0f);
    Scenegraph::NodeInputList inputs;
    light.GetNodeInputs(inputs);
    // The light is the first input of this node, whereas the recolour node above has its source
    // image in that place.
    EXPECT_STREQ(inputs[0]->GetName(), "Light");

    Open();
    // The property is called "Detail Blur Level", while the run-time field that takes it is a
    // number of levels.
    auto* detail = LoadNode<FwdVideoExtractDetailNode>(ColourEdgeTypeDocument(
            "BA9AF62D-E197-4EBB-A937-B1FD9D75DD41", TessTest::NumberPrp("Detail Blur Level", "3")));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetRuntimeNode().m_blurLevels, 3);
}

TEST_F(ColourEdgeFilterTypes, ListsAndWidgetsAnswerTheirOptions)
{
    using Request = FXBase::PropertyRequest;
    // Each row names one property by GUID, group and name, and its entry list also decides which
    // widget is expected. "Mode" appears twice with different labels, so a list belongs to its
    // type and not to the property name.
    struct Row {
        const char* guid;
        const char* group;
        const char* name;
        std::vector<std::string> entries; // empty: a checkbox
    } rows[] = {
            {"CB1AFE56-E71F-45B8-ACA0-D0E22C0DC635", "Attributes", "Mode", {"Below", "Above", "Band"}},
            {"CB1AFE56-E71F-45B8-ACA0-D0E22C0DC635", "Attributes", "Output Mode", {"Colour", "Mask"}},
            {"84EF84C2-81CE-41AC-8CFD-DC062B7A2D87",
             "Swizzle Channels",
             "Green Source",
             {"Red", "Green", "Blue", "Alpha", "Luminance", "One", "Zero"}},
            {"EE074F32-4A3C-48D9-AD55-7845ACA759B4",
             "Attributes",
             "Blend Mode",
             {"Multiply", "Add", "Subtract", "Max", "Min"}},
            {"C2140676-4C11-4878-956B-E40E64CB82F4", "Attributes", "Mode", {"Simple", "Sobel", "Canny"}},
            {"1A29C868-064B-4D83-9994-B4C9CEFAEF2F", "Attributes", "Clamp Range", {}},
            {"D63C4925-4F8A-4CF8-BC96-96FBC4AC321A", "Attributes", "Output Mask Only", {}},
    };
    for (const Row& row : rows) {
        // GUID and property name together identify the row, as the same GUID or the same name can
        // occur in more than one.
        SCOPED_TRACE(std::string(row.guid) + " " + row.name);
        Open();
        auto* node = LoadNode<FwdBaseVideoProcessingNode>(ColourEdgeTypeDocument(row.guid));
        ASSERT_NE(node, nullptr);
        FXBase::Property* property = node->FindProperty(row.group, row.name);
        ASSERT_NE(property, nullptr);
        // A request is tied to one question about one property, so the widget kind and the list
        // entries are asked for with two separate requests.
        Request kind(Request::REQUEST_WIDGET_KIND, property);
        ASSERT_TRUE(node->DescribeProperty(kind));
        EXPECT_EQ(kind.m_widgetKind, row.entries.empty() ? Request::WIDGET_CHECKBOX : Request::WIDGET_DROPDOWN);
        // A checkbox has no labels to compare, so its row ends with the widget check.
        if (row.entries.empty()) continue;
        Request list(Request::REQUEST_LIST_ENTRIES, property);
        ASSERT_TRUE(node->DescribeProperty(list));
        // The sizes must agree before the loop indexes both lists. This also catches an extra
        // label at the end, which comparing the expected ones would miss.
        ASSERT_EQ(list.m_listEntries.size(), row.entries.size());
        for (size_t i = 0; i < row.entries.size(); ++i) EXPECT_EQ(list.m_listEntries[i].m_displayText, row.entries[i]);
    }
    Open();
    auto* recolour =
            LoadNode<FwdBaseVideoProcessingNode>(ColourEdgeTypeDocument("9F12AE89-B6D1-4F96-B586-A53FBFD13A52"));
    ASSERT_NE(recolour, nullptr);
    Request types(Request::REQUEST_RESOURCE_TYPES, recolour->FindProperty("Attributes", "Colour Image"));
    ASSERT_TRUE(recolour->DescribeProperty(types));
    // The id is compared as an exact string, letter case included, and must be the sole entry.
    EXPECT_EQ(types.m_allowedResourceTypes, std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"});
}

} // namespace
