// "Point Based GI": what activation and later changes push into the
// run-time node, and the micro-buffer edge a "Tile Size" gives.
#include "fwd/raytrace/PointBasedGINode.h"
#include "fwdfx/raytrace/FwdPointBasedGINode.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

struct PointBasedGITypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

void PointBasedGITypeSet(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

TEST(PointBasedGINodeType, PropertiesReachTheRuntimeNode)
{
    std::unique_ptr<FwdPointBasedGINode, PointBasedGITypeRelease> type(new FwdPointBasedGINode());
    EXPECT_STREQ(type->GetTypeName(), "Point Based GI");
    type->Activate();
    Fwd::PointBasedGINode& node = type->GetPointBasedGINode();
    EXPECT_EQ(node.m_tileSize, 32);
    EXPECT_FALSE(node.m_showDebug);
    PointBasedGITypeSet(*type, "Tile Size", 16);
    PointBasedGITypeSet(*type, "Show Debug", 1);
    PointBasedGITypeSet(*type, "Max Sample Distance", 2.5f);
    EXPECT_EQ(node.m_tileSize, 16);
    EXPECT_TRUE(node.m_showDebug);
    node.m_maxSampleDistance.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(node.m_maxSampleDistance.GetValue(), 2.5f);
    EXPECT_EQ(node.GetPointCache(), nullptr); // no "Point Cache" link
}

TEST(PointBasedGINodeType, TileSizesGiveEdgesFromEightToSixtyFour)
{
    const struct {
        int32_t tileSize;
        uint32_t edge;
    } cases[] = {{4, 8}, {8, 8}, {32, 32}, {64, 64}, {100, 64}, {-3, 8}};
    for (const auto& c : cases) EXPECT_EQ(Fwd::PointBasedGINode::MicroBufferEdge(c.tileSize), c.edge) << c.tileSize;
    // A 1920 x 1080 layer makes at most 32,400 tile samples and 518,400 on
    // crease pixels; at 16,384 a pass, eight passes take 131,072 of them.
    EXPECT_EQ(Fwd::PointBasedGINode::SampleBound(1920, 1080), 32400u + 518400u);
    EXPECT_EQ(Fwd::PointBasedGINode::SampleBound(64, 36), 40u + 576u);
}

} // namespace
