// The booth feed: a booth station written apart from the engine
// (tests/tools/booth_sender.py) sends records over loopback UDP; the shared
// receiver keeps the latest record and the runs of each booth, and the
// graph source turns them into a target value and a label text.

#include "core/system/FacialRecordingData.h"
#include "core/system/FileStream.h"
#include "fwd/geometry/EbayGraphSourceNode.h"
#include "fwd/geometry/EbayGraphSourceThread.h"
#include "fwd/geometry/EbayWebGui.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <thread>
#include <vector>

using namespace Tessarine;
using Fwd::EbayGraphSourceNode;
using Fwd::EbayGraphSourceThread;

namespace {

std::vector<uint8_t> BfRecord(int32_t booth, float time, int32_t smile, int32_t stage = 0)
{
    std::vector<uint8_t> record(EbayGraphSourceNode::kRecordSize, 0);
    const uint32_t magic = EbayGraphSourceNode::kRecordMagic;
    std::memcpy(&record[0], &magic, 4);
    std::memcpy(&record[8], &booth, 4);
    std::memcpy(&record[12], &time, 4);
    std::memcpy(&record[16], &stage, 4);
    std::memcpy(&record[436], &smile, 4);
    return record;
}

// Every node of a test uses a receiver on a port the system picks.
class BoothFeedTest : public ::testing::Test {
protected:
    void SetUp() override { EbayGraphSourceThread::SetAddress("127.0.0.1", 0); }
    void TearDown() override { EbayGraphSourceThread::SetAddress("127.0.0.1", EbayGraphSourceThread::kDefaultPort); }
};

TEST_F(BoothFeedTest, ABoothStationFeedsRunsValuesAndLabels)
{
    auto node = std::make_unique<EbayGraphSourceNode>();
    EbayGraphSourceThread* thread = node->GetThread();
    ASSERT_NE(thread, nullptr);
    int32_t port = 0;
    for (int i = 0; i < 400 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        port = thread->GetPort();
    }
    ASSERT_GT(port, 0);
    const std::string sent = TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                                   + "/tests/tools/booth_sender.py cases " + std::to_string(port));
    ASSERT_NE(sent.find("sent 12"), std::string::npos) << sent;
    EbayGraphSourceThread::Record last;
    for (int i = 0; i < 400 && !thread->GetLatestRecord(3, last); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(thread->GetLatestRecord(3, last));

    // The 531-byte record was dropped; booth 0's first record at stage 0
    // starts no run (the stage did not change).
    EbayGraphSourceThread::Record booth0;
    ASSERT_TRUE(thread->GetLatestRecord(0, booth0));
    int32_t smile = 0;
    std::memcpy(&smile, &booth0[436], 4);
    EXPECT_EQ(smile, 20);
    EXPECT_EQ(thread->GetNumRuns(0), 0);
    // Booth 1: the 600-byte record began run 0 (its first 532 bytes count);
    // stage 3 smiles 40, 70, 55 leave 70 and the brows their largest, 30;
    // 3 -> 5 -> 6 began nothing, 6 -> 0 began run 1.
    ASSERT_EQ(thread->GetNumRuns(1), 2);
    Fwd::BoothRun run;
    ASSERT_TRUE(thread->GetRun(1, 0, run));
    EXPECT_EQ(run.m_booth, 1);
    EXPECT_EQ(run.m_run, 0);
    EXPECT_EQ(run.m_smile[3], 70);
    EXPECT_EQ(run.m_brow[3], 30);
    EXPECT_EQ(run.m_smile[5], 5);
    EXPECT_EQ(run.m_smile[6], 6);
    ASSERT_TRUE(thread->GetRun(1, 1, run));
    EXPECT_EQ(run.m_run, 1);
    EXPECT_EQ(run.m_smile[0], 80);
    EXPECT_EQ(run.m_smile[3], 0);
    EXPECT_FALSE(thread->GetRun(1, 2, run));
    EXPECT_FALSE(thread->GetRun(4, 0, run));
    // Booth 2's record with another magic was dropped: 80 is its smile.
    EXPECT_EQ(thread->GetNumRuns(2), 0);


    // Booth values 0.2, 0.8, 0.8, 0.1: the best of the four is 0.8 with
    // booth 1's label (booth 2 is not strictly larger).
    node->m_expressionLabels[0] = "Smile";
    node->m_booth = EbayGraphSourceNode::kAllBooths;
    node->ProcessBooths();
    EXPECT_FLOAT_EQ(node->GetTargetValue(), 0.8f);
    EXPECT_EQ(node->GetLabelText(), "Smile : 80%");
    // The points come from booth 0 with selection 5.
    EXPECT_EQ(node->GetNumValidPoints(), EbayGraphSourceNode::kPointCount);
    EXPECT_NEAR(node->GetPoint(0)[0], 0.0f, 1e-5f);
    // Near the stored point (the origin) a new point moves it 0.6 of the way.
    EXPECT_NEAR(node->GetPoint(10)[0], 0.6f * (330.0f / 640.0f * 2.0f - 1.0f) * 1.5f, 1e-5f);
    EXPECT_NEAR(node->GetPoint(10)[1], 0.6f * (310.0f / 640.0f * 2.0f - 1.0f) * -1.5f, 1e-5f);
    node->m_booth = 3;
    node->ProcessBooths();
    EXPECT_FLOAT_EQ(node->GetTargetValue(), 0.1f);
    EXPECT_EQ(node->GetLabel(), nullptr);
    node->m_booth = 4; // no such selection: the target stays
    node->ProcessBooths();
    EXPECT_FLOAT_EQ(node->GetTargetValue(), 0.1f);

    // The value follows the target with the smoothing amount and the offset.
    node->m_booth = 1;
    node->m_smoothingAmount.SetDefault(10.0f);
    node->m_smoothingAmount.Evaluate(0.0f);
    node->m_valueOffset.SetDefault(0.5f);
    node->m_valueOffset.Evaluate(0.0f);
    node->Advance(0.1f);
    EXPECT_NEAR(node->GetValue(), 0.8f * (1.0f - std::exp(-1.0f)) + 0.5f, 1e-5f);

    // The results pages, fetched by curl: the run list, a run's chart (80 at
    // 3 px a point), a booth id above 3 read as booth 3, the style sheet.
    // Booth 3 moves from stage 0 to 4 first: its first run begins.
    const std::vector<uint8_t> booth3 = BfRecord(3, 3.0f, 60, 4);
    ASSERT_TRUE(thread->TakeDatagram(booth3.data(), booth3.size()));
    ASSERT_EQ(thread->GetNumRuns(3), 1);
    {
        Fwd::EbayWebGui pages;
        pages.m_thread = thread;
        ASSERT_TRUE(pages.Start("127.0.0.1", 0));
        const std::string base = "http://127.0.0.1:" + std::to_string(pages.GetPort()) + "/";
        auto fetch = [&](const std::string& path) {
            return TessTest::ShellOutput("curl -s -i --max-time 10 '" + base + path + "'");
        };
        const std::string list = fetch("index.html");
        EXPECT_NE(list.find("HTTP/1.1 200 OK"), std::string::npos) << list;
        EXPECT_NE(list.find("Content-Type: text/html"), std::string::npos) << list;
        EXPECT_NE(list.find("<a href=\"index.html?boothid=1&run=1\">Run 1: "), std::string::npos) << list;
        EXPECT_EQ(list.find("boothid=0&"), std::string::npos) << list;
        const std::string chart = fetch("index.html?boothid=1&run=1");
        EXPECT_NE(chart.find("<title>Booth Data - Booth 2</title>"), std::string::npos) << chart;
        EXPECT_NE(chart.find("<caption>Results: Booth 2, Run 2</caption>"), std::string::npos) << chart;
        EXPECT_NE(chart.find("<td class=\"smile bar\" style=\"height: 240px; \"><p>80</p></td>"), std::string::npos)
            << chart;
        EXPECT_NE(chart.find("<td class=\"brow bar\" style=\"height: 20px; \"><p>0</p></td>"), std::string::npos);
        const std::string clamped = fetch("index.html?boothid=9&run=0");
        EXPECT_NE(clamped.find("<caption>Results: Booth 4, Run 1</caption>"), std::string::npos) << clamped;
        EXPECT_NE(clamped.find("<td class=\"smile bar\" style=\"height: 180px; \"><p>60</p></td>"),
                  std::string::npos)
            << clamped;
        EXPECT_NE(fetch("index.html?boothid=-1").find("<caption>Results: Booth 1, Run 1</caption>"),
                  std::string::npos)
            << "a booth below 0 shows the empty run";
        const std::string sheet = fetch("graphs.css");
        EXPECT_NE(sheet.find("Content-Type: text/css"), std::string::npos) << sheet;
        EXPECT_EQ(sheet.find("@import"), std::string::npos) << "the page fetches nothing from elsewhere";
    }
}

// A sender that flips a booth's stage on every record starts a run each
// second record: the booth keeps its latest runs only, by their numbers, and
// its page lists those.
TEST_F(BoothFeedTest, ABoothKeepsItsLatestRunsOnly)
{
    EbayGraphSourceThread thread;
    const int32_t limit = EbayGraphSourceThread::kMaxRunsPerBooth;
    for (int32_t i = 0; i < 2 * (limit + 1); ++i) {
        const std::vector<uint8_t> record = BfRecord(2, 0.0f, i, (i + 1) % 2);
        ASSERT_TRUE(thread.TakeDatagram(record.data(), record.size()));
    }
    // The first record began run 0, each return to stage 0 the next: runs 0
    // to limit + 1, the first two gone.
    EXPECT_EQ(thread.GetNumRuns(2), limit);
    EXPECT_EQ(thread.GetFirstRun(2), 2);
    Fwd::BoothRun run;
    EXPECT_FALSE(thread.GetRun(2, 1, run));
    ASSERT_TRUE(thread.GetRun(2, 2, run));
    EXPECT_EQ(run.m_run, 2);
    ASSERT_TRUE(thread.GetRun(2, limit + 1, run));
    EXPECT_EQ(run.m_run, limit + 1);
    EXPECT_FALSE(thread.GetRun(2, limit + 2, run));

    Fwd::EbayWebGui pages;
    pages.m_thread = &thread;
    const std::string list = pages.BuildPage("");
    EXPECT_EQ(list.find("boothid=2&run=1\""), std::string::npos);
    EXPECT_NE(list.find("boothid=2&run=2\">Run 2: "), std::string::npos);
    EXPECT_NE(list.find("boothid=2&run=" + std::to_string(limit + 1) + "\""), std::string::npos);
    EXPECT_NE(pages.BuildPage("boothid=2&run=" + std::to_string(limit + 1)).find("Run " + std::to_string(limit + 2)),
              std::string::npos);
}

// Values off the wire are any 32-bit integers (a stage keeps its largest, at
// least 0): a run's chart draws each bar within the chart's 0 to 100 percent
// (20 to 300 px) and shows the value as it came.
TEST_F(BoothFeedTest, ExtremeValuesDrawBarsWithinTheChart)
{
    const struct {
        int32_t value, height;
    } cases[] = {
            {INT32_MAX, 300}, {7158279, 300}, {101, 300}, {100, 300}, {50, 150}, {6, 20}, {0, 20},
    };
    EbayGraphSourceThread thread;
    // One case a stage, from stage 1 on: the first record begins run 0.
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
        std::vector<uint8_t> record = BfRecord(1, 0.0f, cases[i].value, i + 1);
        // The brow is the largest of values 1 to 3.
        for (size_t at : {440u, 444u, 448u}) std::memcpy(&record[at], &cases[i].value, 4);
        ASSERT_TRUE(thread.TakeDatagram(record.data(), record.size()));
    }
    Fwd::EbayWebGui pages;
    pages.m_thread = &thread;
    const std::string chart = pages.BuildPage("boothid=1&run=0");
    for (const auto& c : cases)
        for (const char* bar : {"smile", "brow"}) {
            const std::string cell = std::string("<td class=\"") + bar + " bar\" style=\"height: " +
                                     std::to_string(c.height) + "px; \"><p>" + std::to_string(c.value) + "</p></td>";
            EXPECT_NE(chart.find(cell), std::string::npos) << cell << "\n" << chart;
        }
}

TEST_F(BoothFeedTest, LabelTextsAndWeights)
{
    EbayGraphSourceNode node;
    node.m_expressionLabels[0] = "Bike";
    node.m_expressionLabels[1] = " ";
    const struct {
        int32_t smile, brow;
        const char* text;
    } cases[] = {
            {75, 0, "Bike : 75%"}, {50, 0, ""},     // exactly one half gives no text
            {10, 0, ""},                           // below 0.1 no label at all
            {60, 90, "90%"},                       // the last label over 0.1 wins; a space shows the percent only
            {INT32_MAX, 0, "Bike : 2147483647%"},  // the largest wire value names the largest percent
    };
    float time = 1.0f;
    for (const auto& c : cases) {
        std::vector<uint8_t> record = BfRecord(0, time += 1.0f, c.smile);
        std::memcpy(&record[440], &c.brow, 4);
        ASSERT_TRUE(node.SetLatestRecord(record.data(), record.size()));
        node.ProcessBooths();
        EXPECT_EQ(node.GetLabelText(), c.text) << c.smile << " " << c.brow;
    }
    // Nine emotion values, negative ones counting as 0, with their weights.
    std::vector<uint8_t> record = BfRecord(0, time += 1.0f, 0);
    const int32_t emotions[9] = {-50, 40, 0, 0, 0, 0, 0, 0, 100};
    std::memcpy(&record[496], emotions, sizeof(emotions));
    ASSERT_TRUE(node.SetLatestRecord(record.data(), record.size()));
    node.m_useEmotionData = 1;
    node.m_emotionWeights.fill(1.0f);
    node.m_emotionWeights[8] = 0.0f;
    node.ProcessBooths();
    EXPECT_FLOAT_EQ(node.GetTargetValue(), 0.4f);
}

TEST_F(BoothFeedTest, RecordingPlaysBackAtTheClock)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("booth.frecord");
    {
        Core::FileStream file;
        ASSERT_TRUE(file.Create(path, true, false));
        EbayGraphSourceNode recorder;
        recorder.StartRecording(&file);
        for (int i = 0; i < 4; ++i) {
            const std::vector<uint8_t> r = BfRecord(0, 1.0f + i, 20 * (i + 1));
            ASSERT_TRUE(recorder.SetLatestRecord(r.data(), r.size()));
            recorder.Advance(0.25f);
            recorder.Advance(0.25f); // the same record again: not written twice
        }
        recorder.StopRecording();
        EXPECT_EQ(recorder.GetRecordCount(), 4u);
        file.Close();
    }
    Core::FacialRecordingData recording;
    ASSERT_TRUE(recording.Load(path));
    ASSERT_EQ(recording.GetNumRecords(), 4);
    EbayGraphSourceNode player;
    player.m_playbackRecording = &recording;
    // Times 1 to 4 span 3 s; the clock wraps within it.
    for (const auto& [clock, smile] : {std::pair{0.0f, 20}, {1.5f, 60}, {2.9f, 80}, {3.0f, 20}, {4.2f, 60}}) {
        player.Step(clock);
        EXPECT_FLOAT_EQ(player.GetTargetValue(), smile / 100.0f) << "at " << clock;
    }
    player.Advance(0.5f);
    EXPECT_NEAR(player.GetPlaybackClock(), 4.2 + 0.5, 1e-5);
}

} // namespace
