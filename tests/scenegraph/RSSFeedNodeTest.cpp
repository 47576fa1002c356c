// The feed node: parsing a local feed file, item fields, selection modes
// with and without a clock, and the hand-over of downloaded items; the
// downloads themselves against a local HTTP server (RSSFeedPeerTest).

#include "core/system/HttpClient.h"
#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/modifiers/ClockTimeModifierNode.h"
#include "scenegraph/feeds/RSSFeedItem.h"
#include "scenegraph/feeds/RSSFeedItemList.h"
#include "scenegraph/feeds/RSSFeedNode.h"
#include "scenegraph/RenderContext.h"
#include "support/FolderHttpServer.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using namespace Tessarine;
using namespace Tessarine::Scenegraph;

// A clock that shows what the test sets.
class TestClock : public ClockTimeModifierNode {
public:
    void Show(int month, int day, int hour, int minute)
    {
        // Written straight into the shown time, without a Step. The month counts from zero, as in
        // FeedLocalEpoch, so 4 is May in both and the date keys agree.
        m_shown.month = month;
        m_shown.day = day;
        m_shown.hour = hour;
        m_shown.minute = minute;
    }
};

int32_t FeedLocalEpoch(int month, int day, int hour, int minute)
{
    // The fields are local time and mktime converts them with the machine's own zone, so the
    // expected clock times hold wherever the test runs. A tm_isdst of -1 lets the library work out
    // daylight saving for that date.
    struct tm t {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return int32_t(mktime(&t));
}

std::string Item(const std::string& title, const std::string& extra = "")
{
    // Neither argument is escaped: extra is inserted as markup, so HTML meant as text must arrive
    // with its angle brackets already written as entities.
    return "<item><title>" + title + "</title>" + extra + "</item>";
}

std::string Timed(int fromHour, int fromMinute, int toHour, int toMinute, int day = 10)
{
    // Both ends use the same day in month 4, so a range made here cannot run past midnight. The
    // times are written as seconds since the epoch.
    return "<extra_attribs><from_time>" + std::to_string(FeedLocalEpoch(4, day, fromHour, fromMinute)) +
           "</from_time><to_time>" + std::to_string(FeedLocalEpoch(4, day, toHour, toMinute)) +
           "</to_time></extra_attribs>";
}

std::string Rss(const std::string& items) { return "<rss version=\"2.0\"><channel>" + items + "</channel></rss>"; }

std::string Narrow(const std::u16string& text)
{
    std::string out;
    // Keeps the low byte of each character, which is enough for the ASCII titles used here. U+4E2D
    // would come out as 0x2D.
    for (char16_t c : text)
        out.push_back(char(c & 0xFF));
    return out;
}

class RSSFeedNodeTest : public ::testing::Test {
protected:
    // Loads a feed text as the node's local file.
    void Load(RSSFeedNode& node, const std::string& xml)
    {
        // Tests read the list right after Load without rendering a frame, so SetLocalFile itself
        // does the parsing. The file must be written before it, and the cache folder set, since
        // parsing also fetches images. A second Load reuses the same path and must still be read
        // afresh.
        m_folder.Write("feed.xml", xml);
        node.SetCacheFolder(m_folder.Engine("cache"));
        node.SetLocalFile(m_folder.Engine("feed.xml"));
    }
    // One frame's evaluation at local time t (selection).
    void Evaluate(RSSFeedNode& node, float t) { node.EvaluateEnvelopes(&m_context, t, false); }

    TessTest::TempFolder m_folder;
    RenderContext m_context;
};

TEST_F(RSSFeedNodeTest, TypeInputsAndEnvelopes)
{
    RSSFeedNode node;
    EXPECT_EQ(node.GetTypeId(), 1433u * 1579u);
    EXPECT_TRUE(node.IsKindOf(TextStringNode::kTypeId));
    EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 2);
    EXPECT_STREQ(envelopes[0]->GetName(), "Text Change Rate");
    EXPECT_STREQ(envelopes[1]->GetName(), "Update Feed Rate");
    NodeInputList inputs;
    node.GetNodeInputs(inputs);
    EXPECT_STREQ(inputs[0]->GetName(), "Time Source Node");
}

TEST_F(RSSFeedNodeTest, ParsesItemsOfAnRssFile)
{
    RSSFeedNode node;
    // The description is HTML inside XML and is decoded twice: &amp;amp; becomes &amp; and then &.
    // Tags vanish without leaving a space, so the link text x joins on as "worldx", while its href
    // goes to the links. The backslash and n in the title become a line break.
    Load(node,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><title>ignored</title>" +
             Item("Hello\\nWorld",
                  "<description>&lt;p&gt;Hello &amp;amp; &lt;b&gt;world&lt;/b&gt;&lt;/p&gt;"
                  "&lt;a href=\"http://127.0.0.1:1/link\"&gt;x&lt;/a&gt;</description>"
                  "<categories><category name=\"Climate Change\"/></categories>"
                  "<extra_attribs><caption>Cap \xC3\xA9</caption><mandarin-title>\xE4\xB8\xAD</mandarin-title>"
                  "<mandarin-content>M</mandarin-content></extra_attribs>") +
             Item("Timed", Timed(10, 30, 12, 0)) + "</channel><channel>" + Item("Second channel") +
             "</channel></rss>");
    // Each channel becomes a list of its own, and GetList without an argument returns the first.
    // The channel's own title does not count as an item.
    ASSERT_EQ(node.GetNumLists(), 2);
    const RSSFeedItemList* list = node.GetList();
    ASSERT_EQ(list->GetCount(), 2);
    const RSSFeedItem& first = *list->Get(0);
    EXPECT_EQ(first.title, u"Hello\nWorld");
    EXPECT_EQ(first.description, u"Hello & worldx");
    ASSERT_EQ(first.links.size(), 1u);
    EXPECT_EQ(first.links[0], u"http://127.0.0.1:1/link");
    EXPECT_EQ(first.category, 2);
    EXPECT_EQ(first.caption, u"Cap \u00e9");
    EXPECT_EQ(first.mandarinTitle, u"\u4e2d");
    EXPECT_EQ(first.display, first.title); // no times
    EXPECT_EQ(first.titleAndDescription, u"Hello\nWorld\nHello & worldx");
    EXPECT_EQ(first.mandarinDisplayAndContent, u"\u4e2d\nM");
    EXPECT_FALSE(first.hasTimes);

    const RSSFeedItem& timed = *list->Get(1);
    // The feed's times are shown one hour earlier: 10:30 to 12:00 becomes 09:30 to 11:00. The same
    // shift goes into the start and end minutes, which count from midnight.
    EXPECT_EQ(timed.fromText, "09:30");
    EXPECT_EQ(timed.toText, "11:00");
    EXPECT_EQ(timed.startHour, 9);
    EXPECT_EQ(timed.startMinute, 30);
    EXPECT_EQ(timed.GetEndMinute(), 11 * 60);
    EXPECT_TRUE(timed.hasTimes);
    // The key is month * 31 + day, here 4 * 31 + 10 = 134. With the month counted from zero and at
    // most 31 days, no two dates of a year share a key; the year itself is not part of it.
    EXPECT_EQ(timed.startDateKey, 4 * 31 + 10);
    EXPECT_EQ(timed.timeRange, u"09:30 - 11:00");
    EXPECT_EQ(timed.display, u"Timed\n09:30 - 11:00");
    EXPECT_EQ(node.GetEntryStartTime(1), 9 * 60 + 30);
    EXPECT_EQ(node.GetEntryTitle(0), u"Hello\nWorld");
    // An index past the end or below zero gives an empty title or 0 minutes, so a caller cannot
    // tell that 0 from midnight.
    EXPECT_EQ(node.GetEntryTitle(5), u"");
    EXPECT_EQ(node.GetEntryEndTime(-1), 0);
}

TEST_F(RSSFeedNodeTest, AtomEntriesFormOneList)
{
    RSSFeedNode node;
    Load(node, "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title><entry><title>A1</title></entry>"
               "<entry><title>A2</title></entry><entry><title>A3</title></entry></feed>");
    // Atom has no channels, so all entries fall into a single list, and the feed's own title is
    // again left out.
    ASSERT_EQ(node.GetNumLists(), 1);
    EXPECT_EQ(node.GetList()->GetCount(), 3);
    EXPECT_EQ(node.GetEntryTitle(2), u"A3");
}

TEST_F(RSSFeedNodeTest, BadFilesClearTheItemsShown)
{
    RSSFeedNode node;
    Load(node, Rss(Item("one")));
    ASSERT_NE(node.GetList(), nullptr);
    TessTest::LogCapture log(true);
    // A wrong root element, XML that breaks off and an empty file. The good feed is loaded again
    // before each, so an empty list can only come from the bad text. A failed download behaves
    // differently and keeps the old items.
    for (const char* text : {"<html><body/></html>", "<rss><channel><item>", ""}) {
        Load(node, Rss(Item("one")));
        ASSERT_NE(node.GetList(), nullptr);
        Load(node, text);
        EXPECT_EQ(node.GetList(), nullptr) << text;
    }
}

TEST_F(RSSFeedNodeTest, SequentialModeFollowsLocalTime)
{
    RSSFeedNode node;
    Load(node, Rss(Item("i0") + Item("i1") + Item("i2") + Item("i3") + Item("i4")));
    node.m_textChangeRate.SetDefaultValue(2.0f);
    node.m_timeMode = 0; // locked: due every frame in mode 0
    m_context.m_deltaTime = 0.04f;
    // Render makes the change due and Evaluate then picks the item, so each step needs the pair in
    // this order. The index is time / rate, cut down and wrapped: 7 / 2 gives 3, and 10.5 / 2
    // gives 5, which wraps to 0 with five items. Negative time gives 0.
    node.Render(&m_context, nullptr);
    Evaluate(node, 7.0f);
    EXPECT_EQ(node.GetShownIndex(), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(Narrow(node.GetText()).c_str()), "i3");
    node.Render(&m_context, nullptr);
    Evaluate(node, 10.5f);
    EXPECT_EQ(node.GetShownIndex(), 0);
    node.Render(&m_context, nullptr);
    Evaluate(node, -3.0f);
    EXPECT_EQ(node.GetShownIndex(), 0);
}

TEST_F(RSSFeedNodeTest, CountdownDecidesWhenTheItemChanges)
{
    RSSFeedNode node;
    Load(node, Rss(Item("i0") + Item("i1") + Item("i2")));
    node.m_textChangeRate.SetDefaultValue(1.0f);
    Evaluate(node, 1.0f); // nothing shown: selects at once
    EXPECT_EQ(node.GetShownIndex(), 1);
    m_context.m_deltaTime = 0.4f;
    // The selection above started a countdown of 1.0. One frame of 0.4 leaves 0.6, so nothing
    // changes; two more bring it to -0.2, and the next evaluation selects item 2.
    node.Render(&m_context, nullptr);
    Evaluate(node, 2.0f);
    EXPECT_EQ(node.GetShownIndex(), 1) << "countdown still running";
    node.Render(&m_context, nullptr);
    node.Render(&m_context, nullptr);
    Evaluate(node, 2.0f);
    EXPECT_EQ(node.GetShownIndex(), 2);
}

TEST_F(RSSFeedNodeTest, RandomModesNeverRepeatTheShownItem)
{
    RSSFeedNode node;
    Load(node, Rss(Item("i0") + Item("i1") + Item("i2") + Item("i3")));
    node.m_selectionMode = 1;
    int previous = -1;
    for (int frame = 0; frame < 50; ++frame) {
        // A countdown below zero makes the next evaluation select again, so each pass draws a new
        // item without any frames being rendered.
        node.m_textCountdown = -1.0f;
        Evaluate(node, 0.0f);
        EXPECT_NE(node.GetShownIndex(), previous);
        EXPECT_GE(node.GetShownIndex(), 0);
        EXPECT_LT(node.GetShownIndex(), 4);
        previous = node.GetShownIndex();
    }
    // Mode 3 alternates between item 0 and another item.
    node.m_selectionMode = 3;
    for (int frame = 0; frame < 20; ++frame) {
        node.m_textCountdown = -1.0f;
        // The item shown at the start is whatever the random loop left behind, so the check
        // compares against the previous state and does not assume that item 0 comes first.
        const bool wasFirst = node.GetShownIndex() == 0;
        Evaluate(node, 0.0f);
        EXPECT_EQ(node.GetShownIndex() == 0, !wasFirst);
    }
}

TEST_F(RSSFeedNodeTest, RandomModeWithTwoItemsShowsAnItemAfterADownload)
{
    RSSFeedNode node;
    Load(node, Rss(Item("i0") + Item("i1")));
    node.m_selectionMode = 1;
    Evaluate(node, 0.0f);
    // With nothing shown yet, item 0 is expected. After that, the rule against repeats leaves item
    // 1 as the sole candidate, so the random mode has an exact result here.
    EXPECT_EQ(node.GetShownIndex(), 0);
    node.m_textCountdown = -1.0f;
    Evaluate(node, 0.0f);
    EXPECT_EQ(node.GetShownIndex(), 1);
}

TEST_F(RSSFeedNodeTest, ClockMakesItemsEligibleOnTheirDayAndPicksTheUpcomingOne)
{
    RSSFeedNode node;
    TestClock clock;
    node.m_timeSourceInput.AddLink(&clock);
    // After the one-hour shift the items of day 10 run 08:00-09:00 (index 1), 14:00-15:00 (index
    // 2) and 12:00-13:00 (index 3). Index 0 lies on day 11 and index 4 has no times. Late stands
    // before noon in the feed, so picking the upcoming entry by feed order would give the wrong
    // one.
    Load(node, Rss(Item("other day", Timed(8, 0, 9, 0, 11)) + Item("early", Timed(9, 0, 10, 0)) +
                   Item("late", Timed(15, 0, 16, 0)) + Item("noon", Timed(13, 0, 14, 0)) + Item("undated")));
    clock.Show(4, 10, 8, 30); // 08:30: "early" (08:00-09:00 after the hour shift) is on
    EXPECT_EQ(node.GetCurrentSourceTime(), 8 * 60 + 30);
    EXPECT_EQ(node.GetCurrentSourceDate(), 4 * 31 + 10);
    EXPECT_EQ(node.GetCurrentEntryInTime(), 1);
    EXPECT_EQ(node.GetUpcomingEntryInTime(), 3); // noon item starts 12:00, before late at 14:00
    node.m_selectionMode = 2;
    Evaluate(node, 0.0f);
    // Mode 2 shows the upcoming entry, not index 1, which is running at 08:30.
    EXPECT_EQ(node.GetShownIndex(), 3);
    int32_t hour = 0, minute = 0, key = 0;
    ASSERT_TRUE(node.GetCurrentEntryStartTime(hour, minute, key));
    EXPECT_EQ(hour, 12);
    EXPECT_EQ(key, 4 * 31 + 10);
    // The clock, set to follow a time source, takes the shown entry's start.
    TestClock follower;
    // A second clock is needed because the first one already supplies the node's time. Here the
    // node is the source: Step reads the shown entry's start, 12:00.
    follower.m_timeMode = ClockTimeModifierNode::kUserSetTime;
    follower.m_timeSourceNode.AddLink(&node);
    follower.Step(0.04f);
    EXPECT_EQ(follower.m_shown.hour, 12);
    EXPECT_EQ(follower.m_shown.minute, 0);
    // Sequential mode counts only the eligible items (four of five).
    node.m_selectionMode = 0;
    // The eligible items are 1, 2, 3 and 4; the undated one counts, the one on day 11 does not. At
    // time 4 and rate 1 the step is 4, which wraps to 0 among four items and so gives index 1.
    // Counting all five would give index 4.
    node.m_textChangeRate.SetDefaultValue(1.0f);
    node.m_textCountdown = -1.0f;
    Evaluate(node, 4.0f);
    EXPECT_EQ(node.GetShownIndex(), 1);
    // Without the clock nothing is "in time".
    node.m_timeSourceInput.ClearLinks();
    EXPECT_EQ(node.GetCurrentEntryInTime(), -1);
    EXPECT_EQ(node.GetUpcomingEntryInTime(), -1);
}

TEST_F(RSSFeedNodeTest, ClockRateScalesTheCountdownInLoopingMode)
{
    RSSFeedNode node;
    TestClock clock;
    clock.m_timeMode = ClockTimeModifierNode::kLoopingUserSetTime;
    clock.m_clockRate = 30.0f;
    node.m_timeSourceInput.AddLink(&clock);
    node.m_textCountdown = 10.0f;
    // Set high so that a feed refresh does not come due during this one frame.
    node.m_refreshCountdown = 100.0f;
    m_context.m_deltaTime = 0.1f;
    node.Render(&m_context, nullptr);
    // The frame's 0.1 is multiplied by the clock rate of 30, so 3 is taken from 10 and 7 remains.
    EXPECT_NEAR(node.m_textCountdown, 7.0f, 1e-5f);
}

TEST_F(RSSFeedNodeTest, LockedModesAreDueWhenTheTimelineCrossesTheRate)
{
    RSSFeedNode node;
    node.m_timeMode = 0;
    node.m_selectionMode = 1;
    // Set as a value and not as a default, because no evaluation runs here to carry a default
    // over.
    node.m_textChangeRate.SetValue(2.0f);
    node.m_refreshCountdown = 100.0f;
    m_context.m_deltaTime = 0.1f;
    m_context.m_time = 1.95f;
    node.Render(&m_context, nullptr);
    // In the locked modes the countdown works as a flag: -1 for due, 1 for not due. The frame runs
    // forward from m_time: 1.95 + 0.1 passes 2.0, a multiple of the rate, while 2.5 to 2.6 passes
    // none.
    EXPECT_EQ(node.m_textCountdown, -1.0f);
    m_context.m_time = 2.5f;
    node.Render(&m_context, nullptr);
    EXPECT_EQ(node.m_textCountdown, 1.0f);
}

TEST_F(RSSFeedNodeTest, UnreachableImagesLeaveNoFileAndAreLogged)
{
    RSSFeedNode node;
    // A local file's images are fetched while it loads, so this timeout limits how long Load can
    // block.
    node.GetHttpClient()->SetTimeouts(2, 5);
    TessTest::LogCapture log(true);
    Load(node, Rss(Item("pic", "<description>&lt;img src=\"http://127.0.0.1:1/a.jpg\"&gt;</description>"
                               "<image><img src=\"http://127.0.0.1:1/b.png\"/></image>")));
    ASSERT_NE(node.GetList(), nullptr);
    const RSSFeedItem& item = *node.GetList()->Get(0);
    // Only the picture in the description is listed in images; the one from the image element
    // belongs in imageFile. Both failed, so both names are empty, but the entry itself stays.
    ASSERT_EQ(item.images.size(), 1u);
    EXPECT_EQ(item.images[0].localFile, "");
    EXPECT_EQ(item.imageFile, "");
    EXPECT_TRUE(log.Contains("RSS Feed : Unable to download image: "));
    // Nothing is left in the cache: neither the image nor a partial file.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Disk("cache")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 0u);
}

TEST_F(RSSFeedNodeTest, ClientRefusesOtherProtocols)
{
    // The file really exists, so the failed request comes from the protocol and not from a missing
    // target.
    m_folder.Write("secret.txt", "secret");
    Core::HttpClient http;
    EXPECT_FALSE(http.Get("file://" + m_folder.Disk("secret.txt")));
    EXPECT_TRUE(http.GetResponse().empty());
}

// --- against a local HTTP server

class RSSFeedPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root.MakeFolder("www");
        m_server = std::make_unique<TessTest::FolderHttpServer>(m_root, "www");
        m_base = m_server->Base();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty base address.
        ASSERT_FALSE(m_base.empty()) << "the local HTTP server did not start";
    }
    // Stops the server while the folder it serves still exists.
    void TearDown() override { m_server.reset(); }

    // Frames of 40 ms until the node shows items or the time is up.
    bool RunUntilItems(RSSFeedNode& node, int maxFrames = 3000)
    {
        RenderContext context;
        context.m_deltaTime = 0.04f;
        // Downloads finish on a worker, and the node takes over the result while rendering, so
        // waiting alone would not be enough. The sleeps give the worker real time: 3000 frames of
        // 20 ms allow at least a minute.
        for (int i = 0; i < maxFrames; ++i) {
            node.Render(&context, nullptr);
            if (node.GetList())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    TessTest::TempFolder m_root;
    TessTest::TempFolder m_cache;
    std::unique_ptr<TessTest::FolderHttpServer> m_server;
    std::string m_base;
};

TEST_F(RSSFeedPeerTest, DownloadsTheFeedAndCachesItsImages)
{
    // The CR LF pair and the byte above 0x7F in the header would show up any text conversion
    // between the server, the client and the cached file.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'p');
    m_root.Write("www/img/a.jpg", "JPEGDATA");
    m_root.Write("www/img/b.png", png);
    m_root.Write("www/feed.xml",
                 Rss(Item("First", "<description>&lt;p&gt;Hello&lt;/p&gt;&lt;img src=\"" + m_base +
                                       "/img/a.jpg?size=2\"&gt;&lt;img src=\"" + m_base +
                                       "/img/missing.jpg\"&gt;</description><image><img src=\"" + m_base +
                                       "/img/b.png\"/></image>") +
                     Item("Second")));
    RSSFeedNode node;
    node.SetCacheFolder(m_cache.Engine("images"));
    TessTest::LogCapture log(true);
    node.SetFeedUrl(m_base + "/feed.xml");
    ASSERT_TRUE(RunUntilItems(node));
    const RSSFeedItem& item = *node.GetList()->Get(0);
    EXPECT_EQ(item.title, u"First");
    EXPECT_EQ(item.description, u"Hello");
    ASSERT_EQ(item.images.size(), 2u);
    // The query part, "?size=2", is dropped from the stored address.
    EXPECT_EQ(item.images[0].url, m_base + "/img/a.jpg");
    // The "image" element's picture is the item's image file.
    ASSERT_FALSE(item.imageFile.empty());
    EXPECT_NE(item.imageFile.find("b_"), std::string::npos);
    // Index 0 returns the image element's picture, although images[0] is a.jpg. Higher indexes go
    // to the images list, where a failed download keeps its place with an empty name, so the
    // positions do not shift.
    EXPECT_EQ(node.GetEntryImageFilename(0, 0), item.imageFile);
    EXPECT_EQ(node.GetEntryImageFilename(0, 1), item.images[1].localFile);
    EXPECT_EQ(item.images[1].localFile, ""); // missing.jpg: 404
    EXPECT_TRUE(log.Contains("RSS Feed : Unable to download image: "));

    // The cache holds exactly the two downloaded pictures, complete, once the
    // worker has cleared away the failed download's temporary file.
    for (int i = 0; i < 500; ++i) {
        // Looks again every 20 ms for up to about ten seconds, because the items can be shown
        // before the worker has removed its temporary file.
        bool partial = false;
        for (const auto& entry : std::filesystem::directory_iterator(m_cache.Disk("images")))
            partial = partial || entry.path().extension() == ".part";
        if (!partial) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(m_cache.Disk("images"))) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_EQ(entry.path().extension() == ".part", false);
    }
    ASSERT_EQ(contents.size(), 2u);
    // A directory is listed in no particular order, so either arrangement of the two files is
    // accepted.
    EXPECT_TRUE((contents[0] == png && contents[1] == "JPEGDATA") || (contents[1] == png && contents[0] == "JPEGDATA"));
}

TEST_F(RSSFeedPeerTest, AtomFeedAndAnAddressChange)
{
    m_root.Write("www/rss.xml", Rss(Item("r1") + Item("r2")));
    m_root.Write("www/atom.xml", "<feed><entry><title>a1</title></entry></feed>");
    RSSFeedNode node;
    node.SetCacheFolder(m_cache.Engine("images"));
    node.SetFeedUrl(m_base + "/rss.xml");
    ASSERT_TRUE(RunUntilItems(node));
    EXPECT_EQ(node.GetList()->GetCount(), 2);
    // A new address is fetched on the next frame, long before the refresh.
    node.SetFeedUrl(m_base + "/atom.xml");
    RenderContext context;
    context.m_deltaTime = 0.04f;
    bool switched = false;
    for (int i = 0; i < 3000 && !switched; ++i) {
        node.Render(&context, nullptr);
        // The two feeds differ in length, so the count shows which one is on display: the old list
        // of 2 may stay until the new list of 1 replaces it.
        switched = node.GetList() && node.GetList()->GetCount() == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(switched);
    EXPECT_EQ(node.GetEntryTitle(0), u"a1");
}

TEST_F(RSSFeedPeerTest, FailedDownloadsKeepTheItemsShown)
{
    m_root.Write("www/feed.xml", Rss(Item("kept")));
    RSSFeedNode node;
    node.SetFeedUrl(m_base + "/feed.xml");
    ASSERT_TRUE(RunUntilItems(node));
    node.SetFeedUrl(m_base + "/nothing-here.xml"); // 404
    RenderContext context;
    context.m_deltaTime = 0.04f;
    // Half a second of real time or more, with a render in each step, gives the failed answer a
    // chance to arrive and be handled. Ending sooner could pass just because nothing had come back
    // yet.
    for (int i = 0; i < 50; ++i) {
        node.Render(&context, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(node.GetList(), nullptr);
    EXPECT_EQ(node.GetEntryTitle(0), u"kept");
}

TEST_F(RSSFeedPeerTest, ResponsesBeyondTheLimitAreRefused)
{
    m_root.Write("www/big.xml", Rss(Item(std::string(20000, 'x'))));
    Core::HttpClient http;
    EXPECT_TRUE(http.Get(m_base + "/big.xml"));
    EXPECT_GT(http.GetResponse().size(), 20000u);
    // The same client is used again, so the empty response below also shows that the earlier body
    // was cleared and that no part of the oversized one was kept.
    http.SetMaxResponseBytes(4096);
    EXPECT_FALSE(http.Get(m_base + "/big.xml"));
    EXPECT_TRUE(http.GetResponse().empty());
    EXPECT_FALSE(http.Get(m_base + "/absent.xml")); // an error status is a failure
}

} // namespace
