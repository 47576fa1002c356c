// Maya cache channels, descriptions, file naming, frame lookup on disk, interpolation and the memory window.
#include "sdk/fbx/components/aw/awcache/awCacheChannel.h"
#include "sdk/fbx/components/aw/awcache/awCacheDescription.h"
#include "sdk/fbx/components/aw/awcache/awCacheFile.h"
#include "sdk/fbx/core/FbxLog.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

awWideString MayaText(const char* text) { return awWideString(text, awEncoding::Utf8); }

std::vector<int32_t> MayaTimes(const awCacheChannel& channel)
{
    std::vector<int32_t> times;
    for (int i = 0; i < channel.sampleCount(); ++i) {
        int32_t t = 0;
        EXPECT_TRUE(channel.sampleTime(i, t));
        times.push_back(t);
    }
    return times;
}

} // namespace

TEST(MayaCacheChannel, TimeLineStaysRegularThenTurnsIrregular)
{
    awCacheChannel channel(MayaText("pts"), MayaText("positions"), 6);
    EXPECT_TRUE(channel.isEmpty());
    for (int32_t t : {0, 250, 500}) EXPECT_TRUE(channel.addSampleTime(t));
    EXPECT_EQ(channel.samplingType(), awCacheChannel::kRegular);
    EXPECT_EQ(channel.samplingRate(), 250);
    EXPECT_EQ(channel.startTime(), 0);
    EXPECT_EQ(channel.endTime(), 500);
    int32_t t = 0;
    EXPECT_TRUE(channel.previousSampleTime(250, t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(channel.nextSampleTime(250, t));
    EXPECT_EQ(t, 500);
    EXPECT_FALSE(channel.nextSampleTime(500, t));
    EXPECT_TRUE(channel.nextSampleTime(-10, t));
    EXPECT_EQ(t, 0);

    // Extending by one step keeps the grid; a time off the grid lists it.
    EXPECT_TRUE(channel.addSampleTime(-250));
    EXPECT_EQ(channel.samplingType(), awCacheChannel::kRegular);
    EXPECT_TRUE(channel.addSampleTime(600));
    EXPECT_EQ(channel.samplingType(), awCacheChannel::kIrregular);
    EXPECT_EQ(MayaTimes(channel), (std::vector<int32_t>{-250, 0, 250, 500, 600}));
    EXPECT_TRUE(channel.previousSampleTime(600, t));
    EXPECT_EQ(t, 500);
    EXPECT_TRUE(channel.hasSampleTime(600));
    EXPECT_FALSE(channel.hasSampleTime(550));
}

TEST(MayaCacheChannel, RegularChannelWithoutPositiveRateHasNoGrid)
{
    // A description may say so; nothing divides by the rate.
    for (int32_t rate : {0, -250}) {
        awCacheChannel channel(MayaText("c"), MayaText(""), 2);
        channel.setStartTime(0);
        channel.setEndTime(1000);
        channel.setSamplingRate(rate);
        int32_t t = 0;
        EXPECT_EQ(channel.sampleCount(), 0);
        EXPECT_FALSE(channel.previousSampleTime(500, t));
        EXPECT_FALSE(channel.nextSampleTime(500, t));
        EXPECT_FALSE(channel.hasSampleTime(500));
        EXPECT_FALSE(channel.addSampleTime(300));
    }
    // A grid claimed over the whole tick range counts without overflow and refuses to list itself.
    awCacheChannel wide(MayaText("w"), MayaText(""), 2);
    wide.setStartTime(INT32_MIN);
    wide.setEndTime(INT32_MAX);
    wide.setSamplingRate(1);
    EXPECT_EQ(wide.sampleCount(), INT32_MAX);
    EXPECT_FALSE(wide.addSampleTime(INT32_MAX - 1) && wide.samplingType() == awCacheChannel::kIrregular);
}

TEST(MayaCacheChannel, DefaultsAndHeldSamples)
{
    EXPECT_EQ(awCacheChannel(MayaText("i"), MayaText(""), 4).interpolation(), awCacheChannel::kPrevious);
    EXPECT_EQ(awCacheChannel(MayaText("u"), MayaText(""), 9).interpolation(), awCacheChannel::kPrevious);
    EXPECT_EQ(awCacheChannel(MayaText("v"), MayaText(""), 6).interpolation(), awCacheChannel::kLinear);

    awCacheChannel channel(MayaText("d"), MayaText(""), 2);
    const double first[2] = {1, 2}, second[2] = {3, 4};
    EXPECT_TRUE(channel.storeSample(first, 2, 250, true));
    EXPECT_TRUE(channel.storeSample(second, 2, 250, true));
    EXPECT_EQ(channel.heldSampleCount(), 1u);
    double out[2] = {};
    EXPECT_FALSE(channel.copySample(out, 3, 250));
    EXPECT_TRUE(channel.copySample(out, 2, 250));
    EXPECT_EQ(out[0], 3);
    EXPECT_TRUE(channel.storeSample(first, 2, 500, true));
    EXPECT_TRUE(channel.dropOneSampleNotIn({500}));
    EXPECT_EQ(channel.findSample(250), -1);
    EXPECT_EQ(channel.findSample(500), 0);
}

TEST(MayaCacheDescription, ReadsTheWrittenFormsAndRefusesBrokenOnes)
{
    TessTest::TempFolder folder;
    const std::string base = folder.Disk() + "/";
    struct Case {
        const char* name;
        std::string xml;
        bool ok;
    };
    const std::string channel =
        R"(<Channels><channel0 ChannelName="pts" ChannelType="FloatVectorArray" ChannelInterpretation="positions" )"
        R"(SamplingType="regular" SamplingRate="250" StartTime="250" EndTime="1000"/></Channels>)";
    const std::vector<Case> cases = {
        {"alias root", "<Alias_Cache_File><cacheType Type=\"OneFilePerFrame\"/></Alias_Cache_File>", true},
        // Each writer's day names its maker in the root: any "..._Cache_File" is a description.
        {"another maker's root", "<Maker_Cache_File><cacheType Type=\"OneFile\"/></Maker_Cache_File>", true},
        {"the suffix alone", "<_Cache_File><cacheType Type=\"OneFile\"/></_Cache_File>", false},
        {"other root", "<Cache><cacheType Type=\"OneFile\"/></Cache>", false},
        {"bad type", "<Vodoravo_Cache_File><cacheType Type=\"Many\"/></Vodoravo_Cache_File>", false},
        {"no type", "<Vodoravo_Cache_File><cacheType Format=\"mcx\"/></Vodoravo_Cache_File>", false},
        {"zero step", "<Vodoravo_Cache_File><cacheTimePerFrame TimePerFrame=\"0\"/></Vodoravo_Cache_File>", false},
        {"negative step", "<Vodoravo_Cache_File><cacheTimePerFrame TimePerFrame=\"-250\"/></Vodoravo_Cache_File>",
         false},
        {"step not a number", "<Vodoravo_Cache_File><cacheTimePerFrame TimePerFrame=\"x\"/></Vodoravo_Cache_File>",
         false},
        {"range", "<Vodoravo_Cache_File><time Range=\"-250--100\"/></Vodoravo_Cache_File>", true},
        {"range too wide", "<Vodoravo_Cache_File><time Range=\"0-99999999999\"/></Vodoravo_Cache_File>", false},
        {"channel", "<Vodoravo_Cache_File>" + channel + "</Vodoravo_Cache_File>", true},
        {"channel without end",
         "<Vodoravo_Cache_File><Channels><c ChannelName=\"a\" ChannelType=\"Double\" ChannelInterpretation=\"\" "
         "SamplingType=\"Regular\" SamplingRate=\"1\" StartTime=\"0\"/></Channels></Vodoravo_Cache_File>",
         false},
        {"not xml", "<Vodoravo_Cache_File>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = c.xml;
        folder.Write("d.xml", xml);
        awCacheDescription description(MayaText((base + "d.xml").c_str()));
        EXPECT_EQ(description.read(), c.ok);
        awCacheDescription fromText;
        EXPECT_EQ(fromText.readText(xml.data(), xml.size()), c.ok);
    }

    awCacheDescription description;
    const std::string xml = "<Alias_Cache_File><cacheType Type=\"OneFilePerFrame\"/><time Range=\"-250--100\"/>" +
                            channel + "</Alias_Cache_File>";
    ASSERT_TRUE(description.readText(xml.data(), xml.size()));
    EXPECT_EQ(description.cacheType(), 2);
    EXPECT_TRUE(description.format() == MayaText("mcc"));
    EXPECT_EQ(description.timePerFrame(), 250); // none given
    EXPECT_EQ(description.startTime(), -250);
    EXPECT_EQ(description.endTime(), -100);
    ASSERT_EQ(description.channelCount(), 1);
    EXPECT_EQ(description.channelDataType(0), 6);
    EXPECT_EQ(description.channelSamplingType(0), 1); // only "Regular" is regular
    EXPECT_EQ(description.channelSamplingRate(1), -1);
    EXPECT_EQ(description.channelSamplingType(1), 1);
}

TEST(MayaCacheDescription, WritesWhatItReadsBack)
{
    TessTest::TempFolder folder;
    const std::string base = folder.Disk() + "/";
    awCacheDescription description(MayaText((base + "c.xml").c_str()));
    description.setCacheType(1);
    description.setFormat(MayaText("mcx"));
    description.setVersion(MayaText("2.0"));
    description.setTimePerFrame(200);
    description.addExtra(MayaText("a < b & \"c\""));
    description.addChannel(MayaText("f"), 5, MayaText("weights"), 0, 200, 0, 400);
    description.addChannel(MayaText("p\xC3\xA9"), 6, MayaText("positions"), 1, 0, -200, 600);
    std::string text;
    ASSERT_TRUE(description.toText(text));
    EXPECT_EQ(text.find("<time"), std::string::npos); // no range given
    EXPECT_NE(text.find("ChannelType=\"UnknownData\""), std::string::npos);
    EXPECT_NE(text.find("<channel1 "), std::string::npos);
    ASSERT_TRUE(description.write());

    awCacheDescription back(MayaText((base + "c.xml").c_str()));
    ASSERT_TRUE(back.read());
    EXPECT_EQ(back.cacheType(), 1);
    EXPECT_TRUE(back.format() == MayaText("mcx"));
    EXPECT_EQ(back.timePerFrame(), 200);
    EXPECT_FALSE(back.hasRange());
    ASSERT_EQ(back.extras().size(), 1u);
    EXPECT_TRUE(back.extras()[0] == MayaText("a < b & \"c\""));
    ASSERT_EQ(back.channelCount(), 2);
    EXPECT_EQ(back.channelDataType(0), 0); // data type 5 has no name of its own
    awWideString name;
    EXPECT_TRUE(back.channelName(1, name));
    EXPECT_TRUE(name == MayaText("p\xC3\xA9"));
    EXPECT_EQ(back.channelStartTime(1), -200);
    EXPECT_EQ(back.channelSamplingType(1), 1);

    // Refused before anything is saved.
    for (int bad = 0; bad < 3; ++bad) {
        awCacheDescription broken(MayaText((base + "broken.xml").c_str()));
        if (bad == 0) broken.setCacheType(3);
        if (bad == 1) broken.addChannel(MayaText("x"), 2, MayaText(""), 2, 1, 0, 1);
        if (bad == 2) broken.setTimePerFrame(0);
        EXPECT_FALSE(broken.write());
        EXPECT_FALSE(std::filesystem::exists(base + "broken.xml"));
    }
}

TEST(MayaCacheFile, NamesItsFiles)
{
    awCacheFile cache;
    cache.setFolder(MayaText("C:\\c\\"));
    cache.setBaseName(MayaText("cache"));
    EXPECT_FALSE(cache.setTimePerFrame(0));
    EXPECT_FALSE(cache.setTimePerFrame(-1));
    EXPECT_EQ(cache.timePerFrame(), 250);
    struct Case {
        int32_t time;
        const char* format;
        const char* name;
    };
    for (const Case& c : {Case{500, "mcc", "C:\\c\\cacheFrame2.mc"}, Case{625, "mcc", "C:\\c\\cacheFrame2Tick125.mc"},
                          Case{790, "mcx", "C:\\c\\cacheFrame3Tick40.mcx"}, Case{0, "other", "C:\\c\\cacheFrame0.mc"},
                          Case{-500, "mcc", "C:\\c\\cacheFrame-2.mc"},
                          Case{-625, "mcc", "C:\\c\\cacheFrame-2Tick-125.mc"}}) {
        cache.setFormat(MayaText(c.format));
        EXPECT_STREQ(cache.frameFileName(c.time).utf8Text(), c.name);
    }
    cache.setFormat(MayaText("mcc"));
    EXPECT_STREQ(cache.descriptionFileName().utf8Text(), "C:\\c\\cache.xml");
    EXPECT_STREQ(cache.dataFileName().utf8Text(), "C:\\c\\cache.mc");

    // File counts: a one-file cache has 2; one file per frame 1 + the times of all channels.
    cache.setCacheType(awCacheFile::kOneFile);
    EXPECT_EQ(cache.fileCount(), 2);
    cache.setCacheType(awCacheFile::kOneFilePerFrame);
    EXPECT_EQ(cache.fileCount(), 0);
    int a = -1, b = -1;
    ASSERT_TRUE(cache.addChannel(MayaText("a"), MayaText(""), 6, a));
    EXPECT_FALSE(cache.addChannel(MayaText("a"), MayaText(""), 2, b));
    ASSERT_TRUE(cache.addChannel(MayaText("b"), MayaText(""), 2, b));
    EXPECT_EQ(b, 1);
    for (int32_t t : {0, 250}) cache.channel(a)->addSampleTime(t);
    for (int32_t t : {250, 500}) cache.channel(b)->addSampleTime(t);
    EXPECT_EQ(cache.fileCount(), 4);
    awWideString name;
    EXPECT_TRUE(cache.fileName(3, name));
    EXPECT_STREQ(name.utf8Text(), "C:\\c\\cacheFrame2.mc");
    EXPECT_FALSE(cache.fileName(4, name));
}

TEST(MayaCacheFile, FindsFramesOnDisk)
{
    TessTest::TempFolder folder;
    const std::string base = folder.Disk() + "/";
    for (const char* name : {"cacheFrame3Tick40.mcx", "cacheFrame9.mc", "cacheFrame0.mc", "cacheFrame12.mc",
                             "cache.xml", "otherFrame1.mc", "cacheFrame-1.mc"})
        folder.Write(name, "");
    awCacheFile cache;
    cache.setFolder(MayaText(base.c_str()));
    cache.setBaseName(MayaText("cache"));
    int index = 0;
    ASSERT_TRUE(cache.addChannel(MayaText("p"), MayaText(""), 6, index));
    cache.channel(index)->setStartTime(-250);
    cache.channel(index)->setEndTime(2000);
    cache.channel(index)->setSamplingRate(250);
    std::vector<int32_t> times;
    ASSERT_TRUE(cache.frameTimesOnDisk(times));
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<int32_t>{-250, 0, 790}));
}

TEST(MayaCacheFile, InterpolatesHeldSamples)
{
    awCacheFile cache;
    cache.setInMemory(true);
    int linear = 0, cubic = 0, stepped = 0, ints = 0;
    ASSERT_TRUE(cache.addChannel(MayaText("linear"), MayaText(""), 2, linear));
    ASSERT_TRUE(cache.addChannel(MayaText("cubic"), MayaText(""), 5, cubic));
    ASSERT_TRUE(cache.addChannel(MayaText("stepped"), MayaText(""), 6, stepped));
    ASSERT_TRUE(cache.addChannel(MayaText("ints"), MayaText(""), 4, ints));
    cache.setChannelInterpolation(cubic, awCacheChannel::kCubic);
    cache.setChannelInterpolation(stepped, awCacheChannel::kNext);
    const double d0 = 2.0, d1 = 4.0;
    EXPECT_TRUE(cache.writeChannel(linear, 0, &d0, 1));
    EXPECT_TRUE(cache.writeChannel(linear, 250, &d1, 1));
    for (int i = 0; i < 4; ++i) {
        const float f = float(i);
        EXPECT_TRUE(cache.writeChannel(cubic, i * 250, &f, 1));
        const float v[3] = {float(i), float(2 * i), 0};
        EXPECT_TRUE(cache.writeChannel(stepped, i * 250, v, 1));
        const int32_t n = 10 * i;
        EXPECT_TRUE(cache.writeChannel(ints, i * 250, &n, 1));
    }
    uint32_t count = 1;
    double d = 0;
    EXPECT_TRUE(cache.readChannel(linear, 125, &d, count, true));
    EXPECT_DOUBLE_EQ(d, 3.0);
    EXPECT_FALSE(cache.readChannel(linear, 125, &d, count, false));
    EXPECT_TRUE(cache.readChannel(linear, 900, &d, count, true)); // past the end: the last sample
    EXPECT_DOUBLE_EQ(d, 4.0);
    float f = 0;
    EXPECT_TRUE(cache.readChannel(cubic, 375, &f, count, true));
    EXPECT_FLOAT_EQ(f, 1.5f);
    float v[3] = {};
    EXPECT_TRUE(cache.readChannel(stepped, 300, v, count, true));
    EXPECT_FLOAT_EQ(v[1], 4.0f);
    int32_t n = 0;
    EXPECT_TRUE(cache.readChannel(ints, 499, &n, count, true));
    EXPECT_EQ(n, 10);
    // A caller's count that differs gets the sample's count back and nothing written.
    uint32_t wrong = 4;
    float untouched[12] = {7};
    EXPECT_FALSE(cache.readChannel(stepped, 250, untouched, wrong, true));
    EXPECT_EQ(wrong, 1u);
    EXPECT_EQ(untouched[0], 7);
    cache.setChannelInterpolation(linear, awCacheChannel::kNone);
    EXPECT_FALSE(cache.readChannel(linear, 125, &d, count, true));
}

namespace {
struct MayaCollectingListener : FbxMessageListener {
    std::vector<std::string> texts;
    void Receive(FbxMessage* message) override
    {
        char buffer[256] = {};
        if (auto* log = dynamic_cast<FbxLogMsg*>(message); log != nullptr && log->Format(buffer, sizeof buffer, nullptr))
            texts.push_back(buffer);
    }
};
} // namespace

TEST(MayaCacheFile, MemoryWindowAndItsFillReport)
{
    awCacheFile cache;
    cache.setWindowSize(2);
    EXPECT_EQ(cache.windowSize(), 3u);
    cache.setWindowSize(20);
    EXPECT_EQ(cache.shrinkWindow(), 2u);
    EXPECT_EQ(cache.windowSize(), 18u);
    cache.setWindowSize(3);
    EXPECT_EQ(cache.shrinkWindow(), 0u);
    EXPECT_EQ(cache.windowSize(), 3u);

    int index = 0;
    ASSERT_TRUE(cache.addChannel(MayaText("p"), MayaText(""), 2, index));
    for (int32_t t : {0, 250, 500, 750}) cache.channel(index)->addSampleTime(t);
    const double value = 1;
    cache.channel(index)->storeSample(&value, 1, 250, false);
    cache.setWindowTime(250);
    std::vector<int32_t> frames;
    ASSERT_TRUE(cache.windowFrames(frames));
    EXPECT_EQ(frames, (std::vector<int32_t>{250, 500, 0}));

    FbxMessageEmitter emitter;
    MayaCollectingListener listener;
    emitter.AddListener(&listener);
    cache.setMessageEmitter(&emitter);
    cache.setFillReport(true);
    testing::internal::CaptureStdout();
    int32_t next = -1;
    EXPECT_TRUE(cache.nextTimeToLoad(next));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(next, 500);
    ASSERT_EQ(listener.texts.size(), 1u);
    EXPECT_EQ(listener.texts[0], "cacheBuffer 33% full\n");
}

TEST(MayaCacheFile, CopiesChannelsAndSamplesToAnotherCache)
{
    awCacheFile source, target;
    source.setInMemory(true);
    target.setInMemory(true);
    int d = 0, v = 0, one = 0;
    ASSERT_TRUE(source.addChannel(MayaText("d"), MayaText("weights"), 2, d));
    ASSERT_TRUE(source.addChannel(MayaText("v"), MayaText("positions"), 6, v));
    ASSERT_TRUE(source.addChannel(MayaText("one"), MayaText(""), 1, one));
    source.addExtra(MayaText("note"));
    for (int32_t t : {0, 250}) {
        const double dv[2] = {double(t), 1};
        const float fv[3] = {float(t), 2, 3};
        EXPECT_TRUE(source.writeChannel(d, t, dv, 2));
        EXPECT_TRUE(source.writeChannel(v, t, fv, 1));
        EXPECT_TRUE(source.storeDouble(one, t, t / 10.0));
    }
    ASSERT_TRUE(source.copyChannelsTo(target));
    EXPECT_EQ(target.channelCount(), 3);
    ASSERT_EQ(target.extras().size(), 1u);
    EXPECT_TRUE(source.copySample(d, 125, target, d, 0)); // interpolated in the source
    EXPECT_TRUE(source.copySample(one, 250, target, one, 0));
    EXPECT_FALSE(source.copySample(d, 125, target, v, 0)); // other data type
    double out[2] = {};
    uint32_t count = 2;
    EXPECT_TRUE(target.readChannel(d, 125, out, count, false));
    EXPECT_DOUBLE_EQ(out[0], 125.0);
    double single = 0;
    EXPECT_TRUE(target.readDouble(one, 250, single));
    EXPECT_DOUBLE_EQ(single, 25.0);
}
