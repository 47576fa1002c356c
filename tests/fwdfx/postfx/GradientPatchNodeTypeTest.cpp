// "Gradient Patch" as a document node: its names and category, the colour
// properties that follow the clamped grid counts (created white, removed
// outside the grid, kept inside it), the colours reaching the run-time
// grid at their own column and row whatever the grid's history, a stored
// 6 x 5 grid surviving a save and a load, and its property answers.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdGradientPatchNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using PatchRequest = FXBase::PropertyRequest;

// Drives the grid counts of a gradient patch node and checks that its colour properties and its
// run-time grid stay in step. GradientPatchSet changes a property and tells the node, and
// GradientPatchShownGrid then works out the grid from the colour names that exist. The first test
// runs one node through a chain of sizes, so each step depends on the one before. The second sends
// a stored grid through load, save and load again and reads the points by index, column + row *
// columns.
constexpr const char* kGradientPatchGuid = "4D0CD863-83EF-45FF-B558-A6D3D446A3B8";

// Column first, then row, both from 0: (1, 2) gives "Colour 1 : 2". The spaces round the colon are
// part of the name used for the lookup.
std::string GradientPatchName(int c, int r) { return "Colour " + std::to_string(c) + " : " + std::to_string(r); }

// Which "Colour c : r" exist, as the grid they make (columns x rows), or
// (-1, -1) when they do not form a full grid from (0, 0).
std::pair<int, int> GradientPatchShownGrid(FwdGradientBezierNode& node)
{
    // Looks at indices 0 to 7, which covers the largest grid of 8 columns.
    int columns = 0, rows = 0, count = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (node.FindProperty("Colours", GradientPatchName(c, r))) {
                columns = std::max(columns, c + 1);
                rows = std::max(rows, r + 1);
                ++count;
            }
    // The largest indices give the size, and the count proves there are no holes or leftovers. A
    // stray (5, 5) beside a 4 x 4 grid would give 6 x 6 = 36 against 17 found, hence (-1, -1). No
    // colours at all gives (0, 0).
    return count == columns * rows ? std::make_pair(columns, rows) : std::make_pair(-1, -1);
}

void GradientPatchSet(FwdGradientBezierNode& node, const char* group, const std::string& name, const std::string& value)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    // Also catches a property that is not a number. A fatal failure leaves only this helper, and
    // the calling test goes on.
    ASSERT_NE(property, nullptr) << name;
    property->FromString(value);
    // The node resizes its grid in answer to this call, so the new value has to be stored first.
    node.OnPropertyChanged(property);
}

class GradientPatchNodeType : public TessTest::NodeTypeDocumentTest {};

TEST_F(GradientPatchNodeType, ColourPropertiesFollowTheClampedGrid)
{
    const NodeTypeRow* row = TessTest::FindNodeTypeRow(kGradientPatchGuid);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_group, "Post-FX::Generators");
    FwdGradientBezierNode node;
    EXPECT_STREQ(node.GetTypeName(), "Gradient Patch");
    EXPECT_EQ(node.GetName(), "Gradient Patch");
    EXPECT_EQ(node.GetNodeShape(), 6);
    EXPECT_EQ(GradientPatchShownGrid(node), std::make_pair(4, 4));

    struct Step {
        const char* property;
        const char* value;
        int columns, rows;
    };
    // The steps build on each other and start from 4 x 4. For X, 2 is raised to 4 and 20 is cut to
    // 8, while the other count keeps its last value.
    const Step steps[] = {
            {"Num Control Points X", "5", 5, 4}, {"Num Control Points X", "2", 4, 4},
            {"Num Control Points X", "20", 8, 4}, {"Num Control Points Y", "6", 8, 6},
            {"Num Control Points X", "6", 6, 6},
    };
    for (const Step& s : steps) {
        GradientPatchSet(node, "Attributes", s.property, s.value);
        EXPECT_EQ(GradientPatchShownGrid(node), std::make_pair(s.columns, s.rows)) << s.property << " " << s.value;
        // The run-time grid must already have the new size here, without a call to
        // ApplyProperties.
        EXPECT_EQ(node.GetPatch().GetColumns(), s.columns);
        EXPECT_EQ(node.GetPatch().GetRows(), s.rows);
    }

    // 6 x 6 to 4 x 4 and back: the inner colours keep their values, the
    // outer ones come back white.
    GradientPatchSet(node, "Colours", GradientPatchName(1, 2), "0.1,0.2,0.3,1");
    GradientPatchSet(node, "Colours", GradientPatchName(5, 5), "0.4,0.5,0.6,1");
    GradientPatchSet(node, "Attributes", "Num Control Points X", "4");
    GradientPatchSet(node, "Attributes", "Num Control Points Y", "4");
    EXPECT_EQ(node.FindProperty("Colours", GradientPatchName(5, 5)), nullptr);
    GradientPatchSet(node, "Attributes", "Num Control Points X", "6");
    GradientPatchSet(node, "Attributes", "Num Control Points Y", "6");
    std::string text;
    node.FindProperty("Colours", GradientPatchName(5, 5))->ToString(text);
    // The old red began with "0", so a leading "1" is enough to show that the colour was created
    // again as white.
    EXPECT_EQ(text.substr(0, 1), "1") << text;
    node.FindProperty("Colours", GradientPatchName(1, 2))->ToString(text);
    EXPECT_EQ(text.substr(0, 3), "0.1") << text;

    // The run-time grid (6 columns now) shows each colour at its own point.
    node.ApplyProperties(nullptr);
    const Fwd::GradientBezierNode& patch = node.GetPatch();
    // Index 1 + 2 * 6 = 13 is column 1, row 2 with six columns. Values 0 and 1 are the position
    // and the colour starts at 2, so 2 is red and 4 is blue.
    EXPECT_FLOAT_EQ(patch.GetPoint(1 + 2 * 6).m_values[2], 0.1f);
    EXPECT_FLOAT_EQ(patch.GetPoint(1 + 2 * 6).m_values[4], 0.3f);
    EXPECT_FLOAT_EQ(patch.GetPoint(5 + 5 * 6).m_values[2], 1.0f);
    // Points laid evenly over -1 to 1.
    EXPECT_FLOAT_EQ(patch.GetPoint(5 + 5 * 6).m_values[0], 1.0f);
    // Six points span -1 to 1 in steps of 2 / 5 = 0.4, so column 1 is at -0.6 and row 2 at -0.2.
    EXPECT_FLOAT_EQ(patch.GetPoint(1 + 2 * 6).m_values[0], -0.6f);
    EXPECT_FLOAT_EQ(patch.GetPoint(1 + 2 * 6).m_values[1], -0.2f);

    EXPECT_EQ(Ask(node, PatchRequest::REQUEST_WIDGET_KIND, "Colours", GradientPatchName(2, 3).c_str()).m_widgetKind,
              PatchRequest::WIDGET_COLOUR);
    const PatchRequest modes = Ask(node, PatchRequest::REQUEST_LIST_ENTRIES, "Attributes", "Apply Mode");
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    EXPECT_EQ(Ask(node, PatchRequest::REQUEST_WIDGET_KIND, "Attributes", "Apply Mode").m_widgetKind,
              PatchRequest::WIDGET_DROPDOWN);
}

TEST_F(GradientPatchNodeType, AStoredSixByFiveGridKeepsItsColoursThroughSaveAndLoad)
{
    // Red encodes the column and green the row, so (5, 4) stores 0.5 and 0.8. Any mix-up of points
    // shows in the colour itself.
    std::string colours;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            colours += NumberPrp(GradientPatchName(c, r), std::to_string(c * 0.1) + "," + std::to_string(r * 0.2) + ",0.5,1", 4);
    // The counts differ on purpose for the check: with 6 x 5, swapped columns and rows cannot pass
    // unnoticed.
    const std::string groups = TessTest::GroupElement("Attributes", NumberPrp("Num Control Points X", "6") +
                                                                           NumberPrp("Num Control Points Y", "5") +
                                                                           NumberPrp("Apply Mode", "1") +
                                                                           NumberPrp("Alpha", "0.25")) +
                               TessTest::GroupElement("Colours", colours);
    auto* loaded = LoadNode<FwdGradientBezierNode>(TessTest::LayerDocument(TessTest::EffectElement(kGradientPatchGuid, groups)));
    ASSERT_NE(loaded, nullptr);
    // Saved as text before Open() replaces the document. The first node is not used after that.
    const std::string saved = Save(*loaded);
    Open();
    // The saved text is already a complete element, so it goes straight into a layer without
    // EffectElement.
    auto* node = LoadNode<FwdGradientBezierNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    EXPECT_EQ(GradientPatchShownGrid(*node), std::make_pair(6, 5));
    Fwd::GradientBezierNode& patch = node->GetPatch();
    EXPECT_EQ(patch.GetColumns(), 6);
    EXPECT_EQ(patch.GetRows(), 5);
    EXPECT_EQ(patch.m_applyMode, 1);
    EXPECT_FLOAT_EQ(At(patch.m_alpha, 0), 0.25f);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            const float* v = patch.GetPoint(c + r * 6).m_values;
            // A tolerance is needed because the values have been through decimal text and back, so
            // they need not match the float product bit for bit.
            EXPECT_NEAR(v[2], c * 0.1f, 1e-5f) << c << "," << r;
            EXPECT_NEAR(v[3], r * 0.2f, 1e-5f) << c << "," << r;
            EXPECT_NEAR(v[4], 0.5f, 1e-5f) << c << "," << r;
        }
}

} // namespace
