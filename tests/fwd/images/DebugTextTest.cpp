// The debug text node without a device: the shared line buffers (their
// message and byte limits, lines split at line feeds and at the line
// buffer's size), the log callback's routing, the lines each mode lays out
// and where the world matrix puts them, and log records appended from
// worker threads while the main thread takes the text.
#include "core/sound/SoundDevice.h"
#include "core/system/LogMessage.h"
#include "fwd/images/DebugTextBuffer.h"
#include "fwd/images/DebugTextNode.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/os/DebugOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine;
using Tessarine::Fwd::DebugTextBuffer;
using Tessarine::Fwd::DebugTextNode;

namespace {

std::vector<std::string> DebugLinesOf(std::string_view text)
{
    std::vector<std::string> lines;
    DebugTextBuffer::SplitLines(text, lines);
    return lines;
}

std::vector<std::string> DebugTexts(const std::vector<DebugTextNode::PlacedLine>& lines)
{
    std::vector<std::string> texts;
    for (const auto& line : lines) texts.push_back(line.m_text);
    return texts;
}

TEST(DebugTextBufferTest, LinesSplitAtLineFeedsAndAtTheLineBuffersSize)
{
    using Lines = std::vector<std::string>;
    const std::string long4095(4095, 'a'), long4096(4096, 'b'), long10000(10000, 'c');
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    } cases[] = {
            {"empty", "", {}},
            {"one line feed", "\n", {}},
            {"two lines", "one\ntwo\n", {"one", "two"}},
            {"empty lines draw nothing", "one\n\n\ntwo", {"one", "two"}},
            {"a last line without a line feed", "one\ntwo", {"one", "two"}},
            {"4,095 characters fit", long4095 + "\n", {long4095}},
            {"4,096 make two lines", long4096 + "\nx", {std::string(4095, 'b'), "b", "x"}},
            {"10,000 make three", long10000, {std::string(4095, 'c'), std::string(4095, 'c'), std::string(1810, 'c')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DebugLinesOf(c.text), c.lines);
    }
}

TEST(DebugTextBufferTest, MessagesBeyondTheThousandthOrPastTheByteLimitAreDropped)
{
    Core::Ref<DebugTextBuffer> counted(new DebugTextBuffer());
    for (int i = 0; i < 1001; ++i) counted->Append("x");
    EXPECT_EQ(counted->GetMessageCount(), 1001u);
    EXPECT_EQ(counted->GetLength(), 2000u);

    // Taken while the text holds at most 4,096 bytes, whatever its size.
    Core::Ref<DebugTextBuffer> sized(new DebugTextBuffer());
    sized->Append(std::string(4000, 'a'));
    sized->Append(std::string(95, 'b'));
    EXPECT_EQ(sized->GetLength(), 4097u);
    sized->Append("dropped");
    EXPECT_EQ(sized->GetLength(), 4097u);
    EXPECT_EQ(sized->GetMessageCount(), 3u);
    const std::string text = sized->TakeText(true);
    EXPECT_EQ(text.size(), 4097u);
    EXPECT_EQ(sized->GetLength(), 0u);
    EXPECT_EQ(sized->GetMessageCount(), 0u);
    sized->Append(std::string(10000, 'c'));
    EXPECT_EQ(sized->GetLength(), 10001u);
    EXPECT_EQ(DebugLinesOf(sized->TakeText(false)).size(), 3u);
}

class DebugTextNodeTest : public ::testing::Test {
protected:
    void TearDown() override { Core::UnregisterLogCallback(&Fwd::DebugTextLogCallback); }
};

// The callback routes level 3 to the per-frame buffer and every other level
// to the history; the buffers are shared and go with the last node.
TEST_F(DebugTextNodeTest, TheLogReachesTheSharedBuffersWhileANodeLives)
{
    EXPECT_FALSE(Fwd::DebugTextLogCallback(0, "", 0, "", "nobody listens"));
    {
        DebugTextNode first;
        DebugTextNode second;
        ASSERT_NE(DebugTextNode::GetHistoryBuffer(), nullptr);
        ASSERT_NE(DebugTextNode::GetPerFrameBuffer(), nullptr);
        EXPECT_FALSE(Fwd::DebugTextLogCallback(3, "", 0, "", "this frame"));
        EXPECT_FALSE(Fwd::DebugTextLogCallback(1, "", 0, "", "a warning"));
        EXPECT_FALSE(Fwd::DebugTextLogCallback(0, "", 0, "", "one\ntwo"));
        EXPECT_FALSE(Fwd::DebugTextLogCallback(0, "", 0, "", "\n"));

        std::vector<DebugTextNode::PlacedLine> history, perFrame, again;
        first.CollectLines(history);
        EXPECT_EQ(DebugTexts(history), (std::vector<std::string>{"a warning", "one", "two"}));
        ASSERT_EQ(history.size(), 3u);
        for (size_t i = 0; i < history.size(); ++i) {
            EXPECT_FLOAT_EQ(history[i].m_x, -0.95f);
            EXPECT_NEAR(history[i].m_y, 0.9f - 0.03f * float(i), 1e-6);
        }
        // Both nodes draw the same buffers; the first per-frame draw empties it.
        first.m_logMode = second.m_logMode = DebugTextNode::kPerFrameMessages;
        first.CollectLines(perFrame);
        second.CollectLines(again);
        EXPECT_EQ(DebugTexts(perFrame), std::vector<std::string>{"this frame"});
        EXPECT_TRUE(again.empty());
        // The history is never emptied.
        second.m_logMode = DebugTextNode::kLogHistory;
        again.clear();
        second.CollectLines(again);
        EXPECT_EQ(again.size(), 3u);
    }
    EXPECT_EQ(DebugTextNode::GetHistoryBuffer(), nullptr);
    EXPECT_EQ(DebugTextNode::GetPerFrameBuffer(), nullptr);
    EXPECT_FALSE(Fwd::DebugTextLogCallback(0, "", 0, "", "after the last node"));
}

// A draw puts the callback at the end of the log's table, once however
// often it draws; the last node takes it away.
TEST_F(DebugTextNodeTest, ADrawRegistersTheCallbackOnce)
{
    {
        DebugTextNode node;
        node.DrawText(nullptr);
        node.DrawText(nullptr);
        TESS_LOG(0, "Test\\DebugText", "") << "logged once";
        std::vector<DebugTextNode::PlacedLine> lines;
        node.CollectLines(lines);
        EXPECT_EQ(DebugTexts(lines), std::vector<std::string>{"logged once"});
    }
    DebugTextNode later;
    TESS_LOG(0, "Test\\DebugText", "") << "not drawn yet";
    std::vector<DebugTextNode::PlacedLine> lines;
    later.CollectLines(lines);
    EXPECT_TRUE(lines.empty());
}

// The layout point (-0.95, 0.9) through the world matrix: a translation
// moves the block, a scale of 2 doubles the spacing and the text scale.
TEST_F(DebugTextNodeTest, TheWorldMatrixPlacesAndScalesTheText)
{
    DebugTextNode node;
    struct Case {
        const char* name;
        float scale;
        float tx, ty;
        float x, y;
    } cases[] = {
            {"identity", 1, 0, 0, -0.95f, 0.9f},
            {"moved", 1, 0.5f, -0.25f, -0.45f, 0.65f},
            {"doubled", 2, 0, 0, -1.9f, 1.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.m[0][0] = node.m_worldMatrix.m[1][1] = c.scale;
        node.m_worldMatrix.m[3][0] = c.tx;
        node.m_worldMatrix.m[3][1] = c.ty;
        float x = 0, y = 0;
        node.ToScreen(-0.95f, 0.9f, x, y);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
        float x2 = 0, y2 = 0;
        node.ToScreen(-0.95f, 0.87f, x2, y2);
        EXPECT_NEAR(y - y2, 0.03f * c.scale, 1e-6);
    }
    node.GetTransformEnvelope(Scenegraph::Node::kScaleX)->SetValue(3.0f);
    node.GetTransformEnvelope(Scenegraph::Node::kScaleY)->SetValue(2.0f);
    EXPECT_FLOAT_EQ(node.GetTextScale(), 2.0f);
}

// "Device Info": nothing without a sound device; with one, the playback and
// capture devices' names, and an ASIO line with no name (no such driver
// family here).
TEST_F(DebugTextNodeTest, DeviceInfoNamesTheAudioDevices)
{
    DebugTextNode node;
    node.m_logMode = DebugTextNode::kDeviceInfo;
    std::vector<DebugTextNode::PlacedLine> lines;
    node.CollectLines(lines);
    EXPECT_TRUE(lines.empty());

    Core::SoundDevice device;
    ASSERT_TRUE(device.Create(new Platform::NullAudioOutput(), 44100));
    node.CollectLines(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].m_text, "Audio Playback Device: No Sound");
    EXPECT_EQ(lines[1].m_text, "Audio Capture Device: ");
    EXPECT_EQ(lines[2].m_text, "ASIO Capture Device: ");
    const float ys[3] = {0.9f, 0.87f, 0.84f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(lines[i].m_x, -0.95f);
        EXPECT_FLOAT_EQ(lines[i].m_y, ys[i]);
    }
    device.Close();
}

// Four workers log while the main thread takes the per-frame text as a draw
// does: every line taken is one whole message.
TEST_F(DebugTextNodeTest, RecordsFromFourThreadsArriveWholeWhileTheTextIsTaken)
{
    DebugTextNode node;
    node.m_logMode = DebugTextNode::kPerFrameMessages;
    constexpr int kWorkers = 4, kMessages = 400;
    std::set<std::string> expected;
    for (int w = 0; w < kWorkers; ++w)
        for (int m = 0; m < kMessages; ++m)
            expected.insert("worker " + std::to_string(w) + " record " + std::to_string(m) + " " + std::string(24, 'z'));
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([w, &running] {
            for (int m = 0; m < kMessages; ++m)
                Fwd::DebugTextLogCallback(3, "", 0, "",
                                          "worker " + std::to_string(w) + " record " + std::to_string(m) + " " +
                                                  std::string(24, 'z'));
            --running;
        });
    std::vector<DebugTextNode::PlacedLine> taken;
    while (running > 0) node.CollectLines(taken);
    for (std::thread& t : workers) t.join();
    node.CollectLines(taken);
    ASSERT_FALSE(taken.empty());
    EXPECT_LE(taken.size(), size_t(kWorkers * kMessages));
    for (const auto& line : taken) EXPECT_TRUE(expected.count(line.m_text)) << line.m_text;
}

// Each draw moves the callback to the end of the log's table while workers
// log: every record reaches the history, and after a draw a callback
// registered later (one that takes the record) comes first.
TEST_F(DebugTextNodeTest, DrawsKeepTheCallbackLastWithoutMissingARecord)
{
    constexpr int kWorkers = 4, kMessages = 100; // well inside the history's limits
    const Platform::DebugOutputSink previousSink = Platform::SetDebugOutputSink([](const char*) {});
    DebugTextNode node;
    node.DrawText(nullptr);
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([w, &running] {
            for (int m = 0; m < kMessages; ++m) TESS_LOG(0, "Test\\DebugText", "") << "w" << w << " r" << m;
            --running;
        });
    while (running > 0) node.DrawText(nullptr);
    for (std::thread& t : workers) t.join();

    std::set<std::string> expected, seen;
    for (int w = 0; w < kWorkers; ++w)
        for (int m = 0; m < kMessages; ++m) expected.insert("w" + std::to_string(w) + " r" + std::to_string(m));
    std::vector<DebugTextNode::PlacedLine> lines;
    node.CollectLines(lines);
    for (const auto& line : lines) seen.insert(line.m_text);
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(seen, expected);

    // A callback that takes every record, registered after the debug text:
    // the debug text sees records until the next draw puts it behind.
    static constexpr Core::LogCallback kTaker = [](int, const std::string&, int, const std::string&,
                                                   const std::string&) { return true; };
    Core::RegisterLogCallback(kTaker);
    TESS_LOG(0, "Test\\DebugText", "") << "ahead of the taker";
    node.DrawText(nullptr);
    TESS_LOG(0, "Test\\DebugText", "") << "behind the taker";
    Core::UnregisterLogCallback(kTaker);
    Platform::SetDebugOutputSink(previousSink);
    lines.clear();
    node.CollectLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().m_text, "ahead of the taker");
}

} // namespace
