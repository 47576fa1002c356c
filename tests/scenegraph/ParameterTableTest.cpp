// A run-time parameter table: the envelopes it declares are named,
// defaulted and evaluated; the listing holds them in row order with the
// shared-block rows and without the base-class ones; the value an effect
// receives is shaped, then held to the row's range.
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Tessarine::Scenegraph;

namespace {

struct TableBase {
    Envelope m_inherited{"Inherited", 0.5f};
};
struct TableShared {
    Envelope m_shared{"Shared", 0.25f};
};
struct TableNode : TableBase, TableShared {
    Envelope m_first, m_second;
};

float TableDouble(float v) { return v * 2.0f; }

constexpr Parameter<TableNode> kTable[] = {
        {&TableNode::m_first, "First", "1.5"},
        Listed<TableNode>(&TableNode::m_shared),
        Parameter<TableNode>{&TableNode::m_second, "Second"}.Feeds("SECOND").Angle(),
        Inherited<TableNode>(&TableNode::m_inherited, "INHERITED"),
};

struct TableList {
    std::vector<Envelope*> m_items;
    void PushBack(Envelope* e) { m_items.push_back(e); }
};

} // namespace

TEST(ParameterTable, DeclaresItsOwnEnvelopesAndListsThemWithTheSharedOnesInRowOrder)
{
    TableNode node;
    DeclareParameters(node, kTable);
    EXPECT_STREQ(node.m_first.GetName(), "First");
    EXPECT_EQ(node.m_first.GetDefaultValue(), 1.5f);
    EXPECT_EQ(node.m_first.GetValue(), 1.5f);
    EXPECT_STREQ(node.m_second.GetName(), "Second");
    EXPECT_EQ(node.m_second.GetAngleFlag(), 1u);
    // Rows for envelopes declared elsewhere leave them as they were.
    EXPECT_STREQ(node.m_shared.GetName(), "Shared");
    EXPECT_STREQ(node.m_inherited.GetName(), "Inherited");
    TableList list;
    EXPECT_EQ(ListParameters(list, node, kTable), 3);
    EXPECT_EQ(list.m_items, (std::vector<Envelope*>{&node.m_first, &node.m_shared, &node.m_second}));
}

TEST(ParameterTable, TheEffectValueIsShapedThenHeldToTheRange)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    using P = Parameter<TableNode>;
    const P plain{}, unit = P{}.Range(0, 1), atLeast = P{}.AtLeast(0.25f), finite = P{}.Shaped(&FiniteOrZero),
                     doubled = P{}.Shaped(&TableDouble).Range(0, 1);
    struct Case {
        const P& p;
        float in, out;
    } cases[] = {
            {plain, -3.0f, -3.0f}, {plain, inf, inf},      {unit, -0.5f, 0.0f},   {unit, 1.5f, 1.0f},
            {unit, 0.25f, 0.25f},  {atLeast, 0.0f, 0.25f}, {atLeast, 9.0f, 9.0f}, {finite, inf, 0.0f},
            {finite, nan, 0.0f},   {finite, -2.0f, -2.0f}, {doubled, 0.3f, 0.6f}, {doubled, 0.75f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.EffectValue(c.in), c.out) << c.in;
    // A clamp leaves NaN as it is; only the finite shape replaces it.
    EXPECT_TRUE(std::isnan(unit.EffectValue(nan)));
}
