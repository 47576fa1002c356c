/*
 * Checks what a node does before a derived class adds anything, and then the memory pools that
 * living nodes share. The pools are static state: the first node creates them, each further node
 * adds a reference, and the last one to go clears the pointers. The pool test counts exact
 * references, so it needs a start with no node alive; a node kept beyond its own test would upset
 * it.
 */
#include "core/system/BaseNode.h"
#include "core/system/MemoryPoolAllocator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine::Core;

namespace {

// A node class with a prime of its own, the way derived nodes build ids.
class PrimeNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 3;
    // Going through the parent's method makes the id a product down the class line, here 1 x 3 =
    // 3.
    uint32_t GetTypeId() const override { return BaseNode::GetTypeId() * kPrime; }
};

} // namespace

TEST(BaseNodeTest, Defaults)
{
    BaseNode node;
    EXPECT_EQ(node.GetTypeId(), 1u);
    // The base id 1 is not accepted as a kind, even by a node whose own id is 1.
    EXPECT_FALSE(node.IsKindOf(1));
    EXPECT_EQ(node.FindEnvelope("x"), nullptr);
    EXPECT_EQ(node.FindNodeInput("x"), nullptr);
    EXPECT_EQ(node.m_active, 1u);
    EXPECT_EQ(node.m_startTime, 0);
    EXPECT_EQ(node.m_worldMatrix.m[3][3], 1.0f);
    EXPECT_EQ(node.m_previousWorldMatrix.m[0][1], 0.0f);
    int32_t x = -1, y = -1;
    node.GetGraphPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    PrimeNode derived;
    EXPECT_EQ(derived.GetTypeId(), 3u);
}

TEST(BaseNodeTest, CreateCloneFallsThrough)
{
    TessTest::LogCapture log(true);
    PrimeNode node;
    EXPECT_EQ(node.CreateClone(), nullptr);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].file, "System\\BaseNode");
    EXPECT_EQ(log.Records()[0].condition, "false");
    EXPECT_EQ(log.Records()[0].message, "Error: should never fall through to Core::BaseNode::CreateClone()");
}

TEST(BaseNodeTest, TimeInRange)
{
    BaseNode node;
    // Time counts in hundreds of the range's units: 0.99 is 99 and lies inside 0 to 100, while 1.0
    // is 100 and the end is excluded.
    node.m_endTime = 100;
    const struct {
        float time;
        bool inRange;
    } cases[] = {{0.0f, true}, {0.99f, true}, {0.9999999f, true}, {1.0f, false}, {-0.01f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(node.IsTimeInRange(c.time), c.inRange) << c.time;

    // Time is relative to the start: the span is 200, so 1.99 (199) is inside and 2.0 (200) is
    // not.
    node.m_startTime = 100;
    node.m_endTime = 300;
    EXPECT_TRUE(node.IsTimeInRange(1.99f));
    EXPECT_FALSE(node.IsTimeInRange(2.0f));
    node.m_endTime = 100;
    EXPECT_FALSE(node.IsTimeInRange(0.0f));
    node.m_startTime = INT32_MIN; // no overflow in the span
    // The span is 2^32 - 1, which a 32-bit subtraction would wrap to -1, leaving no time in range.
    node.m_endTime = INT32_MAX;
    EXPECT_TRUE(node.IsTimeInRange(1e6f));
}

TEST(BaseNodeTest, SharedPoolsLiveWithTheNodes)
{
    ASSERT_EQ(BaseNode::GetPool1(), nullptr);
    auto a = std::make_unique<BaseNode>();
    MemoryPoolAllocator* pool1 = BaseNode::GetPool1();
    ASSERT_NE(pool1, nullptr);
    ASSERT_NE(BaseNode::GetPool2(), nullptr);
    ASSERT_NE(BaseNode::GetPool3(), nullptr);
    EXPECT_EQ(pool1->GetRefCount(), 1);
    auto b = std::make_unique<PrimeNode>();
    // A derived node shares the same pools and only raises their count.
    EXPECT_EQ(BaseNode::GetPool1(), pool1);
    EXPECT_EQ(pool1->GetRefCount(), 2);
    EXPECT_EQ(BaseNode::GetPool3()->GetRefCount(), 2);

    BaseNode::SelectNodePool();
    EXPECT_EQ(BaseNode::GetNodePool(), pool1);
    void* slot = BaseNode::GetNodePool()->Alloc();
    EXPECT_NE(slot, nullptr);
    BaseNode::GetNodePool()->Free(slot);

    a.reset();
    EXPECT_EQ(pool1->GetRefCount(), 1);
    b.reset();
    EXPECT_EQ(BaseNode::GetPool1(), nullptr);
    EXPECT_EQ(BaseNode::GetPool2(), nullptr);
    EXPECT_EQ(BaseNode::GetPool3(), nullptr);
    EXPECT_EQ(BaseNode::GetNodePool(), nullptr); // never left pointing at a freed pool

    BaseNode third;
    EXPECT_NE(BaseNode::GetPool1(), nullptr);
    EXPECT_EQ(BaseNode::GetPool1()->GetRefCount(), 1);
    BaseNode::SelectNodePool();
    BaseNode::ClearNodePool();
    EXPECT_EQ(BaseNode::GetNodePool(), nullptr);
}
