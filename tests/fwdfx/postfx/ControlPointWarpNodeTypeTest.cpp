// The control-point warp types and the twirl type in a document: created
// by their class GUIDs, the Bezier grid made from its eight point
// properties (edge points from the corners at the weights 0.33 / 0.67 and
// 0.66 / 0.34), the same point names in two groups kept apart, the four
// points of the four-point warp bound (and keyframed) as envelopes, and the
// checkbox answer.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/postfx/FwdControlPointWarpNodes.h"
#include "fwdfx/postfx/FwdTwirlWarpNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::GroupElement;
using TessTest::NumberPrp;

namespace {

// The strings have to equal the class GUIDs the types are registered under, since the documents
// below name a type by nothing else.
constexpr const char* kBezierWarpGuid = "8FEBC908-AE07-42B6-8467-CC0847D82CC6";
constexpr const char* kFourPointWarpGuid = "C2F94674-9EED-4B07-8992-BFBFB9A041CB";
constexpr const char* kTwirlWarpGuid = "DF7B9D48-5EC8-48FF-A78A-419A4B730BDC";

std::string ControlPointDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

class ControlPointWarpNodeTypes : public TessTest::NodeTypeDocumentTest {};

// This test stores no point at all, so the grid has to come from the default corner and centre
// points by way of the same edge calculation as in the next test.
TEST_F(ControlPointWarpNodeTypes, ANewBezierWarpLiesOnTheWeightedGrid)
{
    auto* node = LoadNode<FwdBezierImageWarpNode>(ControlPointDocument(kBezierWarpGuid));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Bezier Warp");
    const Fwd::BezierImageWarpNode& runtime = node->GetPostProcess();
    EXPECT_EQ(runtime.m_subdivisions, 64);
    EXPECT_FALSE(runtime.m_showControlPoints);
    // Rows and columns at 0, 0.33, 0.66 and 1 (edge points 0.33 x 1 and
    // 0.66 x 1 from the corners, the inner ones from their defaults).
    const float at[4] = {0.0f, 0.33f, 0.66f, 1.0f};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // The sixteen points lie row by row, so row j and column i give index 4 * j + i. Row
            // 1, column 2 is index 6 and has to be at x 0.66, y 0.33.
            EXPECT_FLOAT_EQ(runtime.m_controlPoints[size_t(4 * j + i)].x, at[i]) << j << ", " << i;
            EXPECT_FLOAT_EQ(runtime.m_controlPoints[size_t(4 * j + i)].y, at[j]) << j << ", " << i;
        }
    EXPECT_EQ(Ask(*node, FXBase::PropertyRequest::REQUEST_WIDGET_KIND, "Attributes", "Show Control Points").m_widgetKind,
              FXBase::PropertyRequest::WIDGET_CHECKBOX);
}

// "Point 0 X" is given in both groups with different values, 0.4 for the centre and 0.2 for the
// corner. A lookup by name alone would put the same number into both grid points.
TEST_F(ControlPointWarpNodeTypes, BezierPointsOfBothGroupsMakeTheGrid)
{
    auto* node = LoadNode<FwdBezierImageWarpNode>(ControlPointDocument(
            kBezierWarpGuid,
            GroupElement("Attributes", NumberPrp("Show Control Points", "1")) +
                    GroupElement("Centre Control Points", NumberPrp("Point 0 X", "0.4") + NumberPrp("Point 3 Y", "0.5")) +
                    GroupElement("Corner Control Points", NumberPrp("Point 0 X", "0.2") + NumberPrp("Point 3 X", "0.8") +
                                                                  NumberPrp("Point 1 Y", "0.1"))));
    ASSERT_NE(node, nullptr);
    const Fwd::BezierImageWarpNode& runtime = node->GetPostProcess();
    EXPECT_TRUE(runtime.m_showControlPoints);
    // Rows and columns run from 0 to 3, and nothing checks them. Row 2, column 1 reads index 9.
    // The point is returned by value.
    auto point = [&](int row, int column) { return runtime.m_controlPoints[size_t(4 * row + column)]; };
    EXPECT_FLOAT_EQ(point(1, 1).x, 0.4f) << "centre point 0";
    EXPECT_FLOAT_EQ(point(2, 2).y, 0.5f) << "centre point 3";
    // In either group, point n belongs to row n / 2 and column n % 2 of a two by two square. For
    // corners both are multiplied by 3, so corner 1 is (0, 3) and corner 3 is (3, 3). For centre
    // points 1 is added, so centre 3 is (2, 2).
    EXPECT_FLOAT_EQ(point(0, 0).x, 0.2f) << "corner point 0, a property of its own";
    EXPECT_FLOAT_EQ(point(3, 3).x, 0.8f);
    EXPECT_FLOAT_EQ(point(0, 3).y, 0.1f);
    // The corners are (0.2, 0), (1, 0.1), (0, 1) and (0.8, 1). An edge point takes the larger
    // weight from the nearer corner: (0, 1) is 0.33 * 1 + 0.67 * 0.2 = 0.464 in x and 0.33 * 0.1 =
    // 0.033 in y. The weights are 0.33 and 0.66, not exact thirds, and the float comparison is
    // tight enough to tell them apart.
    struct Edge {
        int row, column;
        float x, y;
    } edges[] = {
            {0, 1, 0.33f * 1.0f + 0.67f * 0.2f, 0.33f * 0.1f},
            {0, 2, 0.66f * 1.0f + 0.34f * 0.2f, 0.66f * 0.1f},
            {1, 0, 0.67f * 0.2f, 0.33f},
            {2, 0, 0.34f * 0.2f, 0.66f},
            {1, 3, 0.33f * 0.8f + 0.67f * 1.0f, 0.33f * 1.0f + 0.67f * 0.1f},
            {2, 3, 0.66f * 0.8f + 0.34f * 1.0f, 0.66f * 1.0f + 0.34f * 0.1f},
            {3, 1, 0.33f * 0.8f, 1.0f},
            {3, 2, 0.66f * 0.8f, 1.0f},
    };
    for (const Edge& e : edges) {
        EXPECT_FLOAT_EQ(point(e.row, e.column).x, e.x) << e.row << ", " << e.column;
        EXPECT_FLOAT_EQ(point(e.row, e.column).y, e.y) << e.row << ", " << e.column;
    }
    // The centre and corner "Point 0 X" are two properties.
    EXPECT_NE(node->FindProperty("Centre Control Points", "Point 0 X"),
              node->FindProperty("Corner Control Points", "Point 0 X"));
    // The two values of "Point 0 X" are looked for in the saved text, 0.4 for the centre and 0.2
    // for the corner.
    const std::string saved = Save(*node);
    EXPECT_NE(saved.find("0.4"), std::string::npos);
    EXPECT_NE(saved.find("0.2"), std::string::npos);
}

TEST_F(ControlPointWarpNodeTypes, FourPointWarpBindsItsPointsAsEnvelopes)
{
    auto* node = LoadNode<FwdFourPointImageWarpNode>(ControlPointDocument(kFourPointWarpGuid));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Four Point Warp");
    // The eight envelopes are x and y pairs, so point n has its x at 2 * n and its y at 2 * n + 1.
    // The defaults read as (0, 0), (1, 0), (0, 1) and (1, 1), the corners of the unit square.
    const float defaults[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_points[k], 0), defaults[k]) << k;

    Open();
    node = LoadNode<FwdFourPointImageWarpNode>(ControlPointDocument(
            kFourPointWarpGuid, GroupElement("Attributes", NumberPrp("Show Control Points", "1")) +
                                        GroupElement("Control Points", TessTest::KeyedPrp("Point 3 X", 1.0f, 0.5f) +
                                                                               NumberPrp("Point 1 Y", "0.25"))));
    ASSERT_NE(node, nullptr);
    Fwd::FourPointImageWarpNode& runtime = node->GetPostProcess();
    EXPECT_TRUE(runtime.m_showControlPoints);
    // "Point 1 Y" is index 2 * 1 + 1 = 3.
    EXPECT_FLOAT_EQ(At(runtime.m_points[3], 0), 0.25f);
    // "Point 3 X" is index 2 * 3 = 6. Only the fall between time 0 and time 1 is checked, so the
    // test does not depend on how the curve runs between its keys.
    EXPECT_LT(At(runtime.m_points[6], 1.0f), At(runtime.m_points[6], 0.0f)) << "keyframes animate the warp";
}

// The first load gives no values and the second gives both, so the defaults 1 and 0 and the stored
// numbers are told apart.
TEST_F(ControlPointWarpNodeTypes, TwirlPropertiesDriveTheirEnvelopes)
{
    auto* node = LoadNode<FwdTwirlWarpNode>(ControlPointDocument(kTwirlWarpGuid));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Twirl Image Warp");
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_radialScale, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_angleOffset, 0), 0.0f);
    EXPECT_NE(node->FindProperty("Attributes", "Shader"), nullptr);
    EXPECT_NE(node->FindProperty("Attributes", "Blend Mode (Alpha)"), nullptr);

    Open();
    node = LoadNode<FwdTwirlWarpNode>(ControlPointDocument(
            kTwirlWarpGuid, GroupElement("Attributes", NumberPrp("Radial Scale", "2.5") + NumberPrp("Angle Offset", "-0.5"))));
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_radialScale, 0), 2.5f);
    // The negative offset has to arrive with its sign, so the property must not be limited to zero
    // and above.
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_angleOffset, 0), -0.5f);
}

} // namespace
