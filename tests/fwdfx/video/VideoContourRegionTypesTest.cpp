// "Find Contour Edges" and "Region Mask" in a document: their catalogue
// rows and names, the defaults and saved values that reach their run-time
// nodes, their inputs and envelopes, and the widgets they answer.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/video/FwdVideoContourRegionNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Loads two node types by class GUID from a small layer document and compares what arrives in
// their run-time nodes with literal values. Saved properties go in as element text through Load,
// the returned type node gives its run-time node by GetRuntimeNode, and flags, colours, envelopes
// and inputs are read from there. A load without properties shows the defaults, and a load with
// them shows which values are carried over. The last test turns to the type node itself and asks
// how its properties are presented for editing.
constexpr const char* kContourEdgesGuid = "CF53C8A9-6D08-4D18-A062-582D3A9174F3";
constexpr const char* kRegionMaskGuid = "7C01B52C-BD0B-4945-932F-1F5D6C1ED552";

class ContourRegionTypes : public TessTest::NodeTypeDocumentTest {
protected:
    // T is the class the caller expects for the GUID, and callers assert that the result is not
    // null before they use it. With the default empty properties the effect element holds no saved
    // values, so what the run-time node then shows are the type's defaults.
    template <class T> T* Load(const char* guid, const std::string& properties = "")
    {
        Open();
        return LoadNode<T>(TessTest::LayerDocument(TessTest::EffectElement(guid, properties)));
    }
    // Stops after three names because the expected lists hold just the node's own inputs, which
    // come before those of the base node. A node with fewer than three inputs gives a shorter
    // vector, so the caller's comparison fails instead of the loop reading past the list.
    template <class Runtime> static std::vector<std::string> InputNames(Runtime& node)
    {
        Scenegraph::NodeInputList inputs;
        node.GetNodeInputs(inputs);
        // The node's own inputs come first, the base node's after them.
        std::vector<std::string> names;
        for (uint32_t i = 0; i < inputs.GetCount() && i < 3; ++i) names.push_back(inputs[i]->GetName());
        return names;
    }
    // Also checks that the count GetEnvelopes returns agrees with the length of the list it
    // filled. The check is an EXPECT because a fatal ASSERT returns without a value, which a
    // function returning a vector does not allow.
    template <class Runtime> static std::vector<std::string> EnvelopeNames(Runtime& node)
    {
        Scenegraph::EnvelopeList envelopes;
        const int32_t count = node.GetEnvelopes(envelopes);
        EXPECT_EQ(uint32_t(count), envelopes.GetCount());
        std::vector<std::string> names;
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) names.push_back(envelopes[i]->GetName());
        return names;
    }
};

TEST_F(ContourRegionTypes, CatalogueRowsNameTheClasses)
{
    // Both pairs deduce to a pair of const char pointers, since the literals decay even though
    // their lengths differ. The braced list needs that one common type to be iterable.
    for (const auto& [guid, className] : {std::pair{kContourEdgesGuid, "FwdVideoFindContourEdgesNode"},
                                          std::pair{kRegionMaskGuid, "FwdVideoRegionMaskNode"}}) {
        const NodeTypeRow* row = TessTest::FindNodeTypeRow(guid);
        // Fatal, because the next line reads through the row; the streamed GUID tells which of the
        // two is missing.
        ASSERT_NE(row, nullptr) << guid;
        EXPECT_STREQ(row->m_className, className);
    }
}

TEST_F(ContourRegionTypes, FindContourEdgesBindsItsThresholdAndKeepsTheDistance)
{
    // Each case gives the saved text and the two values expected from it. A property absent from
    // the text must come out at its default: the first case expects 0.1 and 5, and the third saves
    // only a threshold and so still expects a distance of 5.
    struct Case {
        std::string attributes;
        float threshold, distance;
    } cases[] = {
            {"", 0.1f, 5.0f},
            {TessTest::GroupElement("Attributes", TessTest::NumberPrp("Threshold", "0.35") +
                                                          TessTest::NumberPrp("Feature Minimum Distance", "9")),
             0.35f, 9.0f},
            // Keyed thresholds animate.
            {TessTest::GroupElement("Attributes", TessTest::KeyedPrp("Threshold", 0.2f, 0.6f)), 0.6f, 5.0f},
    };
    for (const Case& c : cases) {
        auto* node = Load<FwdVideoFindContourEdgesNode>(kContourEdgesGuid, c.attributes);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), "Video Find Contour Edges");
        Fwd::VideoFindContourEdgesNode& contours = node->GetRuntimeNode();
        EXPECT_EQ(contours.m_needsProcessing, 1);
        // Time 1 matters for the keyed case, whose threshold must read 0.6 there and not its first
        // value of 0.2. The other two cases hold one constant value.
        EXPECT_FLOAT_EQ(At(contours.m_threshold, 1.0f), c.threshold);
        EXPECT_FLOAT_EQ(At(contours.m_minimumDistance, 1.0f), c.distance);
        EXPECT_EQ(InputNames(contours), (std::vector<std::string>{"Edge Image Node", "Effect Mask", "Alpha Image"}));
        EXPECT_EQ(EnvelopeNames(contours),
                  (std::vector<std::string>{"Image Width", "Image Height", "Threshold", "Minimum Distance"}));
        // Nothing here has run the node on an image, so there are no contour points to hand out
        // yet.
        EXPECT_EQ(contours.GetContourPoints(), nullptr);
    }
    // A new node's name, and the run-time node's own defaults before a
    // document binds them.
    EXPECT_EQ(FwdVideoFindContourEdgesNode().GetName(), "Video Find Contour Edges");
    EXPECT_EQ(FwdVideoRegionMaskNode().GetName(), "Video Region Mask");
    // Built without a type node or document, so it shows the class's own values. Its threshold of
    // 0.005 differs from the 0.1 that a document without values leads to, which proves that
    // binding overwrites it. The distance is 5 in both, so only the case that saves 9 shows the
    // distance being carried over.
    Fwd::VideoFindContourEdgesNode plain;
    EXPECT_FLOAT_EQ(plain.m_threshold.GetValue(), 0.005f);
    EXPECT_FLOAT_EQ(plain.m_minimumDistance.GetValue(), 5.0f);
}

TEST_F(ContourRegionTypes, RegionMaskCopiesItsFlagsColoursAndBindsItsEnvelopes)
{
    auto* defaults = Load<FwdVideoRegionMaskNode>(kRegionMaskGuid);
    ASSERT_NE(defaults, nullptr);
    EXPECT_STREQ(defaults->GetTypeName(), "Video Region Mask");
    {
        // The inner block limits this reference to the node with defaults, and the name is used
        // again below for the node with saved values.
        Fwd::VideoRegionMaskNode& mask = defaults->GetRuntimeNode();
        EXPECT_EQ(mask.m_needsProcessing, 1);
        EXPECT_EQ(mask.m_maskOnly, 0);
        EXPECT_EQ(mask.m_invert, 0);
        EXPECT_EQ(mask.m_erosion, 0);
        EXPECT_EQ(mask.m_blendMode, 0);
        EXPECT_FLOAT_EQ(At(mask.m_hardness, 0.0f), 20.0f);
        EXPECT_FLOAT_EQ(At(mask.m_distanceFromEdge, 0.0f), 0.0f);
        // The colour is a plain array of four floats. Copying it into a vector makes EXPECT_EQ
        // compare the elements, where the bare array would be compared by address.
        EXPECT_EQ(std::vector<float>(mask.m_foregroundColour, mask.m_foregroundColour + 4),
                  (std::vector<float>{1, 1, 1, 1}));
        EXPECT_EQ(std::vector<float>(mask.m_backgroundColour, mask.m_backgroundColour + 4),
                  (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(InputNames(mask), (std::vector<std::string>{"Regions", "Effect Mask", "Alpha Image"}));
        EXPECT_EQ(EnvelopeNames(mask), (std::vector<std::string>{"Image Width", "Image Height", "Distance From Mask Edge",
                                                                 "Colour Difference", "Hardness"}));
    }

    // The flags sit in "Attributes" and the erosion settings in "Mask Erosion", and each property
    // must be saved under its own group. The values differ from the defaults checked above, for
    // example hardness 7 against 20, so a setting that was not copied would show. The two colours
    // share no number, so swapping them would show too.
    const std::string saved =
            TessTest::GroupElement("Attributes", TessTest::NumberPrp("Output Mask Only", "1") +
                                                         TessTest::NumberPrp("Invert Mask", "1") +
                                                         TessTest::NumberPrp("Blend Mode", "3")) +
            TessTest::GroupElement("Mask Erosion",
                                   TessTest::NumberPrp("Erosion Active", "1") +
                                           TessTest::NumberPrp("Distance From Mask Edge", "0.25") +
                                           TessTest::NumberPrp("Colour Difference", "0.4") +
                                           TessTest::NumberPrp("Background Colour", "0.1,0.2,0.3,0.4", 4) +
                                           TessTest::NumberPrp("Foreground Colour", "0.9,0.8,0.7,0.6", 4) +
                                           TessTest::NumberPrp("Hardness", "7"));
    auto* node = Load<FwdVideoRegionMaskNode>(kRegionMaskGuid, saved);
    ASSERT_NE(node, nullptr);
    Fwd::VideoRegionMaskNode& mask = node->GetRuntimeNode();
    EXPECT_EQ(mask.m_maskOnly, 1);
    EXPECT_EQ(mask.m_invert, 1);
    EXPECT_EQ(mask.m_blendMode, 3);
    EXPECT_EQ(mask.m_erosion, 1);
    EXPECT_FLOAT_EQ(At(mask.m_distanceFromEdge, 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(At(mask.m_colourDifference, 0.0f), 0.4f);
    EXPECT_FLOAT_EQ(At(mask.m_hardness, 0.0f), 7.0f);
    // The floats are compared exactly, so the text "0.1" has to be parsed to the same float as the
    // literal 0.1f.
    EXPECT_EQ(std::vector<float>(mask.m_backgroundColour, mask.m_backgroundColour + 4),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<float>(mask.m_foregroundColour, mask.m_foregroundColour + 4),
              (std::vector<float>{0.9f, 0.8f, 0.7f, 0.6f}));
}

TEST_F(ContourRegionTypes, RegionMaskAnswersItsWidgetsAndBlendModes)
{
    using Request = FXBase::PropertyRequest;
    auto* node = Load<FwdVideoRegionMaskNode>(kRegionMaskGuid);
    ASSERT_NE(node, nullptr);
    // A property is looked up by group and name together, so the rows carry both.
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } rows[] = {{"Attributes", "Output Mask Only", Request::WIDGET_CHECKBOX},
                {"Attributes", "Invert Mask", Request::WIDGET_CHECKBOX},
                {"Attributes", "Blend Mode", Request::WIDGET_DROPDOWN},
                {"Mask Erosion", "Erosion Active", Request::WIDGET_CHECKBOX},
                {"Mask Erosion", "Background Colour", Request::WIDGET_COLOUR},
                {"Mask Erosion", "Foreground Colour", Request::WIDGET_COLOUR}};
    for (const auto& row : rows)
        EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, row.group, row.name).m_widgetKind, row.widget) << row.name;
    const Request list = Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Blend Mode");
    std::vector<std::string> entries;
    for (const auto& entry : list.m_listEntries) entries.push_back(entry.m_displayText);
    // Comparing whole vectors fixes the order of the entries as well as their number and wording.
    EXPECT_EQ(entries, (std::vector<std::string>{"Multiply", "Add", "Subtract", "Max", "Min"}));
}

} // namespace
