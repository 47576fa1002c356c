/*
 * Checks that the text nodes turn their property text into run-time settings. The tests set a
 * property through the document node and read the matching field of its run-time node, or ask for
 * the choices a list offers. The counter's time parser is called directly, as its edge cases are
 * easier to see in hundredths of a second.
 */
#include "BuiltInNodeSupport.h"
#include "fxbase/effect/RSSFeedNode.h"
#include "fxbase/effect/RSSTextSelectorNode.h"
#include "fxbase/effect/TimeCounterStringNode.h"
#include "fxbase/effect/TimecodeStringNode.h"
#include "fxbase/effect/ValueStringNode.h"

using namespace BuiltInTest;

TEST(DocTextNodeTest, InitialTimeOfTheCounter)
{
    struct Case {
        const char* text;
        bool parsed;
        int64_t hundredths;
    };
    // Hours, minutes and seconds become hundredths: 01:30:00 is 5400 s, or 540000. A leading minus
    // applies to the whole time, even before 00. Seconds wrap at 60 without a carry, so 75 counts
    // as 15. A minus on a later part is dropped, so -1:00:-65 is -(3600 + 5) s. A fourth part is
    // ignored, parts that are not numbers count as 0, and hours stop at 999999999. Text without a
    // colon is refused.
    const Case cases[] = {
        {"01:30:00", true, 540000},  {"-00:01:30", true, -9000}, {"00:00:75", true, 1500},
        {"1:2:3:4", true, 372300},   {"90", false, 0},           {"", false, 0},
        {"00:-5", true, 30000},      {"x:y:z", true, 0},         {"-1:00:-65", true, -360500},
        {"99999999999999999999:0", true, 999999999LL * 360000},
    };
    for (const Case& c : cases) {
        // Starts at -1 because a refused text must also write the result, as 0.
        int64_t hundredths = -1;
        EXPECT_EQ(TimeCounterStringNode::ParseInitialTime(c.text, hundredths), c.parsed) << c.text;
        EXPECT_EQ(hundredths, c.hundredths) << c.text;
    }
}

TEST(DocTextNodeTest, CounterPushesItsSettings)
{
    Held<TimeCounterStringNode> counter;
    Set(*counter, "Initial Time (Hours Minutes Seconds)", "01:30:00");
    Set(*counter, "Display Mode", "6");
    Set(*counter, "Separator", ".");
    Set(*counter, "Clamp To Zero", "1");
    Set(*counter, "Sub-Second Frame Rate", "30");
    const auto& runtime = counter->GetRuntime();
    EXPECT_DOUBLE_EQ(runtime.m_baseTime, 5400.0);
    EXPECT_EQ(runtime.m_displayMode, 6);
    EXPECT_EQ(runtime.m_separator, ".");
    EXPECT_EQ(runtime.m_clampToZero, 1);
    EXPECT_EQ(runtime.m_subSecondFrameRate, 30);
    // The refused text sets the base time back to 0; the earlier 5400 s is not kept.
    Set(*counter, "Initial Time (Hours Minutes Seconds)", "90");
    EXPECT_DOUBLE_EQ(counter->GetRuntime().m_baseTime, 0.0);

    const PropertyRequest list = Ask(*counter, PropertyRequest::REQUEST_LIST_ENTRIES, "Display Mode");
    ASSERT_EQ(list.m_listEntries.size(), 8u);
    // Index 6 is the mode set above. The leading space is part of the displayed text.
    EXPECT_EQ(list.m_listEntries[6].m_displayText, " Minutes : Seconds : Frames");
    EXPECT_TRUE(list.m_listEntries[6].m_text.empty());
}

TEST(DocTextNodeTest, ValueTextPushesItsSettings)
{
    Held<ValueStringNode> value;
    EXPECT_EQ(value->GetNodeShape(), 5);
    Set(*value, "Num Decimal Places", "2");
    Set(*value, "Decimal Point", ",");
    Set(*value, "Digit Separator", "'");
    Set(*value, "Value", "1234.5");
    const auto& runtime = value->GetRuntime();
    EXPECT_EQ(runtime.m_decimalPlaces, 2);
    EXPECT_EQ(runtime.m_decimalPoint, ",");
    EXPECT_EQ(runtime.m_digitSeparator, "'");
    // The value can be animated, so it arrives as the default of an envelope, while the other
    // settings are plain fields.
    EXPECT_FLOAT_EQ(runtime.m_value.GetDefaultValue(), 1234.5f);
}

TEST(DocTextNodeTest, FeedAddressReachesTheRunTimeNodeOnlyWhenItChanges)
{
    Held<RSSFeedNode> feed;
    Set(*feed, "URL", "http://127.0.0.1:9/feed.xml");
    EXPECT_EQ(feed->GetRuntime().GetFeedUrl(), "http://127.0.0.1:9/feed.xml");
    EXPECT_TRUE(feed->GetRuntime().m_refreshRequested);
    // Cleared by hand, so that setting the same address again would show if it asked for another
    // refresh.
    feed->GetRuntime().m_refreshRequested = false;
    Set(*feed, "URL", "http://127.0.0.1:9/feed.xml");
    EXPECT_FALSE(feed->GetRuntime().m_refreshRequested);
    Set(*feed, "Display Mode", "4");
    Set(*feed, "Choose Entry Mode", "3");
    Set(*feed, "Time Mode", "0");
    EXPECT_EQ(feed->GetRuntime().m_textField, 4);
    EXPECT_EQ(feed->GetRuntime().m_selectionMode, 3);
    EXPECT_EQ(feed->GetRuntime().m_timeMode, 0);
    EXPECT_EQ(ListTexts(Ask(*feed, PropertyRequest::REQUEST_LIST_ENTRIES, "Choose Entry Mode")),
              (std::vector<std::string>{"Sequential", "Random", "Coming Next In Time", "Random - Bias to Most Recent"}));
    EXPECT_EQ(Ask(*feed, PropertyRequest::REQUEST_LIST_ENTRIES, "Display Mode").m_listEntries.size(), 6u);
}

TEST(DocTextNodeTest, SelectedIndexIsEnabledOnlyInItsEntryMode)
{
    Held<RSSTextSelectorNode> selector;
    // The loop ends with mode 7 set, and the run-time check after it relies on that.
    for (int mode = 0; mode < 8; ++mode) {
        Set(*selector, "Choose Entry Mode", std::to_string(mode));
        EXPECT_EQ(Ask(*selector, PropertyRequest::REQUEST_ENABLED, "Select Item Index").m_enabled, mode == 7) << mode;
    }
    EXPECT_EQ(selector->GetRuntime().m_selectionMode, 7);
    const PropertyRequest display = Ask(*selector, PropertyRequest::REQUEST_LIST_ENTRIES, "Display Mode");
    ASSERT_EQ(display.m_listEntries.size(), 11u);
    EXPECT_EQ(display.m_listEntries[10].m_displayText, "Caption");
    EXPECT_EQ(Ask(*selector, PropertyRequest::REQUEST_LIST_ENTRIES, "Choose Entry Mode").m_listEntries.size(), 8u);
}

TEST(DocTextNodeTest, TimecodeHasNoProperties)
{
    Held<TimecodeStringNode> timecode;
    EXPECT_TRUE(PropertyNames(*timecode).empty());
    // Activation has to succeed even though there is no property to push.
    EXPECT_TRUE(timecode->Activate());
}
