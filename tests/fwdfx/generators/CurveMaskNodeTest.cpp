// "Curve Mask": "Num Points" keeps four properties a point in "Contours"
// (lowering it removes the last ones, a count beyond reason is capped with
// a record), and applying the node binds the run-time points to them in
// order, with the animated mark set by keyframes.
#include "fwd/generators/CurveMaskGeneratorNode.h"
#include "fwdfx/generators/FwdCurveMaskGeneratorNode.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

struct CurveRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using CurveHeld = std::unique_ptr<FwdCurveMaskGeneratorNode, CurveRelease>;

void CurveSetNumber(FwdCurveMaskGeneratorNode& node, const char* group, const std::string& name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

int32_t CurveContourCount(FwdCurveMaskGeneratorNode& node)
{
    FXBase::PropertyGroup* group = node.FindGroup("Contours");
    return group ? group->GetNumProperties() : 0;
}

TEST(CurveMaskNode, NumPointsKeepsFourPropertiesAPointAndApplyingBindsThem)
{
    CurveHeld node(new FwdCurveMaskGeneratorNode());
    EXPECT_STREQ(node->GetTypeName(), "Curve Mask");
    CurveSetNumber(*node, "Attributes", "Num Points", 5);
    ASSERT_EQ(CurveContourCount(*node), 20);
    FXBase::PropertyGroup* group = node->FindGroup("Contours");
    EXPECT_EQ(group->GetProperty(0)->GetName(), "Point 0 X");
    EXPECT_EQ(group->GetProperty(7)->GetName(), "Point 1 Ty");
    EXPECT_EQ(group->GetProperty(19)->GetName(), "Point 4 Ty");
    CurveSetNumber(*node, "Attributes", "Num Points", 3);
    ASSERT_EQ(CurveContourCount(*node), 12);
    EXPECT_EQ(group->GetProperty(11)->GetName(), "Point 2 Ty");

    CurveSetNumber(*node, "Contours", "Point 1 X", 0.25f);
    CurveSetNumber(*node, "Contours", "Point 2 Ty", -0.5f);
    ASSERT_TRUE(node->Activate());
    Fwd::CurveMaskGeneratorNode& curve = node->GetGeneratorNode();
    ASSERT_EQ(curve.GetNumPoints(), 3u);
    EXPECT_STREQ(curve.GetPoint(1)->m_x.GetName(), "Point 1 X");
    EXPECT_FLOAT_EQ(curve.GetPoint(1)->m_x.GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(curve.GetPoint(2)->m_ty.GetValue(), -0.5f);
    EXPECT_FALSE(curve.m_animated);
    EXPECT_TRUE(curve.IsDirty());

    // A count far beyond reason is capped, with a record.
    TessTest::LogCapture log(true);
    CurveSetNumber(*node, "Attributes", "Num Points", 1e9f);
    EXPECT_EQ(CurveContourCount(*node), 4 * FwdCurveMaskGeneratorNode::kMaxPoints);
    EXPECT_TRUE(log.Contains("points asked for")) << log.Output();
    CurveSetNumber(*node, "Attributes", "Num Points", -3);
    EXPECT_EQ(CurveContourCount(*node), 0);
}

} // namespace
