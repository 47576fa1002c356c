// "Freehand Mask": the contour text read into the run-time node (contours,
// points, dropped single points, unreadable numbers counted as 0 and
// reported), the text as the node writes it, the text of a loaded document
// read when the node is applied, and the transform groups kept out of
// sight.
#include "fwd/generators/FreehandMaskGeneratorNode.h"
#include "fwdfx/generators/FwdFreehandMaskGeneratorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Feeds contour text to the mask node's property and compares the point lists that arrive in the
// run-time node with expected coordinates. Text reaches the run-time node by two routes, a change
// notice after an edit and activation of a node whose value was set silently, and the tests cover
// both. The run-time node keeps its contours as index ranges into one shared point array, which a
// helper unfolds into plain number lists for comparison. Nodes are held by a unique pointer that
// gives them up through Release instead of delete.
struct FreehandRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using FreehandHeld = std::unique_ptr<FwdFreehandMaskGeneratorNode, FreehandRelease>;

// Writing the property does not by itself reach the run-time node; the change notice that follows
// makes the node read the new text. A failed assertion here leaves this helper alone, so the
// calling test goes on.
void FreehandSetText(FwdFreehandMaskGeneratorNode& node, const std::string& text)
{
    FXBase::Property* contour = node.FindProperty("Contours", "Contour");
    ASSERT_NE(contour, nullptr);
    contour->FromText(text.c_str());
    node.OnPropertyChanged(contour);
}

// The run-time node's contours as lists of numbers.
std::vector<std::vector<float>> FreehandContours(Fwd::FreehandMaskGeneratorNode& mask)
{
    std::vector<std::vector<float>> out;
    for (int32_t c = 0; c < mask.GetContours().GetCount(); ++c) {
        const auto& contour = mask.GetContours()[c];
        std::vector<float> values;
        // Both m_first and m_count are in points, not floats. A range with m_first 3 and m_count 2
        // reads points 3 and 4 and yields four numbers.
        for (uint32_t k = 0; k < contour.m_count; ++k) {
            values.push_back(mask.GetPoints()[int32_t(contour.m_first + k)].x);
            values.push_back(mask.GetPoints()[int32_t(contour.m_first + k)].y);
        }
        out.push_back(values);
    }
    return out;
}

TEST(FreehandMaskNode, ReadsTheContourText)
{
    FreehandHeld node(new FwdFreehandMaskGeneratorNode());
    EXPECT_STREQ(node->GetTypeName(), "Freehand Mask");
    EXPECT_EQ(node->GetName(), "Freehand Mask");
    // An empty field takes no place, while an unreadable one keeps its place as 0: "0,0,,,1,0,0,1"
    // gives three points, but "0,0,x,1,1,y,0,1" gives four, with x and y as zeros. Values that are
    // not finite, or overflow a float such as 1e999, count as unreadable too. In "1,2,3" the odd 3
    // makes no point, so a single point remains and the contour is dropped.
    const struct {
        const char* text;
        std::vector<std::vector<float>> contours;
        const char* logged; // a part of the warning, or null for none
    } cases[] = {
        {"0,0,1,0,0,1", {{0, 0, 1, 0, 0, 1}}, nullptr},
        {";;0,0,1,0,0,1;;", {{0, 0, 1, 0, 0, 1}}, nullptr},
        {"1,2,3", {}, "single point"},
        {"1,2;3,4,5,6", {{3, 4, 5, 6}}, "single point"},
        {"-0.500000,-0.500000,0.500000,-0.500000,0.000000,0.500000;0.100000,0.100000,0.200000,0.100000",
         {{-0.5f, -0.5f, 0.5f, -0.5f, 0, 0.5f}, {0.1f, 0.1f, 0.2f, 0.1f}},
         nullptr},
        {"0,0,,,1,0,0,1", {{0, 0, 1, 0, 0, 1}}, nullptr},
        {"0,0,x,1,1,y,0,1", {{0, 0, 0, 1, 1, 0, 0, 1}}, "could not be read"},
        {"0,0,nan,0,inf,1,1e999,1", {{0, 0, 0, 0, 0, 1, 0, 1}}, "could not be read"},
        {"", {}, nullptr},
    };
    // One node serves every case, so a case also shows that the points of the previous text are
    // gone; the final empty text must leave no contour behind.
    for (const auto& c : cases) {
        // A new capture for each case keeps an earlier warning from counting against a text that
        // should log nothing.
        TessTest::LogCapture log(true);
        FreehandSetText(*node, c.text);
        // The text is kept exactly as given, even where reading it dropped points or replaced
        // numbers.
        EXPECT_EQ(node->GetContourText(), c.text);
        const std::vector<std::vector<float>> actual = FreehandContours(node->GetGeneratorNode());
        // The sizes are asserted before the loops because the expected lists are indexed with the
        // actual ones' counts.
        ASSERT_EQ(actual.size(), c.contours.size()) << c.text;
        for (size_t i = 0; i < actual.size(); ++i) {
            ASSERT_EQ(actual[i].size(), c.contours[i].size()) << c.text;
            for (size_t k = 0; k < actual[i].size(); ++k) EXPECT_FLOAT_EQ(actual[i][k], c.contours[i][k]) << c.text;
        }
        if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << c.text << "\n" << log.Output();
        else EXPECT_EQ(log.Count(1), 0u) << c.text << "\n" << log.Output();
    }
}

TEST(FreehandMaskNode, WritesContoursWithSixDecimalsAndReadsThemBack)
{
    const std::vector<std::vector<float>> contours{{-0.5f, -0.5f, 0.5f, -0.5f, 0, 0.5f}, {0.1f, 0.1f, 0.2f, 0.1f}};
    const std::string text = FwdFreehandMaskGeneratorNode::FormatContours(contours);
    EXPECT_EQ(text, "-0.500000,-0.500000,0.500000,-0.500000,0.000000,0.500000;0.100000,0.100000,0.200000,0.100000");
    FreehandHeld node(new FwdFreehandMaskGeneratorNode());
    FreehandSetText(*node, text);
    EXPECT_EQ(FreehandContours(node->GetGeneratorNode()).size(), 2u);
}

TEST(FreehandMaskNode, ALoadedTextIsReadWhenTheNodeIsAppliedAndTheTransformIsHidden)
{
    FreehandHeld node(new FwdFreehandMaskGeneratorNode());
    // A document sets the value without a change notice.
    node->FindProperty("Contours", "Contour")->FromText("0,0,1,0,0,1;0,0,-1,0,0,-1");
    // Activation has to read the stored text itself, since no notice announced it. The semicolon
    // splits it into two contours of three points.
    ASSERT_TRUE(node->Activate());
    EXPECT_EQ(node->GetGeneratorNode().GetContours().GetCount(), 2);

    FXBase::PropertyRequest contour(FXBase::PropertyRequest::REQUEST_VISIBLE, node->FindProperty("Contours", "Contour"));
    node->DescribeProperty(contour);
    EXPECT_TRUE(contour.m_visible);
    FXBase::Property* position = node->FindProperty("Transform", "Position X");
    ASSERT_NE(position, nullptr);
    FXBase::PropertyRequest hidden(FXBase::PropertyRequest::REQUEST_VISIBLE, position);
    // The return value says that the node answered the request; the answer itself is in m_visible,
    // so both are checked.
    EXPECT_TRUE(node->DescribeProperty(hidden));
    EXPECT_FALSE(hidden.m_visible);
}

} // namespace
