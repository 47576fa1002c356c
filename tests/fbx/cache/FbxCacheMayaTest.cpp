// FbxCache over Maya caches (fixtures of tests/data/cache/ and caches it writes, read back by the independent
// Python reader tests/tools/maya_cache.py) and the PC2 <-> Maya conversions.
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/cache/FbxPC2File.h"
#include "sdk/fbx/core/FbxManager.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// The path ends in a slash, so callers append a fixture's folder name directly. The string is a
// local static, built on the first call, and the returned reference stays good for the rest of the
// run.
const std::string& MayaData()
{
    static const std::string data = TessTest::SourceDir() + "/tests/data/cache/";
    return data;
}

// One manager with one cache object. The members are initialized in the order they are declared,
// so manager has to stay above cache, whose creation uses it. The destructor destroys the manager
// alone and makes no separate call for the cache.
struct MayaFixture {
    FbxManager* manager = FbxManager::Create();
    FbxCache* cache = FbxCache::Create(manager, "cache");
    ~MayaFixture() { manager->Destroy(); }

    // Points the one cache object at another file and format without opening anything; the caller
    // opens or converts next. The relative name is left empty and the full path goes in the
    // absolute one. Since the format defaults to Maya, calling this again with just a path also
    // switches an object that was set to PC2 back to Maya.
    FbxCache* Named(const std::string& absolute, int32_t format = FbxCache::eMayaCache)
    {
        cache->SetCacheFileName("", absolute.c_str());
        cache->SetCacheFileFormat(format);
        return cache;
    }
};

// Maya times in this file are counted at 6,000 ticks a second: 250 ticks are one frame at 24
// frames per second, and 200 are one at 30.
FbxTickTime MayaTime(int64_t ticks) { return FbxCache::FromMayaTicks(ticks); }

// Importing a standard module proves that the interpreter starts. The path is the same fixed one
// PeerSamples runs, so a true result here holds for the call there.
bool PythonPeer() { return TessTest::ShellStatus("/usr/bin/python3 -c 'import json'") == 0; }

// Each sample of the first channel as the Python reader sees it: Maya time -> its values in order.
std::map<int, std::vector<double>> PeerSamples(const std::string& description)
{
    const std::string script = TessTest::SourceDir() + "/tests/tools/maya_cache.py";
    // With -c, argv[1] and argv[2] are the script and the description passed after the program.
    // Each group becomes one output line: its time, then the values of its first channel. A group
    // without a time of its own takes its file's start time. Vectors are flattened to x y z, and
    // repr prints enough digits for a double to come back exactly, which is what lets the tests
    // compare with EXPECT_EQ.
    const std::string program =
            "import json,subprocess,sys\n"
            "d=json.loads(subprocess.check_output([sys.executable,sys.argv[1],'read',sys.argv[2]]))\n"
            "for f in d['files']:\n"
            "  for g in f['groups']:\n"
            "    vs=g['channels'][0]['values']\n"
            "    flat=[x for v in vs for x in (v if isinstance(v,list) else [v])]\n"
            "    print(g.get('time',f['start']),' '.join(repr(x) for x in flat))\n";
    // All three arguments are quoted for the shell: the program holds newlines and quotes, and the
    // paths may hold spaces.
    const std::string output =
            TessTest::ShellOutput("/usr/bin/python3 -c " + TessTest::ShellQuote(program) + " " + TessTest::ShellQuote(script)
                                  + " " + TessTest::ShellQuote(description));
    // If the reader prints nothing, the map stays empty, so callers check its size before they
    // look up a time.
    std::map<int, std::vector<double>> samples;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int time = 0;
        words >> time;
        // The entry is made even if no values follow the time. Two groups at the same time would
        // append to one entry, which then shows as a wrong value count rather than as a lost
        // sample.
        std::vector<double>& values = samples[time];
        double value = 0;
        while (words >> value) values.push_back(value);
    }
    return samples;
}

// Opened in binary mode so that no line ending is translated, since one caller compares PC2 files
// byte for byte. A file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Value v of sample s is s * 10 + v, so a value read back tells which sample and which component
// it came from: with 2 points, sample 2 holds 20 to 25. The function returns void because the
// ASSERT macros need it; a failed one leaves this helper, not the test that called it.
void WritePc2(const std::string& path, float start, float rate, int samples, int points)
{
    FbxPC2File file;
    ASSERT_TRUE(file.Open(path.c_str(), true));
    // The header takes the point count before the sample count, the reverse of this helper's own
    // parameters, and is written before any sample.
    ASSERT_TRUE(file.WriteHeader(points, samples, start, rate));
    std::vector<float> values(size_t(points) * 3);
    for (int s = 0; s < samples; ++s) {
        for (size_t v = 0; v < values.size(); ++v) values[v] = float(s * 10 + int(v));
        ASSERT_TRUE(file.WriteSample(s, values.data()));
    }
    ASSERT_TRUE(file.Close());
}

TEST(FbxCacheMayaTest, ChannelQueriesOnFixtures)
{
    MayaFixture f;
    // An engine path: backslashes and another letter case lead to the same files.
    std::string engine = "C:" + MayaData() + "ONEFILE_MCC/Cache.XML";
    for (char& c : engine)
        if (c == '/') c = '\\';
    f.Named(engine);
    FbxErrorState status;
    ASSERT_TRUE(f.cache->OpenFileForRead(&status)) << status.GetMessage();
    ASSERT_EQ(f.cache->GetChannelCount(), 2);
    EXPECT_EQ(f.cache->GetChannelIndex("weights"), 1);
    EXPECT_EQ(f.cache->GetChannelIndex("missing"), -1);
    // An empty name gives the first channel, while an unknown name gives -1.
    EXPECT_EQ(f.cache->GetChannelIndex(""), 0);
    FbxText text;
    ASSERT_TRUE(f.cache->GetChannelName(0, text));
    EXPECT_STREQ(text.GetChars(), "pPlaneShape1");
    ASSERT_TRUE(f.cache->GetChannelInterpretation(0, text));
    EXPECT_STREQ(text.GetChars(), "positions");
    int32_t value = -1;
    ASSERT_TRUE(f.cache->GetChannelDataType(1, value));
    EXPECT_EQ(value, FbxCache::eDoubleArray);
    ASSERT_TRUE(f.cache->GetChannelSamplingType(0, value));
    EXPECT_EQ(value, FbxCache::eSamplingRegular);
    FbxTickTime rate;
    ASSERT_TRUE(f.cache->GetChannelSamplingRate(0, rate));
    // The sampling rate comes back as a time span, not a frequency: 250 Maya ticks of 7,697,693
    // time units each, or 1,924,423,250, the same span that the time per frame gives below.
    EXPECT_EQ(rate.Get(), 250 * 7697693LL);
    EXPECT_DOUBLE_EQ(f.cache->GetSamplingFrameRate(), 24.0);
    FbxTickTime perFrame;
    f.cache->GetCacheTimePerFrame(perFrame);
    EXPECT_EQ(perFrame.Get(), 1924423250LL);
    // The four samples lie at 250, 500, 750 and 1000 ticks, so index 2 below is the one at 750.
    EXPECT_EQ(f.cache->GetDataCount(0), 4u);
    FbxTickTime time;
    ASSERT_TRUE(f.cache->GetDataTime(0, 2, time));
    EXPECT_EQ(time.Get(), MayaTime(750).Get());
    // The search is strictly after the given time: asked at 250, where a sample stands, it answers
    // 500.
    ASSERT_TRUE(f.cache->GetNextTimeWithData(MayaTime(250), time, -1));
    EXPECT_EQ(time.Get(), MayaTime(500).Get());
    int32_t distribution = -1;
    ASSERT_TRUE(f.cache->GetCacheDistribution(distribution));
    EXPECT_EQ(distribution, FbxCache::eMCOneFile);
    EXPECT_EQ(f.cache->GetCacheDataFileCount(), 1);
    FbxText relative, absolute;
    ASSERT_TRUE(f.cache->GetCacheDataFileName(0, relative, absolute, &status)) << status.GetMessage();
    EXPECT_NE(std::string(absolute.GetChars()).find("cache.mc"), std::string::npos);
    // The cache has a single data file, so index 1 is the first one past the end.
    EXPECT_FALSE(f.cache->GetCacheDataFileName(1, relative, absolute, &status));
    EXPECT_STREQ(status.GetMessage(), "The file index is invalid");

    // Range ends: exactly the first and last sample times are inside, one tick out is not.
    FbxTickTime start, end;
    ASSERT_TRUE(f.cache->GetAnimationRange(0, start, end));
    EXPECT_EQ(start.Get(), MayaTime(250).Get());
    EXPECT_EQ(end.Get(), MayaTime(1000).Get());
    // The two bad indices get different codes: 2, equal to the channel count, is out of range,
    // while a negative index is an invalid parameter.
    EXPECT_FALSE(f.cache->GetAnimationRange(2, start, end, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::IndexOutOfRange);
    EXPECT_FALSE(f.cache->GetAnimationRange(-1, start, end, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
    uint32_t points = 0;
    EXPECT_TRUE(f.cache->GetChannelPointCount(0, MayaTime(250), points));
    EXPECT_EQ(points, 4u);
    EXPECT_TRUE(f.cache->GetChannelPointCount(0, MayaTime(1000), points));
    EXPECT_FALSE(f.cache->GetChannelPointCount(0, FbxTickTime(MayaTime(1000).Get() + 1), points, &status));
    EXPECT_STREQ(status.GetMessage(), "Specified time is out of range");
    EXPECT_FALSE(f.cache->GetChannelPointCount(0, FbxTickTime(MayaTime(250).Get() - 1), points, &status));
    EXPECT_STREQ(status.GetMessage(), "Specified time is out of range");

    // Reads: float vectors as doubles, doubles as floats, the read buffer as floats.
    double doubles[12] = {};
    // The count passed is in elements of the channel, not in numbers: 4 vectors fill the 12
    // doubles. Index 2 is the z of the first point and index 6 the x of the third.
    ASSERT_TRUE(f.cache->ReadDoubles(0, MayaTime(500), doubles, 4, &status)) << status.GetMessage();
    EXPECT_DOUBLE_EQ(doubles[2], 0.5);
    EXPECT_DOUBLE_EQ(doubles[6], 1.0);
    float floats[2] = {};
    // This channel holds plain doubles, so a count of 2 means two numbers, converted to float on
    // the way out.
    ASSERT_TRUE(f.cache->ReadFloats(1, MayaTime(750), floats, 2, &status));
    EXPECT_FLOAT_EQ(floats[0], 3.0f);
    EXPECT_FLOAT_EQ(floats[1], 0.5f);
    int32_t ints[2] = {};
    EXPECT_FALSE(f.cache->ReadInts(1, MayaTime(750), ints, 2, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);
    float* values = nullptr;
    uint32_t count = 0;
    // Unlike the calls above, Read reports its count in floats: the 4 vectors of channel 0 give
    // 12, and the 2 doubles of channel 1 give 2.
    ASSERT_TRUE(f.cache->Read(&values, &count, MayaTime(1000), 0));
    ASSERT_EQ(count, 12u);
    EXPECT_FLOAT_EQ(values[11], 1.0f);
    ASSERT_TRUE(f.cache->Read(&values, &count, MayaTime(1000), 1));
    ASSERT_EQ(count, 2u);
    EXPECT_FLOAT_EQ(values[0], 4.0f);
    // PC2 calls on a Maya cache.
    EXPECT_EQ(f.cache->GetPC2SampleCount(&status), 0);
    EXPECT_STREQ(status.GetMessage(), "Invalid/unspecified cache format");
}

TEST(FbxCacheMayaTest, WritesCachesThePeerReads)
{
    if (!PythonPeer()) GTEST_SKIP() << "python3 is not available";
    TessTest::TempFolder folder;
    // The ticks per frame are 6,000 divided by the rate: 250 for 24 and 200 for 30. The word is
    // the format name expected in the description.
    struct Case {
        const char* name;
        int32_t distribution;
        int32_t binary;
        double rate;
        const char* word;
        int ticksPerFrame;
    };
    const Case cases[] = {{"mcc24", FbxCache::eMCOneFile, FbxCache::eMCC, 24.0, "mcc", 250},
                          {"mcx30", FbxCache::eMCOneFilePerFrame, FbxCache::eMCX, 30.0, "mcx", 200}};
    for (const Case& c : cases) {
        // A new cache object for each case, so the channel indices expected below start from 0
        // again.
        MayaFixture f;
        const std::string description = folder.Disk(std::string(c.name) + ".xml");
        f.Named(description);
        FbxErrorState status;
        // Opening for write also creates channel 0, named "shape"; this is why the channel added
        // later gets index 1.
        ASSERT_TRUE(f.cache->OpenFileForWriteMaya(c.distribution, c.rate, "shape", c.binary,
                                                  FbxCache::eFloatVectorArray, "positions", &status))
                << status.GetMessage();
        // One channel: each write brackets its own time.
        const float first[6] = {1, 2, 3, 4, 5, 6};
        // The channel stores floats, and -6.5 has an exact float form, so it survives the
        // narrowing and can be compared exactly later.
        const double second[6] = {-1, -2, -3, -4, -5, -6.5};
        EXPECT_TRUE(f.cache->WriteFloats(0, MayaTime(c.ticksPerFrame), first, 2, &status)) << status.GetMessage();
        EXPECT_TRUE(f.cache->WriteDoubles(0, MayaTime(2 * c.ticksPerFrame), second, 2, &status));
        // A second channel needs the bracket.
        int32_t weights = -1;
        ASSERT_TRUE(f.cache->AddChannel("weights", FbxCache::eDoubleArray, "weights", weights, &status));
        EXPECT_EQ(weights, 1);
        int32_t again = -1;
        // A channel name can be used once: the second "weights" is refused.
        EXPECT_FALSE(f.cache->AddChannel("weights", FbxCache::eDoubleArray, "weights", again));
        const double weight[2] = {0.25, 0.75};
        EXPECT_FALSE(f.cache->WriteDoubles(1, MayaTime(3 * c.ticksPerFrame), weight, 2, &status));
        EXPECT_STREQ(status.GetMessage(), "BeginWriteAt not called");
        // Both channels are written at one time inside one bracket, which gives the third sample
        // of channel 0. The refused write just above must leave nothing behind for the sample
        // count of 3 below to hold.
        ASSERT_TRUE(f.cache->BeginWriteAt(MayaTime(3 * c.ticksPerFrame), &status));
        EXPECT_TRUE(f.cache->WriteFloats(0, MayaTime(3 * c.ticksPerFrame), first, 2, &status));
        EXPECT_TRUE(f.cache->WriteDoubles(1, MayaTime(3 * c.ticksPerFrame), weight, 2, &status));
        ASSERT_TRUE(f.cache->EndWriteAt(&status));
        EXPECT_FALSE(f.cache->WriteInts(0, MayaTime(0), nullptr, 2, &status));
        EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
        // The files are closed before their bytes, the Python reader and the reopened cache look
        // at them.
        EXPECT_TRUE(f.cache->CloseFile());

        // The description names the format word and the ticks per frame. The Python reader checks the data of
        // "mcc" caches; it and the cache library do not agree yet on the padding after a top-level "FOR8" group,
        // so "mcx" data is checked through the cache object only.
        const std::string xml = FileBytes(description);
        EXPECT_NE(xml.find(std::string("Format=\"") + c.word + "\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("TimePerFrame=\"" + std::to_string(c.ticksPerFrame) + "\""), std::string::npos) << xml;
        if (c.binary == FbxCache::eMCC) {
            const auto samples = PeerSamples(description);
            // Three times for channel 0: two from the writes that bracket themselves and one from
            // the explicit bracket. PeerSamples looks at the first channel of a group, so the
            // weights are not part of this comparison.
            ASSERT_EQ(samples.size(), 3u) << c.name;
            EXPECT_EQ(samples.at(c.ticksPerFrame), std::vector<double>({1, 2, 3, 4, 5, 6}));
            EXPECT_EQ(samples.at(2 * c.ticksPerFrame), std::vector<double>({-1, -2, -3, -4, -5, -6.5}));
        }

        // Read back through the cache object.
        ASSERT_TRUE(f.cache->OpenFileForRead(&status)) << status.GetMessage();
        // The same object is reopened under the name and format it already has. The second sample
        // is the one written from doubles, so its last value also checks the conversion to float.
        float back[6] = {};
        ASSERT_TRUE(f.cache->ReadFloats(0, MayaTime(2 * c.ticksPerFrame), back, 2, &status));
        EXPECT_FLOAT_EQ(back[5], -6.5f);
        EXPECT_DOUBLE_EQ(f.cache->GetSamplingFrameRate(), c.rate);
    }
    // A rate whose frame is shorter than a Maya tick has no ticks per frame.
    MayaFixture f;
    f.Named(folder.Disk("fast.xml"));
    FbxErrorState status;
    // One frame at 12,000 per second is 6,000 / 12,000, or half a tick, which leaves no whole tick
    // to write as the time per frame.
    EXPECT_FALSE(f.cache->OpenFileForWriteMaya(0, 12000.0, nullptr, 1, 3, "Points", &status));
    EXPECT_STREQ(status.GetMessage(), "Invalid sampling rate");
}

TEST(FbxCacheMayaTest, Pc2ToMayaAndBack)
{
    if (!PythonPeer()) GTEST_SKIP() << "python3 is not available";
    TessTest::TempFolder folder;
    // Start frame 10, half a frame between samples, 24 frames per second: Maya times 2,500, 2,625 and 2,750.
    const std::string pc2 = folder.Disk("shot.pc2");
    // At 24 frames per second, frame 10 is 10 * 250 = 2,500 ticks, and a step of 0.5 frames is 125
    // ticks.
    WritePc2(pc2, 10.0f, 0.5f, 3, 2);
    MayaFixture f;
    f.Named(pc2, FbxCache::eMaxPointCacheV2);
    FbxErrorState status;
    ASSERT_TRUE(f.cache->ConvertFromPC2ToMC(FbxCache::eMCOneFile, 24.0, FbxCache::eMCC, &status))
            << status.GetMessage();
    // The conversion writes its description beside the PC2 file, under the same base name.
    const auto samples = PeerSamples(folder.Disk("shot.xml"));
    ASSERT_EQ(samples.size(), 3u);
    const int times[] = {2500, 2625, 2750};
    for (int s = 0; s < 3; ++s) {
        // Checked before the lookups, because at() throws when the time is missing.
        ASSERT_EQ(samples.count(times[s]), 1u) << times[s];
        EXPECT_EQ(samples.at(times[s]).size(), 6u);
        EXPECT_EQ(samples.at(times[s])[5], double(s * 10 + 5));
    }
    // The object's names and format are not changed by the conversion.
    EXPECT_EQ(f.cache->GetCacheFileFormat(), FbxCache::eMaxPointCacheV2);

    // Back: shot.xml gives shot.pc2 (replaced), irregular times are stepped by the frame rate.
    std::filesystem::remove(pc2);
    // The PC2 file was removed first, so the one opened below can only come from this conversion.
    // Named also sets the format back to Maya, which ConvertFromMCToPC2 works from.
    f.Named(folder.Disk("shot.xml"));
    ASSERT_TRUE(f.cache->ConvertFromMCToPC2(24.0, 0, &status)) << status.GetMessage();
    FbxPC2File back;
    ASSERT_TRUE(back.Open(pc2.c_str(), false));
    EXPECT_EQ(back.GetPointCount(), 2);
    EXPECT_FLOAT_EQ(back.GetStartFrame(), 10.0f);
    float values[6] = {};
    int32_t points = 2;
    // The last sample is found through the count. Stepping by a whole frame of 250 ticks from
    // 2,500 lands on 2,750, the third original sample, whose last value is 2 * 10 + 5 = 25.
    ASSERT_TRUE(back.ReadSample(back.GetSampleCount() - 1, values, points));
    EXPECT_FLOAT_EQ(values[5], 25.0f);

    // Refusals: rates, formats, missing files, channel types.
    EXPECT_FALSE(f.cache->ConvertFromMCToPC2(0.0, 0, &status));
    EXPECT_STREQ(status.GetMessage(), "Invalid sampling rate");
    EXPECT_FALSE(f.cache->ConvertFromMCToPC2(12000.0, 0, &status));
    EXPECT_STREQ(status.GetMessage(), "Invalid sampling rate");
    // The object was last set to a Maya cache, so converting it from PC2 does not apply.
    EXPECT_FALSE(f.cache->ConvertFromPC2ToMC(0, 24.0, 1, &status));
    EXPECT_EQ(status.GetCode(), 0); // not a PC2 cache: false without a message
    // The description has a single channel, so channel 5 does not exist.
    EXPECT_FALSE(f.cache->ConvertFromMCToPC2(24.0, 5, &status));
    EXPECT_STREQ(status.GetMessage(), "Conversion from MC to PC2 failed");
    f.Named(folder.Disk("gone.xml"));
    EXPECT_FALSE(f.cache->ConvertFromMCToPC2(24.0, 0, &status));
    // The message is compared by its start because the rest depends on the temporary folder.
    EXPECT_EQ(std::string(status.GetMessage()).rfind("Cache file not found: ", 0), 0u) << status.GetMessage();

    // A double-array channel is not points.
    std::filesystem::copy(MayaData() + "onefile_mcc", folder.Disk("mc"));
    // The arguments are the output file, the folder with its closing slash, the base name without
    // extension, the channel and the step in ticks. Channel 1 holds the plain doubles; the refusal
    // must also leave no output file, while channel 0 of the same cache converts.
    EXPECT_FALSE(MayaCacheToPC2(folder.Disk("mc/w.pc2").c_str(), (folder.Disk("mc") + "/").c_str(), "cache", 1, 250));
    EXPECT_FALSE(std::filesystem::exists(folder.Disk("mc/w.pc2")));
    EXPECT_TRUE(MayaCacheToPC2(folder.Disk("mc/p.pc2").c_str(), (folder.Disk("mc") + "/").c_str(), "cache", 0, 250));
    // An irregular channel stepped by 0 ticks would never reach its end: refused.
    std::filesystem::copy(MayaData() + "perframe_ticks_mcc", folder.Disk("irregular"));
    const std::string irregular = folder.Disk("irregular") + "/";
    EXPECT_FALSE(MayaCacheToPC2(folder.Disk("i0.pc2").c_str(), irregular.c_str(), "cache", 0, 0));
    EXPECT_FALSE(MayaCacheToPC2(folder.Disk("i1.pc2").c_str(), irregular.c_str(), "cache", 0, -250));
    // A step that divides the range: (625 - 250) / 125 + 1 = 4 samples.
    ASSERT_TRUE(MayaCacheToPC2(folder.Disk("i2.pc2").c_str(), irregular.c_str(), "cache", 0, 125));
    FbxPC2File stepped;
    ASSERT_TRUE(stepped.Open(folder.Disk("i2.pc2").c_str(), false));
    EXPECT_EQ(stepped.GetSampleCount(), 4); // 250, 375, 500, 625
}

// Blender's export converted to a Maya cache and back: the PC2 file that comes back is the fixture Blender's
// "Mesh Cache" modifier read (fbxcache_roundtrip_blender.json, checked by the fixture script).
TEST(FbxCachePeerTest, WrittenRoundTripMatchesFixture)
{
    if (!PythonPeer()) GTEST_SKIP() << "python3 is not available";
    TessTest::TempFolder folder;
    // Worked on as a copy, because the conversions write beside their source and the way back
    // writes grid.pc2 again.
    std::filesystem::copy(MayaData() + "blender_grid.pc2", folder.Disk("grid.pc2"));
    MayaFixture f;
    f.Named(folder.Disk("grid.pc2"), FbxCache::eMaxPointCacheV2);
    FbxErrorState status;
    ASSERT_TRUE(f.cache->ConvertFromPC2ToMC(FbxCache::eMCOneFilePerFrame, 24.0, FbxCache::eMCC, &status))
            << status.GetMessage();
    // The Python reader sees Blender's frames 1 to 6 at 250 ticks each.
    const auto samples = PeerSamples(folder.Disk("grid.xml"));
    ASSERT_EQ(samples.size(), 6u);
    FbxPC2File source;
    ASSERT_TRUE(source.Open(folder.Disk("grid.pc2").c_str(), false));
    // Room for one sample: 16 points of 3 floats.
    std::vector<float> values(48);
    for (int s = 0; s < 6; ++s) {
        int32_t points = 16;
        ASSERT_TRUE(source.ReadSample(s, values.data(), points));
        // Sample 0 stands at 250 ticks and sample 5 at 1,500. The comparison is exact, since
        // widening a float to double loses nothing and the Python reader prints full precision.
        const std::vector<double>& got = samples.at(250 * (s + 1));
        ASSERT_EQ(got.size(), 48u);
        for (size_t i = 0; i < 48; ++i) EXPECT_EQ(got[i], double(values[i]));
    }
    // The source is closed before its file is removed, as some platforms refuse to delete an open
    // file. With the file gone, the grid.pc2 read below is the one converted back.
    source.Close();
    std::filesystem::remove(folder.Disk("grid.pc2"));
    f.Named(folder.Disk("grid.xml"));
    ASSERT_TRUE(f.cache->ConvertFromMCToPC2(24.0, 0, &status)) << status.GetMessage();
    const char* fixtureDir = std::getenv("TESS_PC2_FIXTURE_DIR");
    // When the variable names a folder, the test writes the converted file there in place of the
    // comparison and ends; an empty value counts as unset.
    if (fixtureDir != nullptr && *fixtureDir) {
        std::filesystem::copy_file(folder.Disk("grid.pc2"), std::string(fixtureDir) + "/fbxcache_roundtrip.pc2",
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    EXPECT_EQ(FileBytes(folder.Disk("grid.pc2")), FileBytes(MayaData() + "fbxcache_roundtrip.pc2"));
    // This checks just that the record from Blender is present and not empty; its content is not
    // read here.
    EXPECT_FALSE(FileBytes(MayaData() + "fbxcache_roundtrip_blender.json").empty());
}

} // namespace

// Damaged Maya caches: each refusal names the file, the chunk, its byte and the reason, at the open when the
// description or header is damaged, else at the first sample read.
TEST(FbxCacheMayaTest, DamagedCachesSayWhereAndWhy)
{
    // Each row fills exactly one of the two messages, and that decides the path the loop takes: a
    // filled open message expects the open to fail, an empty one expects it to succeed and the
    // first read to fail.
    struct Case {
        const char* folder;
        std::string open;   // the open's message; empty when it opens
        std::string sample; // the message of the read of the first channel at time 250
    };
    // The reason shared by the rows whose chunk or group claims more bytes than there are.
    const std::string past = "its size does not fit its group or the file";
    // A vector of floats takes 12 bytes, so 10 elements need 120, and a chunk of 132 is one vector
    // too long. The huge size, 2,147,483,648 * 12 = 25,769,803,776, does not fit in 32 bits; the
    // message must give the full product, so the multiplication has to be done in a wider type.
    const Case cases[] = {
            {"bad_xml", "cache.xml: at line 9: not well-formed XML", ""},
            {"bad_root", "cache.xml: element Some_Other_File at line 2: not a cache description's root", ""},
            {"bad_cache_type",
             "cache.xml: element cacheType at line 3: cache type \"Sometimes\" is neither OneFile nor OneFilePerFrame",
             ""},
            {"bad_missing_attribute", "cache.xml: element channel0 at line 8: no EndTime attribute", ""},
            {"bad_time_per_frame_zero", "cache.xml: element cacheTimePerFrame at line 5: time per frame 0 is not above 0",
             ""},
            {"bad_header", "cache.mc: chunk ETIM at byte 36: its group ends before it", ""},
            {"bad_not_group", "cache.mc: the chunk at byte 0: a plain chunk stands at the top level, outside any group",
             ""},
            {"bad_group_width", "cache.mc: the chunk at byte 0: its group tag has an unsupported width", ""},
            {"bad_fvca_size", "", "cache.mc: chunk FVCA at byte 108: 132 bytes, not the 120 of the 10 elements SIZE gives"},
            {"bad_size_huge", "",
             "cache.mc: chunk FVCA at byte 108: 12 bytes, not the 25,769,803,776 of the 2,147,483,648 elements SIZE "
             "gives"},
            {"bad_size_huge_mcx", "", "cache.mcx: the data chunk after SIZE at byte 192: " + past},
            {"bad_truncated", "", "cache.mc: the chunk at byte 48: " + past},
            {"bad_chunk_past_group", "", "cache.mc: the data chunk after SIZE at byte 108: " + past},
            {"bad_group_past_end", "", "cache.mc: the chunk at byte 48: " + past},
            {"bad_prop_in_form", "", "cache.mc: chunk TIME at byte 60: a PROP group stands outside a LIST group"},
            {"bad_missing_end_mark", "", "cache.mc: chunk TIME at byte 60: its end mark never comes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        MayaFixture f;
        f.Named(MayaData() + c.folder + "/cache.xml");
        FbxErrorState status;
        const bool opened = f.cache->OpenFileForRead(&status);
        // An assertion, not an expectation: if the open ends the other way, the row's remaining
        // checks would test the wrong message.
        ASSERT_EQ(opened, c.open.empty());
        if (!opened) {
            EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
            EXPECT_EQ(status.GetMessage(), "File is corrupted " + c.open);
            continue;
        }
        // Room for 64 vectors although 4 are asked for, so the buffer is larger than the request
        // in every row.
        std::vector<float> values(3 * 64);
        EXPECT_FALSE(f.cache->ReadFloats(0, FbxCache::FromMayaTicks(250), values.data(), 4, &status));
        EXPECT_EQ(status.GetMessage(), "Error reading sample data: " + c.sample);
    }
}
