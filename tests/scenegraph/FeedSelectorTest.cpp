// The feed text selector and the search node.

#include "core/system/TwitterHandler.h"
#include "scenegraph/feeds/RSSFeedItem.h"
#include "scenegraph/feeds/RSSFeedItemList.h"
#include "scenegraph/feeds/RSSFeedNode.h"
#include "scenegraph/feeds/RSSTextSelectorNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/feeds/TwitterSearchNode.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessarine;
using namespace Tessarine::Scenegraph;

// A feed node holding undated items titled "i0", "i1", ...
void Fill(RSSFeedNode& feed, int count)
{
    // The list and its items are allocated here and not deleted here: they pass to the feed.
    // Titles add the index to the character '0', so they read as digits only for a count up to 10.
    auto* list = new RSSFeedItemList;
    for (int i = 0; i < count; ++i) {
        auto* item = new RSSFeedItem;
        item->title = u"i" + std::u16string(1, char16_t(u'0' + i));
        item->mandarinTitle = u"m" + std::u16string(1, char16_t(u'0' + i));
        item->imageFile = "img" + std::to_string(i);
        list->Append(item);
    }
    // The list has to be queued before TakeDownloadedItems runs, since that call is what moves
    // pending lists into the feed.
    feed.m_pendingLists.PushBack(list);
    feed.TakeDownloadedItems();
}

// Every test starts with the selector already linked to an empty feed and calls Fill for items.
// The feed is declared before the selector, so it is destroyed after the selector that links to
// it.
class RSSTextSelectorTest : public ::testing::Test {
protected:
    void SetUp() override { m_selector.m_feedInput.AddLink(&m_feed); }
    void Change() { m_selector.ChangeText(); }

    RSSFeedNode m_feed;
    RSSTextSelectorNode m_selector;
    RenderContext m_context;
};

TEST_F(RSSTextSelectorTest, TypeAndInputs)
{
    EXPECT_EQ(m_selector.GetTypeId(), 1433u * 1601u);
    NodeInputList inputs;
    m_selector.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Time Source Node");
    EXPECT_STREQ(inputs[1]->GetName(), "RSS Feed");
}

TEST_F(RSSTextSelectorTest, WithoutItemsNothingIsSelected)
{
    // A text that is already set tells an untouched text apart from one that was emptied.
    m_selector.m_text = u"before";
    m_selector.SelectIfDue();
    EXPECT_EQ(m_selector.m_selectedIndex, -1);
    EXPECT_EQ(m_selector.m_text, u"before");
    EXPECT_EQ(m_selector.GetCurrentImageFilename(), "");
}

TEST_F(RSSTextSelectorTest, SequentialStepsThroughTheItems)
{
    Fill(m_feed, 4);
    // From the last of four items the step wraps: 3 + 1 = 4 becomes 0.
    m_selector.m_selectedIndex = 3;
    Change();
    EXPECT_EQ(m_selector.m_selectedIndex, 0);
    // Starting from -1, with nothing selected, the step lands on 1 and not on 0.
    m_selector.m_selectedIndex = -1;
    Change();
    EXPECT_EQ(m_selector.m_selectedIndex, 1);
    EXPECT_EQ(m_selector.m_text, u"i1");
    EXPECT_EQ(m_selector.GetCurrentImageFilename(), "img1");
}

TEST_F(RSSTextSelectorTest, SelectedIndexMode)
{
    Fill(m_feed, 4);
    m_selector.m_selectionMode = 7;
    struct Case {
        float value;
        int index;
        const char16_t* text;
    };
    // The order of the cases matters. -3 is raised to 0 and 2.9 is cut to 2, which leaves "i2" as
    // the text. Index 9 is stored as it is although the list ends at 3, so "i2" stays. 3e9 does
    // not fit an int32_t and is held at INT32_MAX.
    for (const Case& c : {Case{-3.0f, 0, u"i0"}, Case{2.9f, 2, u"i2"}, Case{9.0f, 9, u"i2"}, Case{3e9f, INT32_MAX, u"i2"}}) {
        m_selector.m_selectItemIndex.SetValue(c.value);
        Change();
        EXPECT_EQ(m_selector.m_selectedIndex, c.index) << c.value;
        EXPECT_EQ(m_selector.m_text, c.text) << c.value; // outside the list: the text stays
    }
}

TEST_F(RSSTextSelectorTest, MostRecentRestartsTheCountdown)
{
    Fill(m_feed, 3);
    m_selector.m_selectionMode = 6;
    m_selector.m_textChangeRate.SetValue(2.0f);
    m_selector.m_selectedIndex = 2;
    // A countdown below zero makes a selection due. The new countdown is the full 2.0, not 1.5, so
    // the overrun is not carried into the next period.
    m_selector.m_textCountdown = -0.5f;
    m_selector.SelectIfDue();
    EXPECT_EQ(m_selector.m_selectedIndex, 0);
    EXPECT_FLOAT_EQ(m_selector.m_textCountdown, 2.0f);
    m_context.m_deltaTime = 0.5f;
    // Render takes the frame's delta time off the countdown: 2.0 - 0.5 = 1.5.
    m_selector.Render(&m_context, nullptr);
    EXPECT_FLOAT_EQ(m_selector.m_textCountdown, 1.5f);
}

TEST_F(RSSTextSelectorTest, AlternatingSelectorsTakeTurns)
{
    Fill(m_feed, 3);
    RSSTextSelectorNode mandarin;
    mandarin.m_feedInput.AddLink(&m_feed);
    for (RSSTextSelectorNode* s : {&m_selector, &mandarin}) {
        s->m_selectionMode = 4;
        s->m_textChangeRate.SetValue(2.0f);
    }
    // The text field is the one setting in which the two selectors differ, so it decides whose
    // turn it is.
    mandarin.m_textField = 8;
    // With a change rate of 2.0 the halfway point is 1.0, and the values lie on both sides of it
    // and on it. The sum must be exactly 1 at each, so the two texts neither overlap nor leave a
    // gap.
    for (float countdown : {2.0f, 1.5f, 1.01f, 1.0f, 0.5f, 0.0f}) {
        m_selector.m_textCountdown = mandarin.m_textCountdown = countdown;
        EXPECT_EQ(m_selector.GetTextOpacity() + mandarin.GetTextOpacity(), 1.0f) << countdown;
    }
    m_selector.m_textCountdown = mandarin.m_textCountdown = 1.0f;
    EXPECT_EQ(mandarin.GetTextOpacity(), 1.0f);
    // At this countdown the alternating mode gave this selector 0, as the other one had 1. Mode 0
    // ignores the turns and shows the text in full.
    m_selector.m_selectionMode = 0;
    EXPECT_EQ(m_selector.GetTextOpacity(), 1.0f);
}

TEST_F(RSSTextSelectorTest, EmptyFieldShowsASpaceAndAFeedDownloadLeavesTheText)
{
    Fill(m_feed, 2);
    m_selector.m_textField = 10; // captions are empty
    Change();
    EXPECT_EQ(m_selector.m_text, u" ");
    m_selector.m_textField = 0;
    Change();
    // This has to be a copy: a reference would follow m_text and the comparison below could not
    // fail.
    const std::u16string shown = m_selector.m_text;
    Fill(m_feed, 3); // the feed's own text is emptied
    EXPECT_EQ(m_selector.m_text, shown);
}

TEST(TwitterSearchNodeTest, WithoutASearchClientTheTextStaysEmpty)
{
    TwitterSearchNode node;
    node.SetQuery("tessarine");
    EXPECT_NE(Core::TwitterHandler::GetInstance(), nullptr);
    EXPECT_TRUE(node.m_results.empty());
    // The cast lets the text be compared as bytes, and an empty text shows a zero byte first.
    EXPECT_STREQ(reinterpret_cast<const char*>(node.GetText()), "");
    TwitterSearchNode second;
    second.SetQuery("x");
    // Two nodes are alive and the count is 2, so each node holds one reference and GetInstance
    // adds none.
    EXPECT_EQ(Core::TwitterHandler::GetInstance()->GetRefCount(), 2);
}

// A client that answers every search with n results.
class FixedHandler : public Core::TwitterHandler {
public:
    explicit FixedHandler(int n) : m_n(n) {}
    int m_searches = 0;
    int m_n;
    void Fill()
    {
        ++m_searches;
        // Clearing first keeps the number of results at m_n when Fill is called again.
        m_results.clear();
        for (int i = 0; i < m_n; ++i) {
            Result r;
            r.strings[1] = "r" + std::to_string(i);
            r.strings[5] = "d";
            m_results.push_back(r);
        }
    }
};

TEST(TwitterSearchNodeTest, StepsThroughResultsByLocalTime)
{
    auto* handler = new FixedHandler(5);
    handler->Fill();
    TwitterSearchNode node;
    node.m_handler = handler; // the node's reference
    // This matches the query given to SetQuery at the end, which therefore leaves the results in
    // place.
    node.m_searchText = "q";
    // Results as a search would leave them.
    for (int i = 0; i < 5; ++i)
        node.m_results.push_back({u"r" + std::u16string(1, char16_t(u'0' + i)), u"d"});
    node.m_textChangeRate.SetDefaultValue(2.0f);
    RenderContext context;
    // The index comes from the time itself and not from the previous step, so time may jump back.
    // At 2 seconds a result, 11 / 2 gives 5, which wraps to 0 among five results; 3 gives 1 and
    // 9.9 gives 4. A negative time shows the first result.
    for (auto [t, text] : {std::pair{11.0f, u"r0"}, std::pair{3.0f, u"r1"}, std::pair{-4.0f, u"r0"}, std::pair{9.9f, u"r4"}}) {
        node.EvaluateEnvelopes(&context, t, false);
        EXPECT_EQ(node.m_text, text) << t;
    }
    node.SetQuery("q"); // the same query does not search again
    EXPECT_EQ(node.m_results.size(), 5u);
}

} // namespace
