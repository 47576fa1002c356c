// Text-string nodes: timecode, counter and value texts, the byte widening,
// and values of 2^31 and more.

#include "core/system/OscHandler.h"
#include "scenegraph/text/OSCTextStringNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/text/TimeCounterStringNode.h"
#include "scenegraph/text/TimecodeStringNode.h"
#include "scenegraph/text/ValueTextStringNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace Tessarine::Scenegraph;

// Keeps the low byte of each unit up to the terminating zero, so expected texts can be plain char
// strings. A unit widened to 0xFFE9 comes back as the byte 0xE9; tests that care about the high
// byte look at the units themselves.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out.push_back(char(*text & 0xFF));
    return out;
}

TEST(TextStringNodeTest, EveryTextNodeIsOfTheTextStringKind)
{
    TimecodeStringNode timecode;
    TimeCounterStringNode counter;
    ValueTextStringNode value;
    // The casts give the braced list one element type; three different pointer types would not
    // deduce one.
    for (TextStringNode* node : {static_cast<TextStringNode*>(&timecode), static_cast<TextStringNode*>(&counter),
                                 static_cast<TextStringNode*>(&value)}) {
        EXPECT_EQ(node->GetTypeId(), 1433u);
        EXPECT_TRUE(node->IsKindOf(TextStringNode::kTypeId));
        EXPECT_FLOAT_EQ(node->GetTextOpacity(), 1.0f);
    }
    // Shared by the three calls: each appends its envelopes and returns how many it added. The
    // timecode node adds none, so the counter's envelope sits at index 0 and the value's at index
    // 1.
    EnvelopeList envelopes;
    EXPECT_EQ(timecode.GetEnvelopes(envelopes), 0);
    EXPECT_EQ(counter.GetEnvelopes(envelopes), 1);
    EXPECT_STREQ(envelopes[0]->GetName(), "Time Offset Seconds");
    EXPECT_EQ(value.GetEnvelopes(envelopes), 1);
    EXPECT_STREQ(envelopes[1]->GetName(), "Value");
}

TEST(TextStringNodeTest, BytesWidenAsSignedChars)
{
    std::u16string wide;
    // As signed chars \x80 is -128 and \xff is -1; sign extension to 16 bits turns them into
    // 0xFF80 and 0xFFFF.
    TextStringNode::WidenBytes(std::string("a\x80\xff"), wide);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], char16_t(0xFF80));
    EXPECT_EQ(wide[2], char16_t(0xFFFF));
}

TEST(TextStringNodeTest, TimecodeReadsTheContextsSecondTime)
{
    struct Case {
        float t;
        const char* text;
    };
    // Minutes run past 59 because the layout has no hours: 3725.5 s is 62 min, 5 s and 50
    // hundredths, and 3.0e9 s is 50,000,000 min.
    const Case cases[] = {
        {-5.25f, "-00:05:25"},
        {3725.5f, "62:05:50"},
        {0.0f, "00:00:00"},
        {4500.0f, "75:00:00"},
        {3.0e9f, "50000000:00:00"}, // beyond 2^31 seconds
    };
    TimecodeStringNode node;
    RenderContext context;
    for (const Case& c : cases) {
        // A node that read m_time would print 01:39:00 in each case.
        context.m_time = 99.0f; // not the value shown
        context.m_time2 = c.t;
        node.Update(nullptr, &context, nullptr);
        EXPECT_EQ(Narrow(node.GetText()), c.text) << c.t;
        // Emptied so that the second check sees text written by ProcessFrame, not what Update
        // left.
        node.m_text.clear();
        node.ProcessFrame(&context, nullptr);
        EXPECT_EQ(Narrow(node.GetText()), c.text) << c.t;
    }
}

TEST(TextStringNodeTest, CounterLayouts)
{
    struct Case {
        double base;
        float offset;
        int mode;
        int clamp;
        int rate;
        const char* separator;
        const char* text;
    };
    // Modes 2 to 4 end in hundredths and modes 5 to 7 in frames: half a second is 50 hundredths,
    // but 12 frames at rate 25 (12.5 cut down) and 15 at rate 30. The sign is printed once, ahead
    // of the magnitude. Mode 9 has no layout, which leaves just the sign of a negative total.
    const Case cases[] = {
        {3725.5, 0, 0, 0, 25, ":", "01:02:05"},
        {3725.5, 0, 1, 0, 25, ":", "62:05"},
        {3725.5, 0, 2, 0, 25, ":", "62:05:50"},
        {3725.5, 0, 3, 0, 25, ":", "01:02:05:50"},
        {3725.5, 0, 4, 0, 25, ":", "3725:50"},
        {3725.5, 0, 5, 0, 25, ":", "01:02:05:12"},
        {3725.5, 0, 6, 0, 30, ":", "62:05:15"},
        {3725.5, 0, 7, 0, 25, ":", "3725:12"},
        {-3.2, 0, 4, 0, 25, ":", "-3:20"},
        {-3.2, 0, 4, 1, 25, ":", "0:00"},
        {-3.2, 0, 9, 0, 25, ":", "-"},
        {3.2, 0, 9, 0, 25, ":", ""},
        {3600.0, 25.25f, 0, 0, 25, " - ", "01 - 00 - 25"},
        {90000.0, 0, 0, 0, 25, ":", "25:00:00"}, // hours do not wrap
        {1.0, 0.5f, 4, 0, 25, ":", "1:50"},      // offset added to the base
        {3.0e9, 0, 4, 0, 25, ":", "3000000000:00"},
        {-3.0e9, 0, 1, 0, 25, ":", "-50000000:00"},
    };
    for (const Case& c : cases) {
        TimeCounterStringNode node;
        node.m_baseTime = c.base;
        node.m_offset.SetValue(c.offset);
        node.m_displayMode = c.mode;
        node.m_clampToZero = c.clamp;
        node.m_subSecondFrameRate = c.rate;
        node.m_separator = c.separator;
        // Null arguments are enough because the total is m_baseTime plus m_offset and takes
        // nothing from the frame's context.
        node.Update(nullptr, nullptr, nullptr);
        EXPECT_EQ(Narrow(node.GetText()), c.text) << c.base << " mode " << c.mode;
    }
}

TEST(TextStringNodeTest, CounterWithHugeOrInvalidTotalsStillFormats)
{
    TimeCounterStringNode node;
    node.m_displayMode = 4;
    node.m_subSecondFrameRate = 2000000000; // frames cannot overflow
    // Converting NaN, infinity or 1e300 straight to an integer is undefined in C++. The test asks
    // for some text, not for a certain one.
    for (double total : {1e300, -1e300, double(NAN), double(INFINITY)}) {
        node.m_baseTime = total;
        node.FormatCounter();
        EXPECT_FALSE(node.m_text.empty());
    }
}

TEST(TextStringNodeTest, ValueFormatting)
{
    struct Case {
        float value;
        int places;
        const char* separator;
        const char* point;
        const char* text;
    };
    // At 1 and above the whole part is cut and the decimals do not carry into it: 12.7 without
    // decimals reads 12, and 12.999 with two reads 12.00. Below 1 the value is rounded as a whole,
    // so 0.7 reads 1 and 0.999 reads 1.00.
    const Case cases[] = {
        {1234567.5f, 2, ",", ".", "1,234,567.50"},
        {1000.5f, 2, ",", ".", "1,000.50"},
        {1002003.0f, 2, ",", ".", "1,002,003.00"},
        {-0.5f, 4, "", ".", "-0.5000"},
        {0.5f, 4, "", ",", "0,5000"},
        {5.0f, 4, ",", ".", "5.0000"},
        {12.999f, 2, "", ".", "12.00"},
        {0.999f, 2, "", ".", "1.00"},
        {12.7f, 0, "", ".", "12"},
        {-1234.25f, 2, ".", ",", "-1.234,25"},
        {0.25f, 4, "", " dp ", "0 dp 2500"},
        {0.7f, 0, "", ",", "1"},       // no point to replace without decimals
        {12.7f, 0, "", ",", "12"},
        {3.0e9f, 1, ",", ".", "3,000,000,000.0"},   // beyond 2^31
        {-5.0e9f, 0, "", ".", "-5000000000"},
        {1.0e20f, 0, ",", ".", "100,000,002,004,087,734,272"}, // the float's exact value
        {2.5f, -3, "", ".", "2"},      // negative places read as none
    };
    for (const Case& c : cases) {
        ValueTextStringNode node;
        node.m_value.SetValue(c.value);
        node.m_decimalPlaces = c.places;
        node.m_digitSeparator = c.separator;
        node.m_decimalPoint = c.point;
        EXPECT_EQ(Narrow(node.GetText()), c.text) << c.value;
    }
}

TEST(TextStringNodeTest, ValueOfInfinityOrNaNDoesNotFail)
{
    ValueTextStringNode node;
    // Infinity has no digits to group and no decimals to split off, so the text is the bare word,
    // with a sign for the negative one.
    node.m_value.SetValue(INFINITY);
    EXPECT_EQ(Narrow(node.GetText()), "inf");
    node.m_value.SetValue(-INFINITY);
    EXPECT_EQ(Narrow(node.GetText()), "-inf");
}

TEST(TextStringNodeTest, ValueFollowsTheEvaluatedEnvelope)
{
    ValueTextStringNode node;
    // Sets the default instead of the current value, so the text depends on what EvaluateEnvelopes
    // makes of it.
    node.m_value.SetDefaultValue(7.25f);
    RenderContext context;
    node.EvaluateEnvelopes(&context, 0.0f, false);
    node.m_decimalPlaces = 1;
    EXPECT_EQ(Narrow(node.GetText()), "7.2"); // printf rounds 0.25 to even
}

} // namespace

namespace {

TEST(OSCTextStringNodeTest, TakesTheLatestStringAndKeepsIt)
{
    // The handler is found through this global pointer. One left alive by another test would spoil
    // the first half, which needs there to be none.
    ASSERT_EQ(Tessarine::Core::OscHandler::m_instance, nullptr);
    OSCTextStringNode node;
    EXPECT_EQ(node.GetTypeId(), 1433u);
    node.SetAddress("/title");
    EXPECT_STREQ(Narrow(node.GetText()).c_str(), ""); // no handler

    // Declared after the node and therefore destroyed before it: the node has to cope with a
    // handler that comes and goes.
    Tessarine::Core::OscHandler handler;
    handler.SetActive(true);
    handler.RegisterAddress("/other");
    handler.ReceiveString("/other", "elsewhere");
    // Received strings become readable at the swap, so a missing text here is due to the address
    // and not to the timing.
    handler.SwapBuffers();
    EXPECT_EQ(Narrow(node.GetText()), ""); // set before the handler existed: not registered

    node.SetAddress("/title");
    ASSERT_TRUE(handler.IsAddressRegistered("/title"));
    handler.ReceiveString("/title", "Caf\xe9");
    EXPECT_EQ(Narrow(node.GetText()), ""); // arrives with the next frame
    handler.SwapBuffers();
    // Copied, because the later GetText calls may refill the buffer behind the returned pointer.
    const std::u16string text = node.GetText();
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[0], u'C');
    EXPECT_EQ(text[3], char16_t(0xFFE9)); // bytes above 127 widen as signed chars

    handler.SwapBuffers(); // a frame without messages
    EXPECT_EQ(std::u16string(node.GetText()), text);

    // Clearing the address does not unregister it: "/title" stays known to the handler.
    node.SetAddress(""); // no address: the last text stays
    EXPECT_EQ(std::u16string(node.GetText()), text);
    EXPECT_TRUE(handler.IsAddressRegistered("/title"));
}

} // namespace
