/*
 * Checks how a modifier changes an envelope's value: the four operations with their blend amount,
 * the conditions under which it leaves the value alone, its defaults, and modifiers chained
 * through envelopes. A driver first evaluates a modifier at a time and then applies it to an
 * incoming value, in that order, because the apply step uses what the evaluation left in the
 * modifier. The render counter tells whether a modifier was applied, even where the value did not
 * change.
 */
#include "ModifierTestSupport.h"

using namespace SgTest;

namespace {

struct Combination {
    int32_t operation;
    float blend;
    float expected; // incoming 4, modifier value 10
};

} // namespace

TEST(ModifierBaseTest, OperationsBlendByBlendAmount)
{
    // The result is the incoming value plus the blend amount times the change that the full
    // operation would make. Multiply at 0.5 gives 4 + 0.5 * (40 - 4) = 22, and replace at 2 gives
    // 4 + 2 * (10 - 4) = 16.
    const Combination cases[] = {
        {kModifierAdd, 1.0f, 14.0f},      {kModifierAdd, 0.5f, 9.0f},       {kModifierAdd, 0.0f, 4.0f},
        {kModifierSubtract, 1.0f, -6.0f}, {kModifierSubtract, 0.0f, 4.0f},  {kModifierMultiply, 1.0f, 40.0f},
        {kModifierMultiply, 0.5f, 22.0f}, {kModifierMultiply, 0.0f, 4.0f},  {kModifierReplace, 1.0f, 10.0f},
        {kModifierReplace, 0.25f, 5.5f},  {kModifierReplace, 0.0f, 4.0f},
        {kModifierReplace, 2.0f, 16.0f}, // not clamped: extrapolates
    };
    for (const Combination& c : cases) {
        ValueModifier modifier;
        Always(modifier);
        modifier.m_operation = c.operation;
        modifier.m_blendAmount.SetDefault(c.blend);
        modifier.m_amount.SetDefault(10.0f);
        ModifierDriver driver;
        driver.EvaluateAt(modifier, 1.0f);
        EXPECT_FLOAT_EQ(driver.Apply(modifier, 4.0f), c.expected) << "operation " << c.operation << " blend " << c.blend;
        // This also holds for blend 0: the value stays at 4, but the modifier counts as applied.
        EXPECT_EQ(modifier.m_rendered, 1u);
    }
}

TEST(ModifierBaseTest, GatesLeaveTheValueUntouched)
{
    ValueModifier modifier;
    modifier.m_startTime = 100;
    modifier.m_endTime = 300; // two seconds long
    modifier.m_amount.SetDefault(10.0f);
    ModifierDriver driver;

    const struct {
        float time;
        float expected;
    } times[] = {{0.5f, 4.0f}, {1.0f, 14.0f}, {2.99f, 14.0f}, {3.0f, 4.0f} /* local time == length */};
    // Local time is the time minus the start of 1 s. The start is included and the end is not: 1.0
    // gives local time 0 and applies, while 3.0 gives 2, the full length, and does not.
    for (const auto& c : times) {
        driver.EvaluateAt(modifier, c.time);
        EXPECT_FLOAT_EQ(driver.Apply(modifier, 4.0f), c.expected) << "time " << c.time;
    }

    // The loop ended outside the range, so the modifier is evaluated inside it again. Otherwise
    // the time alone would block it and the two flags would not be tested.
    driver.EvaluateAt(modifier, 2.0f);
    modifier.m_enabled = 0;
    EXPECT_FLOAT_EQ(driver.Apply(modifier, 4.0f), 4.0f);
    modifier.m_enabled = 1;
    modifier.m_active = 0;
    EXPECT_FLOAT_EQ(driver.Apply(modifier, 4.0f), 4.0f);
    modifier.m_active = 1;

    // No envelope: the value is computed, nothing is written.
    modifier.m_rendered = 0;
    modifier.ApplyToEnvelope(&driver.context, nullptr, nullptr, 0.0f, false);
    EXPECT_FLOAT_EQ(modifier.m_value, 10.0f);
    EXPECT_EQ(modifier.m_rendered, 0u);

    // An unknown operation keeps the value but counts as applied.
    modifier.m_operation = 9;
    EXPECT_FLOAT_EQ(driver.Apply(modifier, 4.0f), 4.0f);
    EXPECT_EQ(modifier.m_rendered, 1u);
}

TEST(ModifierBaseTest, IdentityAndEnvelopes)
{
    BaseModifierNode modifier;
    EXPECT_EQ(modifier.GetTypeId(), 13u);
    EXPECT_TRUE(modifier.IsKindOf(13));
    EnvelopeList envelopes;
    EXPECT_EQ(modifier.GetEnvelopes(envelopes), 1);
    EXPECT_STREQ(envelopes[0]->GetName(), "Blend Amount");
    // With a blend amount of 1 and the add operation, a modifier left at its defaults adds its
    // full value.
    EXPECT_FLOAT_EQ(envelopes[0]->GetDefaultValue(), 1.0f);
    EXPECT_EQ(modifier.m_operation, kModifierAdd);
}

// A modifier linked into another modifier's envelope acts on that envelope
// first, so modifiers chain; each reads its keys at its own local time.
TEST(ModifierBaseTest, ModifiersChainThroughTheirOwnEnvelopes)
{
    ValueModifier outer, inner;
    Always(outer);
    Always(inner, 100); // starts at 1 s
    // The outer amount equals the time in seconds. The inner one rises by 10 a second from its own
    // start at 1 s, so at 6 s its local time is 5 and its value 50, which makes the product 6 * 50
    // = 300.
    outer.m_amount.SetTrack(LinearTrack({{0, 0}, {10, 10}}), 0);
    inner.m_amount.SetTrack(LinearTrack({{0, 0}, {10, 100}}), 0);
    inner.m_operation = kModifierMultiply;
    outer.m_amount.LinkNode(&inner);

    ModifierDriver driver;
    const struct {
        float time;
        float expected;
    } cases[] = {{0.5f, 0.5f} /* inner not started */, {2.0f, 2.0f * 10.0f}, {6.0f, 6.0f * 50.0f}};
    for (const auto& c : cases) {
        // The inner modifier is evaluated first, because evaluating the outer one applies the
        // inner to the outer's amount and needs its value for this time.
        driver.EvaluateAt(inner, c.time);
        driver.EvaluateAt(outer, c.time);
        EXPECT_NEAR(driver.Apply(outer), c.expected, 1e-3f) << "time " << c.time;
        EXPECT_NEAR(outer.m_amount.GetValue(), c.expected, 1e-3f);
    }
    // The previous value is the one from the evaluation before the last, at 2 s, with the inner
    // modifier's effect included.
    EXPECT_NEAR(outer.m_previousValue, 2.0f * 10.0f, 1e-3f);
}
