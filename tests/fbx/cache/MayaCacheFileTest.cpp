// Maya cache data files and the cache handle: the chunk layout, width choice, time search, the checks on counts
// read from files, cache names that look like commands, stepping around missing frames, and round trips with the
// Python peer (tests/tools/maya_cache.py) in both directions.
#include "sdk/fbx/cache/FbxMayaCacheFile.h"
#include "sdk/fbx/components/aw/awcache/awCacheChannel.h"
#include "sdk/fbx/components/aw/awcache/awCacheFile.h"
#include "sdk/fbx/components/aw/awcache/awCacheFileIffIO.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

awWideString CacheText(const std::string& text) { return awWideString(text.c_str(), awEncoding::Utf8); }

// Reads the most significant byte first, the order the chunk sizes and times are stored in: 00 00
// 01 F4 gives 256 + 244 = 500. There is no bounds check here, so the caller has to know that four
// bytes exist from at onwards.
uint32_t Big32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Past the end this answers an empty string, so a comparison in a test fails with a readable
// message and no byte outside the buffer is touched.
std::string Tag(const std::vector<uint8_t>& bytes, size_t at)
{
    return at + 4 <= bytes.size() ? std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4) : "";
}

// A FOR4 file written byte by byte: chunks appended with their big-endian sizes and 4-byte padding.
struct MayaIffBytes {
    std::string bytes;
    static std::string Be32(uint32_t v)
    {
        // The braces build a string of exactly four chars, so zero bytes are kept: Be32(500) is 00
        // 00 01 F4, not a string cut at its first NUL.
        return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    static std::string Chunk(const std::string& tag, const std::string& data)
    {
        // The size field holds the length before padding. Tag and size together take 8 bytes, so
        // padding the whole chunk to a multiple of 4 pads the data too: 5 bytes of data give a
        // size of 5 and a chunk of 16 bytes.
        std::string c = tag + Be32(uint32_t(data.size())) + data;
        while (c.size() % 4 != 0) c += '\0';
        return c;
    }
    static std::string Group(const std::string& type, const std::string& body)
    {
        // A group's size counts its four-byte type and its body, but not FOR4 or the size field
        // itself. The group in Header has three chunks of 12 bytes, so it says 40 and takes 48.
        return "FOR4" + Be32(uint32_t(4 + body.size())) + type + body;
    }
    static std::string Header(uint32_t t)
    {
        // Length 4 takes the terminating NUL of "0.1" into the chunk, which also makes padding
        // unnecessary. Start and end time are equal, as in a file that holds one frame.
        return Group("CACH", Chunk("VRSN", std::string("0.1", 4)) + Chunk("STIM", Be32(t)) + Chunk("ETIM", Be32(t)));
    }
};

// Describes one channel whose frames are 250 apart and whose start and end are both 0, so its one
// frame is number 0. Some tests edit this text by searching for its literal pieces, so a change of
// wording or attribute order here can break them.
const char* const kPerFrameDescription =
    "<Vodoravo_Cache_File><cacheType Type=\"OneFilePerFrame\" Format=\"mcc\"/>"
    "<cacheTimePerFrame TimePerFrame=\"250\"/><cacheVersion Version=\"2.0\"/><Channels>"
    "<channel0 ChannelName=\"pts\" ChannelType=\"FloatVectorArray\" ChannelInterpretation=\"positions\" "
    "SamplingType=\"Regular\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"0\"/></Channels></Vodoravo_Cache_File>";

// The value of component k of a test sample at time t, exact in every data type.
double CacheValue(int32_t t, size_t k) { return double(t) / 250.0 + double(k) * 0.25 - 1.0; }

// One channel of the round trip. CacheSample fixes what the type codes mean: 2 is double, 3 double
// vector, 4 int32, 5 float and 6 float vector.
struct CacheChannelRow {
    const char* name;
    int type;
    uint32_t count; // elements (vectors for the vector types)
};
// One row for each type code from 2 to 6. The round trip writes by position in this table and has
// the row count 5 written into its loops, so a new row means changing those too.
const CacheChannelRow kCacheChannels[] = {
    {"dbl", 2, 3}, {"dvec", 3, 2}, {"ints", 4, 4}, {"flt", 5, 3}, {"fvec", 6, 2}};

// Scalars in one sample: "dvec" has 2 vectors and so 6 components, while "ints" has 4 elements and
// 4 components.
size_t Components(const CacheChannelRow& c) { return c.type == 3 || c.type == 6 ? c.count * 3 : c.count; }

// A sample's values as bytes of the channel's type.
std::vector<uint8_t> CacheSample(const CacheChannelRow& c, int32_t t)
{
    const size_t n = Components(c);
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < n; ++k) {
        // Values move in quarter steps, which double and float both hold exactly. At t = 500 and k
        // = 1 this is 2 + 0.25 - 1 = 1.25. Results can therefore be compared byte for byte,
        // without a tolerance.
        const double v = CacheValue(t, k);
        if (c.type == 2 || c.type == 3) {
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 8);
        } else if (c.type == 4) {
            // Times 4 turns the quarter steps into whole numbers, so the conversion drops nothing:
            // 1.25 becomes 5. CacheNumbers must use the same factor, or the two forms of a sample
            // no longer agree.
            const int32_t i = int32_t(v * 4);
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&i), reinterpret_cast<const uint8_t*>(&i) + 4);
        } else {
            const float f = float(v);
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&f), reinterpret_cast<const uint8_t*>(&f) + 4);
        }
    }
    return bytes;
}

// The same sample as CacheSample, as comma-separated text. It serves both as JSON input for the
// peer and as the expected form of its output. "ints" at t = 250 gives "0,1,2,3".
std::string CacheNumbers(const CacheChannelRow& c, int32_t t)
{
    std::string text;
    for (size_t k = 0; k < Components(c); ++k) {
        const double v = CacheValue(t, k);
        char buffer[32];
        // Without a precision, to_chars writes the shortest text that reads back to the same
        // double, so equal values give equal strings.
        auto end = c.type == 4 ? std::to_chars(buffer, buffer + 32, int32_t(v * 4)).ptr
                               : std::to_chars(buffer, buffer + 32, v).ptr;
        text += (k ? "," : "") + std::string(buffer, end);
    }
    return text;
}

bool PeerAvailable()
{
    return TessTest::ShellStatus("test -x /usr/bin/python3") == 0 &&
           std::filesystem::exists(TessTest::SourceDir() + "/tests/tools/maya_cache.py");
}

// Multiples of the 250 time per frame used by the round trip, so each one falls on a frame. The
// loop that writes the JSON samples has the count 3 written in.
const int32_t kCacheTimes[] = {250, 500, 750};

} // namespace

// Writes a small file through the chunk writer, checks its raw bytes at fixed offsets, then reads
// it back through the same class. The raw check is needed because a reader and writer that shared
// a mistake would still agree with each other.
TEST(MayaCacheData, TwoChannelFrameFileLayout)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("frame.mc");
    {
        awCacheFileIffIO io(awCacheFileIO::kWrite, CacheText("mcc"));
        ASSERT_TRUE(io.open(CacheText(path)));
        EXPECT_EQ(io.width(), 4);
        ASSERT_TRUE(io.writeHeader(CacheText("0.1"), 500, 500));
        ASSERT_TRUE(io.beginChannelGroup());
        const float v[6] = {1, 2, 3, 4, 5, 6};
        const double d[1] = {0.5};
        // The name has to come before its array, because the reader finds a channel by name and
        // then takes the data that follows. The SIZE chunk is produced by the array call itself.
        EXPECT_TRUE(io.writeChannelName(CacheText("pts")));
        EXPECT_TRUE(io.writeFloatVectorArray(v, 2));
        EXPECT_TRUE(io.writeChannelName(CacheText("w")));
        EXPECT_TRUE(io.writeDoubleArray(d, 1));
        EXPECT_TRUE(io.endChannelGroup());
        EXPECT_TRUE(io.close());
    }
    const std::vector<uint8_t> b = TessTest::ReadBytes(path);
    ASSERT_GE(b.size(), 48u);
    EXPECT_EQ(Tag(b, 0), "FOR4");
    // Type 4 plus three chunks of 12 bytes (tag, size, four bytes of data) makes 40. With the 8
    // bytes in front, the channel group starts at offset 48.
    EXPECT_EQ(Big32(b, 4), 40u);
    EXPECT_EQ(Tag(b, 8), "CACH");
    EXPECT_EQ(Tag(b, 12), "VRSN");
    EXPECT_EQ(Big32(b, 16), 4u); // "0.1" and its NUL, no padding
    EXPECT_EQ(std::memcmp(&b[20], "0.1", 4), 0);
    EXPECT_EQ(Tag(b, 24), "STIM");
    EXPECT_EQ(Big32(b, 32), 500u);
    EXPECT_EQ(Tag(b, 36), "ETIM");
    EXPECT_EQ(Tag(b, 48), "FOR4");
    EXPECT_EQ(Tag(b, 56), "MYCH");
    std::vector<std::string> tags;
    // Walks the chunks from offset 60, just after the MYCH type. A step needs 8 bytes for tag and
    // size to be present.
    for (size_t at = 60; at + 8 <= b.size();) {
        tags.push_back(Tag(b, at));
        // The stored size excludes padding, so it is rounded up before stepping: a size of 2 moves
        // on by 8 + 4 bytes. Without the rounding, the next tag would be read from the padding.
        at += 8 + (Big32(b, at + 4) + 3) / 4 * 4;
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"CHNM", "SIZE", "FVCA", "CHNM", "SIZE", "DBLA"}));
    // The group is the last thing in the file, so its size must reach from the type at offset 56
    // to the final byte.
    EXPECT_EQ(Big32(b, 48 + 4), uint32_t(b.size() - 56));

    // A format that is neither "mcc" nor "mcx" does not stop the file from opening: the width of 4
    // comes from the file itself.
    awCacheFileIffIO in(awCacheFileIO::kRead, CacheText("other"));
    ASSERT_TRUE(in.open(CacheText(path)));
    EXPECT_EQ(in.width(), 4);
    EXPECT_EQ(in.startTime(), 500);
    EXPECT_TRUE(in.version() == CacheText("0.1"));
    ASSERT_TRUE(in.findChannelGroup());
    // "w" is the second channel, so the search has to step over the name, size and data of "pts"
    // to reach it.
    ASSERT_TRUE(in.findChannel(CacheText("w")));
    EXPECT_EQ(in.readSize(), 1u);
    double d = 0;
    EXPECT_TRUE(in.readDoubleArray(&d, 1));
    EXPECT_EQ(d, 0.5);
}

// Builds channel groups whose SIZE and data chunks disagree in different ways, then checks what
// readSize reports and whether the vector read accepts them. A float vector takes 12 bytes, so
// eleven need 132.
TEST(MayaCacheData, CountsMustMatchTheirChunks)
{
    TessTest::TempFolder folder;
    using B = MayaIffBytes;
    struct Case {
        const char* name;
        std::string group;
        uint32_t size;    // what readSize answers
        uint32_t asked;   // the count the vector read asks for
        bool read;
    };
    const std::string name = B::Chunk("CHNM", std::string("pts", 4));
    // The huge counts are picked for 32-bit arithmetic: 0x80000000 * 12 wraps to 0, and 0xFFFFFFFF
    // * 12 wraps to 0xFFFFFFF4, just the size its FVCA chunk claims. A check on the wrapped
    // product would accept the latter, so the comparison has to be made in a wider type.
    const std::vector<Case> cases = {
        {"eleven vectors read as ten", name + B::Chunk("SIZE", B::Be32(11)) + B::Chunk("FVCA", std::string(132, '\0')),
         11, 10, false},
        {"eleven vectors", name + B::Chunk("SIZE", B::Be32(11)) + B::Chunk("FVCA", std::string(132, '\0')), 11, 11,
         true},
        {"2^31 vectors in 12 bytes", name + B::Chunk("SIZE", B::Be32(0x80000000u)) + B::Chunk("FVCA", std::string(12, 'a')),
         0, 0x80000000u, false},
        {"count past the file", name + B::Chunk("SIZE", B::Be32(0xFFFFFFFFu)) + "FVCA" + B::Be32(0xFFFFFFF4u), 0,
         0xFFFFFFFFu, false},
        {"size of 8 bytes", name + B::Chunk("SIZE", std::string(8, '\0')) + B::Chunk("FVCA", ""), 0, 0, true},
        {"no data chunk", name + B::Chunk("SIZE", B::Be32(1)), 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("c.mc", B::Header(0) + B::Group("MYCH", c.group));
        awCacheFileIffIO io(awCacheFileIO::kRead, CacheText("mcc"));
        ASSERT_TRUE(io.open(CacheText(folder.Disk("c.mc"))));
        ASSERT_TRUE(io.findChannelGroup());
        ASSERT_TRUE(io.findChannel(CacheText("pts")));
        EXPECT_EQ(io.readSize(), c.size);
        // 33 floats hold eleven vectors. The two huge counts therefore skip the read through the
        // short circuit below, and for them the refusal shows in readSize answering 0.
        std::vector<float> values(33, 7.0f);
        // A read never writes more than its chunk holds; the buffer stays untouched on refusal.
        const bool read = c.asked <= 11 && io.readFloatVectorArray(values.data(), c.asked);
        EXPECT_EQ(read, c.read);
        if (!read) {
            // 7.0 differs from the zero and 'a' bytes in the chunks, so anything copied before a
            // refusal would show.
            EXPECT_EQ(values[0], 7.0f);
        }
    }

    // Through the handle: the point count of such a frame is refused, nothing is sized from it.
    folder.Write("cache.xml", kPerFrameDescription);
    // Time 0 divided by the 250 time per frame gives frame number 0, hence the file name. The
    // group is the one that claims 2^31 vectors in 12 bytes.
    folder.Write("cacheFrame0.mc", B::Header(0) + B::Group("MYCH", cases[2].group));
    FbxMayaCacheFile cache;
    ASSERT_TRUE(cache.Open("cache", (folder.Disk() + "/").c_str()));
    uint32_t count = 0;
    EXPECT_FALSE(cache.GetPointCount(0, 0, count));
    count = 0x80000000u;
    // The buffer is null, so Read has to refuse the count before it writes anything.
    EXPECT_FALSE(cache.Read(0, 0, nullptr, count));
}

// A named format accepts just files of its own width, while an empty one takes the width from the
// file. The width is checked after failed opens too.
TEST(MayaCacheData, FormatChoosesTheWidth)
{
    TessTest::TempFolder folder;
    for (const char* format : {"mcc", "mcx"}) {
        awCacheFileIffIO io(awCacheFileIO::kWrite, CacheText(format));
        ASSERT_TRUE(io.open(CacheText(folder.Disk(std::string("h.") + format))));
        ASSERT_TRUE(io.writeHeader(CacheText("0.1"), 0, 1));
        io.close();
    }
    folder.Write("h.bad", "ABCD....");
    struct Case {
        const char* format;
        const char* file;
        bool opens;
        int width;
    };
    // A mismatch keeps the width of the format asked for. With an empty format, a file with an
    // unknown tag leaves 0 and one that does not exist leaves 8.
    for (const Case& c : {Case{"mcc", "h.mcc", true, 4}, Case{"mcc", "h.mcx", false, 4}, Case{"mcx", "h.mcx", true, 8},
                          Case{"mcx", "h.mcc", false, 8}, Case{"", "h.mcc", true, 4}, Case{"", "h.mcx", true, 8},
                          Case{"", "h.bad", false, 0}, Case{"", "missing", false, 8}}) {
        SCOPED_TRACE(std::string(c.format) + " " + c.file);
        awCacheFileIffIO io(awCacheFileIO::kRead, CacheText(c.format));
        EXPECT_EQ(io.open(CacheText(folder.Disk(c.file))), c.opens);
        EXPECT_EQ(io.width(), c.width);
    }
    EXPECT_TRUE(awCacheFileIffIO(0, CacheText("mcx")).extension() == CacheText("mcx"));
    // The extension for "mcc" is "mc", which is why the frame files in these tests end in .mc
    // although their format is mcc.
    EXPECT_TRUE(awCacheFileIffIO(0, CacheText("mcc")).extension() == CacheText("mc"));
    EXPECT_FALSE(awCacheFileIffIO(0, CacheText("mcc")).open(CacheText("")));
}

// One file with several timed groups is searched in an order that jumps back and forth. Each
// stored value equals its time, so reading it proves that the search stopped in the right group.
TEST(MayaCacheData, FindTimeSearchesBackFromTheStart)
{
    TessTest::TempFolder folder;
    for (const char* format : {"mcc", "mcx"}) {
        SCOPED_TRACE(format);
        const std::string path = folder.Disk(std::string("one.") + format);
        {
            awCacheFileIffIO io(awCacheFileIO::kWrite, CacheText(format));
            ASSERT_TRUE(io.open(CacheText(path)));
            ASSERT_TRUE(io.writeHeader(CacheText("0.1"), 0, 1));
            for (int32_t t : {0, 250, 500}) {
                ASSERT_TRUE(io.beginChannelGroup());
                // In a file with several groups the time is what findTime looks for, and it is
                // written first, ahead of the channels it applies to.
                ASSERT_TRUE(io.writeTime(t));
                ASSERT_TRUE(io.writeChannelName(CacheText("a")));
                const int32_t v = t;
                ASSERT_TRUE(io.writeIntArray(&v, 1));
                ASSERT_TRUE(io.endChannelGroup());
            }
        }
        {
            // A group appended to the file later.
            awCacheFileIffIO io(awCacheFileIO::kAppend, CacheText(format));
            // Appending writes no second header: the new group simply follows the existing ones,
            // and the reader below must find 750 like the rest.
            ASSERT_TRUE(io.open(CacheText(path)));
            ASSERT_TRUE(io.beginChannelGroup());
            ASSERT_TRUE(io.writeTime(750));
            ASSERT_TRUE(io.writeChannelName(CacheText("a")));
            const int32_t v = 750;
            ASSERT_TRUE(io.writeIntArray(&v, 1));
            ASSERT_TRUE(io.endChannelGroup());
        }
        awCacheFileIffIO io(awCacheFileIO::kRead, CacheText(format));
        ASSERT_TRUE(io.open(CacheText(path)));
        int32_t found = -1, v = -1;
        // The list covers going back (500 to 0, 750 to 250), asking for the same time twice in a
        // row, and going forward past groups. A search that only ran on from the current position
        // would fail at the second entry.
        for (int32_t t : {500, 0, 750, 250, 250, 500, 0, 750}) {
            ASSERT_TRUE(io.findTime(t, found)) << t;
            EXPECT_EQ(found, t);
            ASSERT_TRUE(io.findChannel(CacheText("a")));
            // The calls run in the order findTime, findChannel, readSize, readIntArray, since each
            // one relies on the position the previous one reached.
            ASSERT_EQ(io.readSize(), 1u);
            ASSERT_TRUE(io.readIntArray(&v, 1));
            EXPECT_EQ(v, t);
        }
        // Matching is exact, with no nearest time: 600 and 125 lie between or around stored groups
        // and -5 lies before them all.
        for (int32_t t : {600, -5, 125}) EXPECT_FALSE(io.findTime(t, found)) << t;
        // A failed search must leave the file usable, so a stored time is still found afterwards.
        EXPECT_TRUE(io.findTime(250, found));
    }
}

TEST(MayaCacheHandle, NamesThatLookLikeCommandsStayFileNames)
{
    TessTest::TempFolder folder;
    // The names below are relative, so the test folder becomes the current one. Anything created
    // by mistake would then land where the emptiness check sees it.
    TessTest::CurrentFolder here(folder.Disk());
    for (const char* name : {"pipe:touch x/", "|touch x/", "fd:0/", "mem:0,16/"}) {
        SCOPED_TRACE(name);
        FbxMayaCacheFile oneFile;
        // The one-file layout already fails in Create, whereas the per-frame layout gets through
        // Create and fails at the first BeginWrite. That is why the two are checked at different
        // points.
        EXPECT_FALSE(oneFile.Create(name, "c", 0, "mcc", 250));
        FbxMayaCacheFile perFrame;
        ASSERT_TRUE(perFrame.Create(name, "c", 1, "mcx", 250));
        int index = 0;
        ASSERT_TRUE(perFrame.AddChannel("p", "positions", 6, index));
        EXPECT_FALSE(perFrame.BeginWrite(0));
        // After a failed BeginWrite, Finish reports failure as well, and no description may be
        // left behind.
        EXPECT_FALSE(perFrame.Finish());
        FbxMayaCacheFile reader;
        // The arguments swap places between the calls: Create takes the folder and then the cache
        // name, Open the cache name and then the folder. Both are strings, so the compiler does
        // not catch a mix-up.
        EXPECT_FALSE(reader.Open("c", name));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Disk()));

    // A folder that really has such a name holds plain files.
    folder.MakeFolder("pipe:touch x");
    {
        FbxMayaCacheFile cache;
        ASSERT_TRUE(cache.Create("pipe:touch x/", "c", 0, "mcc", 250));
        int index = 0;
        ASSERT_TRUE(cache.AddChannel("p", "positions", 6, index));
        const float v[3] = {1, 2, 3};
        ASSERT_TRUE(cache.BeginWrite(0));
        ASSERT_TRUE(cache.Write(index, 0, v, 1));
        ASSERT_TRUE(cache.EndWrite());
        ASSERT_TRUE(cache.Finish());
    }
    EXPECT_FALSE(folder.Exists("x"));
    EXPECT_TRUE(folder.Exists("pipe:touch x/c.xml"));
    FbxMayaCacheFile reader;
    ASSERT_TRUE(reader.Open("c", "pipe:touch x/"));
    float v[3] = {};
    // Counts are in elements of the channel type, so one float vector is 1 although the buffer
    // needs three floats.
    uint32_t count = 1;
    EXPECT_TRUE(reader.Read(0, 0, v, count));
    EXPECT_EQ(v[2], 3);
}

TEST(MayaCacheHandle, ZeroTimePerFrameIsRefused)
{
    TessTest::TempFolder folder;
    std::string xml = kPerFrameDescription;
    // Including "/>" in the search picks the time per frame, because the sampling rate "250" is
    // followed by a space. Five characters are replaced, the digits and their quotes, so the "/>"
    // stays.
    xml.replace(xml.find("\"250\"/>"), 5, "\"0\"");
    folder.Write("cache.xml", xml);
    FbxMayaCacheFile cache;
    EXPECT_FALSE(cache.Open("cache", (folder.Disk() + "/").c_str()));
    FbxMayaCacheFile created;
    EXPECT_FALSE(created.Create((folder.Disk() + "/").c_str(), "new", 1, "mcc", 0));
}

// Writes four frames, deletes one and reads across the gap. Each value equals its time, so a
// linear blend at any time must give that time back.
TEST(MayaCacheHandle, MissingFrameTurnsTheChannelIrregular)
{
    TessTest::TempFolder folder;
    const std::string dir = folder.Disk() + "/";
    {
        FbxMayaCacheFile cache;
        ASSERT_TRUE(cache.Create(dir.c_str(), "c", 1, "mcc", 250));
        int index = 0;
        ASSERT_TRUE(cache.AddChannel("d", "weights", 2, index));
        // A second channel of the same name is refused and leaves the count at 1.
        EXPECT_FALSE(cache.AddChannel("d", "again", 2, index));
        EXPECT_EQ(cache.GetChannelCount(), 1);
        for (int32_t t : {0, 250, 500, 750}) {
            const double v = t;
            ASSERT_TRUE(cache.BeginWrite(t));
            ASSERT_TRUE(cache.Write(0, t, &v, 1));
            ASSERT_TRUE(cache.EndWrite());
        }
        // Four frame files and the description make five.
        EXPECT_EQ(cache.GetFileCount(), 5);
        ASSERT_TRUE(cache.Finish());
    }
    // Frame numbers are time divided by 250, so this is the frame of time 500.
    std::filesystem::remove(dir + "cFrame2.mc");
    FbxMayaCacheFile cache;
    ASSERT_TRUE(cache.Open("c", dir.c_str()));
    EXPECT_EQ(cache.GetDistribution(), 1);
    // Opening goes by the description and does not notice the gap, so the channel still counts as
    // regular until a read runs into it.
    EXPECT_TRUE(cache.IsRegularSampling(0));
    int rate = 0;
    EXPECT_TRUE(cache.GetSamplingRate(0, rate));
    EXPECT_EQ(rate, 250);
    double v = -1;
    // A caller's count far from the samples' is handed back before anything is sized from it.
    uint32_t count = 0x80000000u;
    EXPECT_FALSE(cache.Read(0, 375, &v, count));
    // The count works both ways: a wrong one makes Read fail but comes back corrected, so the same
    // call succeeds when repeated.
    EXPECT_EQ(count, 1u);
    // 375 would normally blend 250 and 500. With 500 gone the next neighbour is 750, and the
    // weight is (375 - 250) / 500 = 0.25, giving 250 + 0.25 * 500 = 375.
    ASSERT_TRUE(cache.Read(0, 375, &v, count));
    EXPECT_DOUBLE_EQ(v, 375.0); // between 250 and 750
    // That read changed the channel's state: the sampling is now irregular, there is no rate to
    // report, and the samples left are 0, 250 and 750.
    EXPECT_FALSE(cache.IsRegularSampling(0));
    EXPECT_FALSE(cache.GetSamplingRate(0, rate));
    EXPECT_EQ(cache.GetSampleCount(0), 3);
    char* name = nullptr;
    // The file list has closed up over the gap, so index 3 now names the frame of time 750. The
    // name is allocated for the caller, who releases it with MemRelease.
    ASSERT_TRUE(cache.GetFileName(3, name));
    EXPECT_STREQ(name, (dir + "cFrame3.mc").c_str());
    MemRelease(name);
}

TEST(MayaCacheHandle, OpensOnlyWhatIsThere)
{
    TessTest::TempFolder folder;
    const std::string dir = folder.Disk() + "/";
    folder.Write("cache.xml", kPerFrameDescription);
    FbxMayaCacheFile perFrame;
    EXPECT_TRUE(perFrame.Open("cache", dir.c_str())); // frames are opened when read
    std::string oneFile = kPerFrameDescription;
    oneFile.replace(oneFile.find("OneFilePerFrame"), 15, "OneFile");
    folder.Write("one.xml", oneFile);
    FbxMayaCacheFile missing;
    // A one-file cache needs its data file at Open, unlike the per-frame cache above, and here
    // just the description exists.
    EXPECT_FALSE(missing.Open("one", dir.c_str()));
    FbxMayaCacheFile absent;
    EXPECT_FALSE(absent.Open("none", dir.c_str()));
}

// The C++ writer against the Python reader, and the Python writer against the C++ reader, for both layouts and
// both widths with every array type. One Python run reads all our caches and writes all of its own.
TEST(MayaCachePeer, RoundTripsBothWays)
{
    if (!PeerAvailable()) GTEST_SKIP() << "python3 or tests/tools/maya_cache.py missing";
    const bool xmllint = TessTest::ShellStatus("command -v xmllint") == 0;
    const std::string tools = TessTest::SourceDir() + "/tests/tools";
    TessTest::TempFolder folder;
    // perFrame is 0 or 1, the value Create takes and GetDistribution gives back. The name, such as
    // "mcx_frames", is both the folder and the key under which the peer's output is looked up.
    struct Layout {
        int perFrame;
        const char* format;
        std::string name;
    };
    std::vector<Layout> layouts;
    for (int perFrame : {0, 1})
        for (const char* format : {"mcc", "mcx"})
            layouts.push_back({perFrame, format, std::string(format) + (perFrame ? "_frames" : "_one")});

    // Prints one line per cache for the description and one per channel sample, with vectors
    // flattened. Spaces in an error become underscores because the parser below splits on them.
    // The try covers just the reading, so a cache that cannot be read still gets its counterpart
    // written.
    std::string script = "import sys, json\nsys.path.insert(0, sys.argv[1])\nimport maya_cache as m\n"
                         "for case in sys.argv[2:]:\n"
                         "  try:\n"
                         "    r = m.read_cache(case + '/ours/cache.xml'); d = r['description']\n"
                         "    print(case, 'desc', d['type'], d['format'], d['time_per_frame'])\n"
                         "    for f in r['files']:\n"
                         "      for g in f['groups']:\n"
                         "        for c in g['channels']:\n"
                         "          v = [x for e in c['values'] for x in (e if isinstance(e, list) else [e])]\n"
                         "          print(case, g['time'], c['name'], c['type'], ','.join(repr(x) for x in v))\n"
                         "  except Exception as e:\n"
                         "    print(case, 'error', str(e).replace(' ', '_'))\n"
                         "  m.write_cache(json.load(open(case + '/samples.json')), case + '/theirs')\n";
    folder.Write("peer.py", script);
    std::string command = "/usr/bin/python3 " + TessTest::ShellQuote(folder.Disk("peer.py")) + " " + TessTest::ShellQuote(tools);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // C++ writes.
        folder.MakeFolder(layout.name + "/ours");
        folder.MakeFolder(layout.name + "/theirs");
        const std::string ours = folder.Disk(layout.name + "/ours") + "/";
        FbxMayaCacheFile cache;
        ASSERT_TRUE(cache.Create(ours.c_str(), "cache", layout.perFrame, layout.format, 250));
        for (const CacheChannelRow& c : kCacheChannels) {
            int index = -1;
            // The index is not kept: the writes below use the position in kCacheChannels, which
            // relies on channels being numbered in the order they were added.
            ASSERT_TRUE(cache.AddChannel(c.name, "values", c.type, index));
        }
        for (int32_t t : kCacheTimes) {
            ASSERT_TRUE(cache.BeginWrite(t));
            for (int i = 0; i < 5; ++i) {
                const std::vector<uint8_t> sample = CacheSample(kCacheChannels[i], t);
                ASSERT_TRUE(cache.Write(i, t, sample.data(), kCacheChannels[i].count));
            }
            ASSERT_TRUE(cache.EndWrite());
        }
        ASSERT_TRUE(cache.Finish());
        if (xmllint) {
            EXPECT_EQ(TessTest::ShellStatus("xmllint --noout " + TessTest::ShellQuote(ours + "cache.xml")), 0);
        }
        // The same samples as the peer's JSON input.
        std::string request = std::string("{\"name\": \"cache\", \"type\": \"") +
                           (layout.perFrame ? "OneFilePerFrame" : "OneFile") + "\", \"format\": \"" + layout.format +
                           "\", \"time_per_frame\": 250, \"channels\": [";
        for (size_t i = 0; i < 5; ++i) {
            const CacheChannelRow& c = kCacheChannels[i];
            request += std::string(i ? ", " : "") + "{\"name\": \"" + c.name + "\", \"type\": " + std::to_string(c.type) +
                    ", \"interpretation\": \"values\", \"samples\": [";
            // Each sample becomes [time, [numbers]], for instance [250, [0,1,2,3]] for "ints".
            for (size_t k = 0; k < 3; ++k)
                request += std::string(k ? ", " : "") + "[" + std::to_string(kCacheTimes[k]) + ", [" +
                        CacheNumbers(c, kCacheTimes[k]) + "]]";
            request += "]}";
        }
        folder.Write(layout.name + "/samples.json", request + "]}");
        command += " " + TessTest::ShellQuote(folder.Disk(layout.name));
    }
    // Joining stderr to the output puts a Python traceback into the text that the checks below
    // print on failure.
    const std::string out = TessTest::ShellOutput(command + " 2>&1");

    std::map<std::string, std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        std::istringstream words(line);
        std::string path, t, name, type, values;
        // A sample line has five words, a description line puts the type code, format and time per
        // frame into the last three, and an error line leaves its message in name.
        words >> path >> t >> name >> type >> values;
        const std::string layout = path.substr(path.rfind('/') + 1);
        // "…/mcc_one 250 ints 4 0,1,2,3" is stored as "mcc_one 250 ints" with the value "4
        // 0,1,2,3". A description is stored as "mcc_one desc 1" with "mcc 250".
        lines[layout + " " + t + (t == "error" ? "" : " " + name)] = t == "error" ? name : type + " " + values;
    }
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Looking up an absent key gives an empty string, which here means no error. If the script
        // printed nothing at all, the description check that follows fails instead.
        const std::string error = lines[layout.name + " error"];
        {
            EXPECT_EQ(error, "");
            EXPECT_EQ(lines[layout.name + " desc " + std::to_string(layout.perFrame ? 2 : 1)],
                      std::string(layout.format) + " 250")
                << out;
            for (int32_t t : kCacheTimes) {
                for (const CacheChannelRow& c : kCacheChannels) {
                    const std::string got = lines[layout.name + " " + std::to_string(t) + " " + c.name];
                    // Python prints 1.0 where to_chars writes 1: compare the numbers' shortest forms.
                    std::string normalised;
                    std::istringstream items(got.substr(got.find(' ') + 1));
                    for (std::string item; std::getline(items, item, ',');) {
                        double value = 0;
                        std::from_chars(item.data(), item.data() + item.size(), value);
                        char buffer[32];
                        normalised += (normalised.empty() ? "" : ",") +
                                      std::string(buffer, std::to_chars(buffer, buffer + 32, value).ptr);
                    }
                    EXPECT_EQ(got.substr(0, got.find(' ')), std::to_string(c.type)) << c.name << " " << t;
                    EXPECT_EQ(normalised, CacheNumbers(c, t)) << c.name << " " << t;
                }
            }
        }

        // Python wrote, C++ reads.
        FbxMayaCacheFile cache;
        ASSERT_TRUE(cache.Open("cache", (folder.Disk(layout.name + "/theirs") + "/").c_str())) << out;
        EXPECT_EQ(cache.GetDistribution(), layout.perFrame);
        ASSERT_EQ(cache.GetChannelCount(), 5);
        for (const CacheChannelRow& c : kCacheChannels) {
            int index = -1, type = -1;
            // Looked up by name, so the test does not depend on the order in which the peer stored
            // its channels.
            ASSERT_TRUE(cache.FindChannel(c.name, index));
            EXPECT_TRUE(cache.GetChannelDataType(index, type));
            EXPECT_EQ(type, c.type) << c.name;
            for (int32_t t : kCacheTimes) {
                uint32_t count = 0;
                ASSERT_TRUE(cache.GetPointCount(index, t, count)) << c.name << " " << t;
                EXPECT_EQ(count, c.count);
                std::vector<uint8_t> values(CacheSample(c, t).size());
                // The buffer is sized from the expected sample, so the count must match before
                // Read fills it. That is also the count Read requires.
                ASSERT_TRUE(cache.Read(index, t, values.data(), count)) << c.name << " " << t;
                EXPECT_EQ(values, CacheSample(c, t)) << c.name << " " << t;
            }
        }
    }
}

// The checked-in caches (tests/data/cache, made by tests/tools/make_maya_cache_fixtures.py): the valid ones read
// the quad z = time / 1000 at every sample time and halfway between; every malformed one fails cleanly.
TEST(MayaCacheFixtures, ReadValidAndRefuseMalformed)
{
    const std::string root = TessTest::TestDataDir() + "/cache/";
    struct Valid {
        const char* folder;
        std::vector<int32_t> times;
    };
    // The times in "perframe_ticks_mcc" are unevenly spaced: 250 apart at first, then 125.
    const std::vector<Valid> valid = {
        {"onefile_mcc", {250, 500, 750, 1000}}, {"onefile_mcx", {250, 500, 750, 1000}},
        {"perframe_mcc", {250, 500, 750}},       {"perframe_mcx", {250, 500, 750}},
        {"perframe_ticks_mcc", {250, 500, 625}}, {"alias_root", {250, 500}},
    };
    for (const Valid& v : valid) {
        SCOPED_TRACE(v.folder);
        FbxMayaCacheFile cache;
        ASSERT_TRUE(cache.Open("cache", (root + v.folder + "/").c_str()));
        cache.SetFetchFlag(1);
        int index = -1;
        ASSERT_TRUE(cache.FindChannel("pPlaneShape1", index));
        for (size_t i = 0; i < v.times.size(); ++i) {
            float points[12] = {};
            uint32_t count = 4;
            ASSERT_TRUE(cache.Read(index, v.times[i], points, count)) << v.times[i];
            // Four points of three floats: index 2 is z of the first point and index 3 is x of the
            // second.
            EXPECT_FLOAT_EQ(points[2], float(v.times[i]) / 1000.0f);
            EXPECT_FLOAT_EQ(points[3], 1.0f);
            if (i + 1 < v.times.size()) {
                // Integer division rounds down, so 500 and 625 give 562. The expected z is
                // computed from this rounded time, not from the true midpoint, and is read from
                // the last point to show that the whole array is blended.
                const int32_t half = (v.times[i] + v.times[i + 1]) / 2;
                ASSERT_TRUE(cache.Read(index, half, points, count)) << half;
                EXPECT_NEAR(points[11], float(half) / 1000.0f, 1e-6);
            }
        }
    }
    FbxMayaCacheFile types;
    ASSERT_TRUE(types.Open("cache", (root + "all_types_mcc/").c_str()));
    int ints = -1, type = -1;
    ASSERT_TRUE(types.FindChannel("ints", ints));
    int32_t values[3] = {};
    uint32_t count = 3;
    ASSERT_TRUE(types.Read(ints, 0, values, count));
    // The largest int32 has no exact float form, so a detour through float on the way out would
    // show here.
    EXPECT_EQ(values[2], 2147483647);
    ASSERT_TRUE(types.FindChannel("floats", ints));
    EXPECT_TRUE(types.GetChannelDataType(ints, type));
    EXPECT_EQ(type, 5); // described as "UnknownData", typed by its data chunk

    for (const char* folder : {"bad_missing_attribute", "bad_cache_type", "bad_root", "bad_time_per_frame_zero",
                               "bad_xml", "bad_fvca_size", "bad_size_huge", "bad_size_huge_mcx", "bad_truncated",
                               "bad_chunk_past_group", "bad_group_past_end", "bad_not_group", "bad_group_width",
                               "bad_prop_in_form", "bad_missing_end_mark", "bad_header"}) {
        SCOPED_TRACE(folder);
        FbxMayaCacheFile cache;
        // A malformed cache may be refused at Open or later, when its frame is read. Both count as
        // a clean failure.
        if (!cache.Open("cache", (root + folder + "/").c_str())) continue;
        float points[30] = {};
        uint32_t asked = 10;
        uint32_t size = 0;
        // The chain passes as soon as one step refuses. Testing size <= 10 before Read keeps the
        // result within points, which has room for ten vectors.
        EXPECT_FALSE(cache.GetPointCount(0, 250, size) && size <= 10 && cache.Read(0, 250, points, size));
        EXPECT_FALSE(cache.Read(0, 250, points, asked) && asked == 10);
    }
}

// Limits the cache to a window of frames in memory and checks which frames are loaded, which reads
// the held ones can answer, and what happens when the window moves. Each stored value again equals
// its time.
TEST(MayaCacheHandle, MemoryWindowLoadsFramesFromDisk)
{
    TessTest::TempFolder folder;
    const std::string dir = folder.Disk() + "/";
    for (int perFrame : {1, 0}) {
        SCOPED_TRACE(perFrame);
        // Both layouts share one folder, so each needs a cache name of its own.
        const std::string base = perFrame ? "w" : "one";
        {
            FbxMayaCacheFile cache;
            ASSERT_TRUE(cache.Create(dir.c_str(), base.c_str(), perFrame, "mcx", 250));
            int index = 0;
            ASSERT_TRUE(cache.AddChannel("d", "weights", 2, index));
            for (int32_t t = 0; t <= 1000; t += 250) {
                const double v = t;
                ASSERT_TRUE(cache.BeginWrite(t) && cache.Write(0, t, &v, 1) && cache.EndWrite());
            }
            ASSERT_TRUE(cache.Finish());
        }
        FbxMayaCacheFile handle;
        ASSERT_TRUE(handle.Open(base.c_str(), dir.c_str()));
        awCacheFile& cache = *handle.GetCacheFile();
        cache.setWindowSize(3);
        cache.setWindowTime(250);
        std::vector<int32_t> loaded;
        // nextTimeToLoad puts the next time into t and returns false once the window is full. The
        // limit of 10 ends the loop if that never happens.
        for (int32_t t = 0; cache.nextTimeToLoad(t) && loaded.size() < 10;) {
            ASSERT_TRUE(cache.loadFrame(t));
            loaded.push_back(t);
        }
        // With three frames around 250 the order is the window time itself, then the frame after
        // it, then the one before.
        EXPECT_EQ(loaded, (std::vector<int32_t>{250, 500, 0}));
        cache.setInMemory(true);
        double v = 0;
        uint32_t count = 1;
        // 375 lies between 250 and 500, both held, so memory alone can answer it.
        EXPECT_TRUE(cache.readChannel(0, 375, &v, count, true));
        EXPECT_DOUBLE_EQ(v, 375.0);
        EXPECT_FALSE(cache.readChannel(0, 875, &v, count, true)); // 750 and 1000 are not held
        // Moving the window on drops held frames that left it.
        cache.setWindowTime(750);
        for (int32_t t = 0; cache.nextTimeToLoad(t);) ASSERT_TRUE(cache.loadFrame(t));
        EXPECT_TRUE(cache.readChannel(0, 875, &v, count, true));
        EXPECT_DOUBLE_EQ(v, 875.0);
        // The cache has five samples, so holding all of them would mean that moving the window had
        // dropped nothing.
        EXPECT_LE(cache.channel(0)->heldSampleCount(), 4u);
    }
}
