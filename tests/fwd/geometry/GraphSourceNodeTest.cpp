// The graph sources: the number list of the CSV source (parsing, the curve
// over time, its range) and the booth source's recording (".frecord": a
// count, then the 532-byte records) and playback.
#include "fwd/geometry/EbayGraphSourceNode.h"
#include "fwd/geometry/JSONGraphSourceNode.h"

#include "core/system/FacialRecordingData.h"
#include "core/system/FileStream.h"
#include "core/system/Stream.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

TEST(JSONGraphSourceTest, SampleTextSplitsAtCommasAndSpaces)
{
    struct Case {
        const char* text;
        std::vector<float> samples;
    } cases[] = {
        {"1, 2,3", {1, 2, 3}},
        {"", {}},
        {" ,, ", {}},
        {"  4.5   -2  ", {4.5f, -2.0f}},
        {",7,,8,", {7, 8}},
        {"1e2, 0.25", {100.0f, 0.25f}},
        // Pieces that are not numbers read as 0, as atof reads them.
        {"abc, 5", {0.0f, 5.0f}},
        {"3\t4", {3.0f}},
    };
    for (const Case& c : cases) {
        const std::vector<float> samples = Fwd::JSONGraphSourceNode::ParseSamples(c.text);
        ASSERT_EQ(samples.size(), c.samples.size()) << "\"" << c.text << "\"";
        for (size_t i = 0; i < samples.size(); ++i) EXPECT_FLOAT_EQ(samples[i], c.samples[i]) << c.text << " #" << i;
    }
}

TEST(JSONGraphSourceTest, CurvePlaysOverTheDurationWithinTheRange)
{
    Fwd::JSONGraphSourceNode source;
    // Unbound, the range is 0 .. 0 and the duration one second.
    EXPECT_FLOAT_EQ(source.m_valueRangeMin.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(source.m_valueRangeMax.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(source.m_duration.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(source.m_smoothingAmount.GetValue(), 0.0f);
    source.m_valueRangeMax.SetValue(100.0f);
    source.m_duration.SetValue(10.0f);
    source.SetSampleText("10, 20,40");
    ASSERT_EQ(source.GetSamples().size(), 3u);
    // Duration 10 s: sample i sits at i / 3 of it.
    struct Step {
        float delta;
        float expected;
    } steps[] = {
        {0.0f, 10.0f},
        {10.0f / 6.0f, 15.0f},  // half way from the first to the second
        {10.0f / 6.0f, 20.0f},  // at 1/3
        {10.0f / 3.0f, 40.0f},  // at 2/3: the last sample
        {5.0f, 40.0f},          // past it: held
    };
    for (const Step& s : steps) {
        source.Step(s.delta);
        EXPECT_NEAR(source.GetValue(), s.expected, 1e-3f) << "at " << source.m_playPosition;
    }

    // Every sample shown: the source rests.
    EXPECT_FALSE(source.IsAnimating());

    // The same text again keeps the position; another one starts over.
    const float position = source.m_playPosition;
    source.SetSampleText("10, 20,40");
    EXPECT_FLOAT_EQ(source.m_playPosition, position);
    source.SetSampleText("-500, 500");
    EXPECT_FLOAT_EQ(source.m_playPosition, 0.0f);
    EXPECT_TRUE(source.IsAnimating());
    EXPECT_EQ(source.GetLabel(), nullptr);
    source.m_labelText = "Sales";
    EXPECT_STREQ(source.GetLabel(), "Sales");
    // Kept within 0 .. 100.
    EXPECT_FLOAT_EQ(source.GetValue(), 0.0f);
    source.Step(5.0f);
    EXPECT_FLOAT_EQ(source.GetValue(), 100.0f);
}

TEST(JSONGraphSourceTest, DurationZeroHoldsThePositionAndNoSamplesGiveTheRangeFloor)
{
    Fwd::JSONGraphSourceNode source;
    source.m_duration.SetValue(0.0f);
    source.m_valueRangeMax.SetValue(100.0f);
    source.SetSampleText("1, 2");
    source.Step(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(source.m_playPosition, 0.0f);
    EXPECT_FLOAT_EQ(source.GetValue(), 1.0f);

    Fwd::JSONGraphSourceNode empty;
    empty.m_valueRangeMin.SetValue(5.0f);
    EXPECT_FLOAT_EQ(empty.GetValue(), 5.0f);
}

// A booth record: magic, booth, time stamp and the first expression score.
std::vector<uint8_t> GsBoothRecord(int32_t booth, float time, int32_t smile, uint32_t magic = 0xAABBCCDDu)
{
    std::vector<uint8_t> record(Fwd::EbayGraphSourceNode::kRecordSize, 0);
    std::memcpy(&record[0], &magic, 4);
    std::memcpy(&record[8], &booth, 4);
    std::memcpy(&record[12], &time, 4);
    std::memcpy(&record[436], &smile, 4);
    return record;
}

std::string GsReadFile(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return {};
    std::string bytes(size_t(file.GetSize()), '\0');
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

TEST(EbayGraphSourceTest, RecordingWritesEachNewBoothRecordOnceAndReadsBack)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("faces.frecord");
    Core::FileStream file;
    ASSERT_TRUE(file.Create(path, true, false));
    Fwd::EbayGraphSourceNode source;
    source.StartRecording(&file);

    // Frames: the booths' newest records; one seen before is not written again.
    const std::vector<uint8_t> a0 = GsBoothRecord(0, 1.0f, 10), b2 = GsBoothRecord(2, 0.5f, 20),
                               a1 = GsBoothRecord(0, 1.5f, 30);
    ASSERT_TRUE(source.SetLatestRecord(a0.data(), a0.size()));
    source.Step(0.0f);
    source.Step(0.1f);
    ASSERT_TRUE(source.SetLatestRecord(b2.data(), b2.size()));
    source.Step(0.2f);
    ASSERT_TRUE(source.SetLatestRecord(a1.data(), a1.size()));
    source.Step(0.3f);
    EXPECT_EQ(source.GetRecordCount(), 3u);
    source.StopRecording();
    EXPECT_FALSE(source.IsRecording());
    file.Close();

    const std::string bytes = GsReadFile(path);
    ASSERT_EQ(bytes.size(), 4u + 3u * 532u);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 3u);
    Core::FacialRecordingData data;
    ASSERT_TRUE(data.Load(path));
    ASSERT_EQ(data.GetNumRecords(), 3);
    const std::vector<uint8_t>* expected[] = {&a0, &b2, &a1};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(data.GetRecord(i), expected[i]->data(), 532), 0) << "record " << i;
}

TEST(EbayGraphSourceTest, RecordingWithoutRecordsHoldsOnlyTheCount)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("empty.frecord");
    {
        Core::FileStream file;
        ASSERT_TRUE(file.Create(path, true, false));
        Fwd::EbayGraphSourceNode source;
        source.StartRecording(&file);
        source.Step(0.0f);
        source.StopRecording();
    }
    EXPECT_EQ(GsReadFile(path), std::string(4, '\0'));
}

TEST(EbayGraphSourceTest, ForeignRecordsAreRefused)
{
    TessTest::LogCapture log(true);
    Fwd::EbayGraphSourceNode source;
    const std::vector<uint8_t> wrongMagic = GsBoothRecord(0, 1, 0, 0x12345678u), booth4 = GsBoothRecord(4, 1, 0),
                               negative = GsBoothRecord(-1, 1, 0), good = GsBoothRecord(3, 1, 0);
    EXPECT_FALSE(source.SetLatestRecord(wrongMagic.data(), wrongMagic.size()));
    EXPECT_FALSE(source.SetLatestRecord(booth4.data(), booth4.size()));
    EXPECT_FALSE(source.SetLatestRecord(negative.data(), negative.size()));
    EXPECT_FALSE(source.SetLatestRecord(good.data(), 531));
    EXPECT_FALSE(source.SetLatestRecord(nullptr, 532));
    EXPECT_TRUE(source.SetLatestRecord(good.data(), good.size()));
}

TEST(EbayGraphSourceTest, PlaybackWrapsTheTimeAndRecordsEveryFrame)
{
    // Booth 0 at 2, 3, 4 s; booth 1 at 2.5 and 3.5 s: a span of 2 s.
    std::vector<std::vector<uint8_t>> records = {GsBoothRecord(0, 2.0f, 1), GsBoothRecord(1, 2.5f, 2),
                                                 GsBoothRecord(0, 3.0f, 3), GsBoothRecord(1, 3.5f, 4),
                                                 GsBoothRecord(0, 4.0f, 5)};
    std::string bytes(4, '\0');
    const uint32_t n = uint32_t(records.size());
    std::memcpy(bytes.data(), &n, 4);
    for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    Core::MemStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0, Core::Stream::SeekSet);
    Core::FacialRecordingData recording;
    ASSERT_TRUE(recording.Read(stream));

    struct Case {
        int32_t booth;
        float time;
        int32_t record; // -1: none
    } cases[] = {
        {0, 0.0f, 0}, {0, 0.5f, 2}, {0, 1.0f, 2}, {0, 1.75f, 4}, {1, 0.0f, 1}, {1, 0.6f, 3},
        {1, 1.6f, -1}, // after booth 1's last record
        {0, 2.5f, 2},  // wrapped: 2.5 s is 0.5 s into the span
        {0, -1.5f, 2}, // before the start wraps the other way
        {2, 0.0f, -1}, // a booth without records
    };
    for (const Case& c : cases) {
        const uint8_t* found = Fwd::EbayGraphSourceNode::PlaybackRecord(recording, c.booth, c.time);
        const uint8_t* expected = c.record < 0 ? nullptr : recording.GetRecord(c.record);
        EXPECT_EQ(found, expected) << "booth " << c.booth << " at " << c.time;
    }

    // While a recording plays, a recording appends one record per booth
    // that has one every frame, repeated or not.
    TessTest::TempFolder folder;
    Core::FileStream file;
    ASSERT_TRUE(file.Create(folder.Disk("again.frecord"), true, false));
    Fwd::EbayGraphSourceNode source;
    source.m_playbackRecording = &recording;
    source.StartRecording(&file);
    source.Step(0.0f);
    source.Step(0.0f);
    EXPECT_EQ(source.GetRecordCount(), 4u);
    source.StopRecording();
}

} // namespace
