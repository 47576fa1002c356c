// FbxCache over PC2 files: the object's opening rules (formats, names, reopening, the fallback to the relative
// name), PC2 headers and samples (including counts the file does not hold), reads by time, and the files Blender
// wrote or read (fixtures made by tests/tools/make_pc2_fixtures.py).
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/cache/FbxPC2File.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// The header fields in the order they have in the file: after 12 bytes of signature they lie at
// bytes 12, 16, 20, 24 and 28, which makes 32 bytes. The defaults describe a file that opens, with
// 2 points and 2 samples, so 32 + 2 x 24 = 80 bytes. Tests change single fields from there.
struct Pc2Header {
    // The reader accepts only 1.
    int32_t version = 1;
    int32_t points = 2;
    // The start frame. It is reported by GetPC2StartFrame but does not shift a read by time.
    float start = 0.0f;
    float rate = 1.0f;
    // The number the header announces. How many samples the bytes really hold is a separate
    // argument of Pc2Bytes.
    int32_t samples = 2;
};

// Appends the value's memory as it stands, in the machine's byte order. Writing the header field
// by field keeps any struct padding out of the file.
void PutBytes(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }

// A PC2 file: the header and `storedSamples` samples whose value is sample x 100 + point x 3 + component.
std::string Pc2Bytes(const Pc2Header& header, int32_t storedSamples, const char* signature = "POINTCACHE2")
{
    // Takes exactly 11 characters, so a signature passed in must have at least that many. The NUL
    // added next is the twelfth byte.
    std::string out(signature, 11);
    out += '\0';
    PutBytes(out, &header.version, 4);
    PutBytes(out, &header.points, 4);
    PutBytes(out, &header.start, 4);
    PutBytes(out, &header.rate, 4);
    PutBytes(out, &header.samples, 4);
    // The loop follows storedSamples and not the header, so a file can announce more than it
    // holds. With 0 stored samples the point count is never multiplied, which lets a test pass the
    // largest int32 value as the point count.
    for (int32_t s = 0; s < storedSamples; ++s)
        for (int32_t v = 0; v < header.points * 3; ++v) {
            // Sample 1, point 1, component 2 gives 100 + 3 + 2 = 105. Up to 33 points the values
            // of different samples do not overlap, so a value alone tells where it was read from.
            const float value = float(s * 100 + v);
            PutBytes(out, &value, 4);
        }
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be opened straight afterwards. Existing content is replaced, and binary mode keeps the
    // bytes unchanged on Windows.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Returns an empty string when the file cannot be opened, so callers for whom that matters must
// check for it.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A manager with one cache object for a test. Members are initialised in the order they are
// declared, and the cache is created from the manager, so the manager must stay first. The
// destructor ends the manager only and leaves the cache to it.
struct CacheFixture {
    FbxManager* manager = FbxManager::Create();
    FbxCache* cache = FbxCache::Create(manager, "cache");
    ~CacheFixture() { manager->Destroy(); }

    // Sets names and format and opens nothing. It can be called again on the same object to point
    // it at another file. The absolute name comes first here, the reverse of SetCacheFileName.
    FbxCache* Pc2(const std::string& absolute, const std::string& relative = "")
    {
        cache->SetCacheFileName(relative.c_str(), absolute.c_str());
        cache->SetCacheFileFormat(FbxCache::eMaxPointCacheV2);
        return cache;
    }
};

FbxTickTime FrameTime(int64_t frame)
{
    FbxTickTime time;
    time.SetFrame(frame);
    return time;
}

// The numbers of a frame's list in the fixtures' JSON ({"frames": {"1": [[x, y, z], ...], ...}}).
std::vector<double> JsonFrame(const std::string& json, int frame)
{
    std::vector<double> values;
    // The opening quote and the colon belong to the key, so frame 1 does not match "11": or "21":.
    // The JSON must have no space between the key and the colon. An unknown frame gives an empty
    // list, which callers catch by checking the size.
    const std::string key = "\"" + std::to_string(frame) + "\":";
    size_t at = json.find(key);
    if (at == std::string::npos) return values;
    at += key.size();
    // Counts open brackets to find the end of the frame's list: the outer one makes it 1, each
    // point goes to 2 and back to 1, and the bracket that brings it to 0 ends the scan before the
    // next frame's numbers.
    int depth = 0;
    for (; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '[') ++depth;
        else if (c == ']') {
            if (--depth == 0) break;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            double value = 0.0;
            const auto result = std::from_chars(json.data() + at, json.data() + json.size(), value);
            values.push_back(value);
            // Steps to the last character of the number, because the loop's own increment moves on
            // to the one after it. An exponent such as the one in 1e-05 is consumed with its
            // number and not taken for a second one.
            at = size_t(result.ptr - json.data()) - 1;
        }
    }
    return values;
}

// The values the peer test writes (the fixture script checks Blender reads the same).
float WrittenValue(int s, int p, int c)
{
    // For sample 2, point 3, component 2 this gives 1.5 + 2.5 - 1.5 + 0.75 = 3.25. The product
    // term makes z depend on sample and point together, so the motion is more than a plain shift.
    // The terms are multiples of 1/8 and exact as float, so the written bytes do not depend on
    // rounding.
    return float(p * 0.5 + s * 1.25 - c * 0.75 + (c == 2 ? s * p * 0.125 : 0.0));
}
// These two counts and WrittenValue are baked into the checked-in fbxcache_written.pc2 and
// Blender's JSON. Changing any of them means making both files again.
constexpr int kWrittenSamples = 4;
constexpr int kWrittenPoints = 16;

TEST(FbxCacheTest, DataTypesAndTimeUnits)
{
    // Both tables are indexed by the data type's number. Types 0, 1 and 7 have neither size nor
    // components, 5 and 6 are the float types with one and three components, and type 4 has 4-byte
    // elements without being a float type.
    const int32_t sizes[] = {0, 0, 8, 8, 4, 4, 4, 0};
    const int32_t components[] = {0, 0, 1, 3, 1, 1, 3, 0};
    for (int32_t type = 0; type < 8; ++type) {
        EXPECT_EQ(FbxCache::DataTypeElementSize(type), sizes[type]) << type;
        EXPECT_EQ(FbxCache::DataTypeComponentCount(type), components[type]) << type;
        EXPECT_EQ(FbxCache::IsFloatDataType(type), type == 5 || type == 6) << type;
    }
    // A Maya tick is 1/6000 of a second, or 7697693 FBX ticks. The next line lies 5 FBX ticks
    // beyond -3 Maya ticks: the remainder is dropped towards zero, where rounding down would give
    // -4.
    EXPECT_EQ(FbxCache::ToMayaTicks(FbxTickTime(FbxTickTime::kTicksPerSecond)), 6000);
    EXPECT_EQ(FbxCache::ToMayaTicks(FbxTickTime(-7697693 * 3 - 5)), -3);
    // 250 Maya ticks are one frame at 24 frames per second, the same 1924423250 that the
    // sample-rate test expects for a rate of 24.
    EXPECT_EQ(FbxCache::FromMayaTicks(250).Get(), 250 * 7697693LL);
    // Beyond the Maya cache's 32-bit ticks: the end of the range, not a wrapped value.
    EXPECT_EQ(FbxCache::ToMayaTicks(FbxTickTime(std::numeric_limits<int64_t>::max())),
              std::numeric_limits<int32_t>::max());
}

TEST(FbxCacheTest, NewObjectAndNames)
{
    CacheFixture f;
    EXPECT_EQ(f.cache->GetCacheFileFormat(), FbxCache::eUnknownFileFormat);
    // Starts with an error code so that the 0 below proves the call has reset the state and not
    // merely left it alone.
    FbxErrorState status(5);
    f.cache->SetCacheFileName("a\\b.pc2", "C:\\x\\a\\b.pc2", &status);
    EXPECT_EQ(status.GetCode(), 0);
    FbxText relative, absolute;
    f.cache->GetCacheFileName(relative, absolute);
    // Both names come back character for character, with no slash or case changed. Finding the
    // file behind them is left to the opening.
    EXPECT_STREQ(relative.GetChars(), "a\\b.pc2");
    EXPECT_STREQ(absolute.GetChars(), "C:\\x\\a\\b.pc2");
    EXPECT_TRUE(f.cache->FindProperty("CacheFileName").IsValid());
    EXPECT_TRUE(f.cache->FindProperty("CacheAbsoluteFileName").IsValid());
    EXPECT_TRUE(f.cache->FindProperty("CacheFileType").IsValid());
    EXPECT_STREQ(f.cache->GetClassId().GetName(), "FbxCache");
    // Nothing open: closing is harmless, the queries say what is missing.
    EXPECT_TRUE(f.cache->CloseFile(&status));
    EXPECT_FALSE(f.cache->IsOpen(&status));
    // With no format chosen IsOpen reports the format and not the closed file, while CloseFile has
    // just returned true on the same object.
    EXPECT_STREQ(status.GetMessage(), "Invalid/unspecified cache format");
}

TEST(FbxCacheTest, OpeningRefusals)
{
    TessTest::TempFolder folder;
    WriteFile(folder.Disk("there.abc"), "not an archive");
    struct Case {
        const char* what;
        int32_t format;
        std::string absolute;
        // 0 opens for reading and 1 for writing.
        int32_t mode;
        double rate;
        const char* message; // null: false with no message
        // Set where the message goes on with a path that depends on the temporary folder, so only
        // its beginning can be compared.
        bool messagePrefix;
    };
    const Case cases[] = {
            {"format 0", 0, folder.Disk("x.pc2"), 0, 1.0, "Invalid/unspecified cache format", false},
            {"format 7, missing", 7, folder.Disk("gone.pc2"), 0, 1.0, "Cache file not found: ", true},
            {"format 7, file there", 7, folder.Disk("there.pc2"), 0, 1.0, nullptr, false},
            {"rate 0", 1, folder.Disk("x.pc2"), 1, 0.0, "Invalid sampling rate", false},
            {"rate NaN", 1, folder.Disk("x.pc2"), 1, std::nan(""), "Invalid sampling rate", false},
            {"missing PC2", 1, folder.Disk("gone.pc2"), 0, 1.0, "Cache file not found: ", true},
            {"Alembic write", 3, folder.Disk("x.abc"), 1, 1.0, "Alembic Cache file write is not supported", false},
            {"PC2 in a missing folder", 1, folder.Disk("no/such/x.pc2"), 1, 1.0,
             "Cache file could not be created: ", true},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that neither an open file nor an earlier name or format
        // carries over.
        CacheFixture f;
        f.cache->SetCacheFileName("", c.absolute.c_str());
        f.cache->SetCacheFileFormat(c.format);
        FbxErrorState status;
        // Calls the general OpenFile, since the read and write shortcuts would not let a case
        // choose the mode and the rate freely.
        EXPECT_FALSE(f.cache->OpenFile(c.mode, 0, c.rate, nullptr, nullptr, 1, 1, 0.0, &status)) << c.what;
        if (c.message == nullptr) {
            // A refusal can come without an error code, so callers have to go by the return value
            // and not by the status alone.
            EXPECT_EQ(status.GetCode(), 0) << c.what;
        } else if (c.messagePrefix) {
            // Searching backwards from position 0 can match only at position 0, which makes this a
            // test for the beginning of the message.
            EXPECT_EQ(std::string(status.GetMessage()).rfind(c.message, 0), 0u)
                    << c.what << ": " << status.GetMessage();
        } else {
            EXPECT_STREQ(status.GetMessage(), c.message) << c.what;
        }
        EXPECT_FALSE(f.cache->IsOpen()) << c.what;
    }
    // Both paths are named when neither name leads to a file.
    CacheFixture f;
    // The message lists the absolute name first, then a comma and the relative name, which is why
    // the first search below includes ", ".
    f.Pc2(folder.Disk("gone.pc2"), "also/gone.pc2");
    FbxErrorState status;
    EXPECT_FALSE(f.cache->OpenFileForRead(&status));
    const std::string message = status.GetMessage();
    EXPECT_NE(message.find(folder.Disk("gone.pc2") + ", "), std::string::npos) << message;
    EXPECT_NE(message.find("also/gone.pc2"), std::string::npos) << message;
}

// Feeds the same bytes through three doors: FbxPC2File from disk, FbxPC2File from memory, and
// FbxCache. They must agree on whether the file opens and why not, and differ only in the prefix
// of the message.
TEST(FbxCacheTest, Pc2HeadersAndCountsAgainstTheFile)
{
    TessTest::TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        const char* message;
    };
    // The other headers are copies of this one with the named field changed, so a refusal can be
    // traced to that field.
    Pc2Header good;
    Pc2Header v2 = good;
    v2.version = 2;
    Pc2Header noPoints = good;
    noPoints.points = 0;
    Pc2Header noRate = good;
    noRate.rate = 0.0f;
    Pc2Header nanRate = good;
    nanRate.rate = std::nanf("");
    Pc2Header noSamples = good;
    noSamples.samples = 0;
    Pc2Header huge = good;
    // 2,147,483,647 points x 12 bytes are 25,769,803,764 bytes, far beyond 32 bits. The size has
    // to be worked out in 64 bits, or a wrapped value might pass as fitting the file.
    huge.points = std::numeric_limits<int32_t>::max();
    huge.samples = std::numeric_limits<int32_t>::max();
    std::string twelfth = Pc2Bytes(good, 2);
    // Index 11 is the byte after the signature. The reader compares the 11 characters before it
    // only, so this file must still open.
    twelfth[11] = 'X';
    // A refused file names itself, the header field or sample, the byte and the reason.
    const Case cases[] = {
            {"good", Pc2Bytes(good, 2), true, ""},
            {"twelfth byte not NUL", twelfth, true, ""},
            {"signature", Pc2Bytes(good, 2, "POINTCACHE3"), false, "header at byte 0: no POINTCACHE2 signature"},
            {"version 2", Pc2Bytes(v2, 2), false, "header at byte 12: version 2 is not 1"},
            {"no points", Pc2Bytes(noPoints, 0), false, "header at byte 16: point count 0 is not above 0"},
            {"rate 0", Pc2Bytes(noRate, 2), false, "header at byte 24: sample rate 0 is not above 0"},
            {"rate NaN", Pc2Bytes(nanRate, 2), false, "header at byte 24: sample rate nan is not above 0"},
            {"no samples", Pc2Bytes(noSamples, 2), false, "header at byte 28: sample count 0 is not above 0"},
            {"short header", Pc2Bytes(good, 0).substr(0, 20), false,
             "header at byte 0: the 32-byte header runs past the end of the file (20 bytes)"},
            // Counts far beyond the file: refused before anything is sized from them.
            {"counts past the file", Pc2Bytes(huge, 0), false,
             "sample 0 at byte 32: 2,147,483,647 points (25,769,803,764 bytes) run past the end of the file (32 "
             "bytes)"},
            {"first sample cut", Pc2Bytes(good, 1).substr(0, 32 + 20), false,
             "sample 0 at byte 32: 2 points (24 bytes) run past the end of the file (52 bytes)"},
    };
    for (const Case& c : cases) {
        // One name for all cases, overwritten each time. It is also part of the expected messages,
        // so renaming it means changing them too.
        const std::string path = folder.Disk("h.pc2");
        WriteFile(path, c.bytes);
        FbxPC2File file;
        EXPECT_EQ(file.Open(path.c_str(), false), c.opens) << c.what;
        // Opened from disk, the message starts with the file's name without its folder. Opened
        // from memory there is no name, and the same text stands alone.
        EXPECT_EQ(file.LastError(), c.opens ? std::string() : std::string("h.pc2: ") + c.message) << c.what;
        FbxPC2File memory;
        EXPECT_EQ(memory.OpenMemory(c.bytes.data(), c.bytes.size()), c.opens) << c.what;
        EXPECT_EQ(memory.LastError(), c.message) << c.what;
        CacheFixture f;
        f.Pc2(path);
        FbxErrorState status;
        EXPECT_EQ(f.cache->OpenFileForRead(&status), c.opens) << c.what;
        if (c.opens) {
            EXPECT_EQ(status.GetCode(), 0) << c.what;
        } else {
            EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile) << c.what;
            // The cache puts its own words in front of the PC2 reader's message and keeps the
            // reader's text whole.
            EXPECT_EQ(std::string(status.GetMessage()), std::string("File is corrupted h.pc2: ") + c.message)
                    << c.what;
        }
    }
}

TEST(FbxCacheTest, Pc2SamplesPastTheEndAndPointCounts)
{
    TessTest::TempFolder folder;
    Pc2Header header;
    // Three samples of 2 points would need 32 + 3 x 24 = 104 bytes, and the file has 80. It opens
    // nonetheless, because opening asks only for the first sample to be there. The gap shows when
    // the last sample is read.
    header.samples = 3;
    const std::string path = folder.Disk("cut.pc2");
    WriteFile(path, Pc2Bytes(header, 2)); // announces 3 samples, holds 2
    FbxPC2File file;
    ASSERT_TRUE(file.Open(path.c_str(), false));
    float values[6] = {};
    // Wrong on purpose. The first read fails on it and writes the file's 2 back, and the second
    // succeeds with the corrected variable.
    int32_t points = 5;
    EXPECT_FALSE(file.ReadSample(0, values, points));
    EXPECT_EQ(points, 2); // the wrong count comes back corrected
    EXPECT_TRUE(file.ReadSample(1, values, points));
    EXPECT_EQ(values[0], 100.0f);
    EXPECT_EQ(values[5], 105.0f);
    EXPECT_FALSE(file.ReadSample(2, values, points)); // past the end of the file
    EXPECT_EQ(file.LastError(), "cut.pc2: sample 2 at byte 80: 24 bytes run past the end of the file (80 bytes)");
    // Both indexes lie outside the announced 3 samples, whereas sample 2 above was announced but
    // is not in the file. All three reads return false.
    EXPECT_FALSE(file.ReadSample(-1, values, points));
    EXPECT_FALSE(file.ReadSample(3, values, points));

    CacheFixture f;
    f.Pc2(path);
    ASSERT_TRUE(f.cache->OpenFileForRead());
    FbxErrorState status;
    // The announced count, not the number of samples the file holds, so a caller looping up to it
    // must still check each read.
    EXPECT_EQ(f.cache->GetPC2SampleCount(&status), 3);
    // Counts values, 2 points x 3, while ReadPC2Sample below wants the number of points.
    EXPECT_EQ(f.cache->GetPC2ValueCount(&status), 6);
    double doubles[6] = {};
    EXPECT_TRUE(f.cache->ReadPC2Sample(1, doubles, 2, &status));
    EXPECT_EQ(doubles[4], 104.0);
    EXPECT_FALSE(f.cache->ReadPC2Sample(2, doubles, 2, &status));
    EXPECT_STREQ(status.GetMessage(),
                 "Error reading sample data: cut.pc2: sample 2 at byte 80: 24 bytes run past the end of the file "
                 "(80 bytes)");
    // A point count that is not the file's is refused before any buffer is sized from it.
    EXPECT_FALSE(f.cache->ReadPC2Sample(0, doubles, 0x7fffffff, &status));
    EXPECT_STREQ(status.GetMessage(), "Error reading sample data");
    EXPECT_FALSE(f.cache->WritePC2Sample(0, doubles, &status));
    EXPECT_STREQ(status.GetMessage(), "Invalid open flag");
    // The cache is still open for reading only, yet the null pointer is what gets reported: the
    // arguments are checked before the open mode.
    EXPECT_FALSE(f.cache->WritePC2Sample(0, nullptr, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
}

// The size follows from the counts: a 32-byte header and 2 samples of 3 points with 12 bytes each,
// 32 + 72 = 104.
TEST(FbxCacheTest, WritesThe104BytePc2)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("out.pc2");
    CacheFixture f;
    f.Pc2(path);
    FbxErrorState status;
    ASSERT_TRUE(f.cache->OpenFileForWritePC2(5.0, 24.0, 2, 3, &status)) << status.GetMessage();
    EXPECT_TRUE(f.cache->IsOpenForWrite());
    // A file open for writing does not answer queries about its rate: the result is 0 and the
    // status says why.
    EXPECT_EQ(f.cache->GetSamplingFrameRate(&status), 0.0);
    EXPECT_STREQ(status.GetMessage(), "Invalid open flag");
    const double first[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The odd -9.5 in last place lets the read-back at the end tell the second sample's final
    // component from a plain count. It is exact as float.
    const double second[9] = {-1, -2, -3, -4, -5, -6, -7, -8, -9.5};
    // The refused call does no damage, as sample 0 is still accepted right after it.
    EXPECT_FALSE(f.cache->WritePC2Sample(1, second, &status)); // in order only
    EXPECT_STREQ(status.GetMessage(), "Error writing sample data");
    EXPECT_TRUE(f.cache->WritePC2Sample(0, first, &status));
    EXPECT_TRUE(f.cache->WritePC2Sample(1, second, &status));
    EXPECT_FALSE(f.cache->WritePC2Sample(2, second, &status)); // past the announced count
    // The file appears whole when it is closed.
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_TRUE(f.cache->CloseFile(&status));
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 104u);
    float rate = 0, start = 0;
    // Start frame and rate are copied out of bytes 20 and 24 directly, so the header is checked
    // without the reader's help. The copy avoids reading a float through a char pointer.
    std::memcpy(&start, bytes.data() + 20, 4);
    std::memcpy(&rate, bytes.data() + 24, 4);
    EXPECT_EQ(start, 5.0f);
    EXPECT_EQ(rate, 1.0f); // whatever rate the open was given

    // The object that wrote the file now reads it, with the same names, after the close.
    ASSERT_TRUE(f.cache->OpenFileForRead(&status));
    EXPECT_EQ(f.cache->GetPC2SampleCount(), 2);
    EXPECT_EQ(f.cache->GetPC2ValueCount(), 9);
    EXPECT_EQ(f.cache->GetPC2StartFrame(), 5.0);
    EXPECT_EQ(f.cache->GetSamplingFrameRate(), 1.0);
    double back[9] = {};
    ASSERT_TRUE(f.cache->ReadPC2Sample(1, back, 3, &status));
    EXPECT_EQ(back[8], -9.5);

    // A cache dropped while writing leaves the existing file as it was, and no temporary file behind.
    CacheFixture g;
    g.Pc2(path);
    ASSERT_TRUE(g.cache->OpenFileForWritePC2(0.0, 1.0, 1, 1, &status));
    g.cache->Destroy();
    g.cache = nullptr;
    EXPECT_EQ(ReadFileBytes(path), bytes);
    int entries = 0;
    // Only out.pc2 may be in the folder; a temporary file left over from the dropped write would
    // make the count 2.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk())) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);
}

TEST(FbxCacheTest, ReopeningNamesAndFallback)
{
    TessTest::TempFolder folder;
    Pc2Header header;
    std::filesystem::create_directories(folder.Disk("Shots"));
    WriteFile(folder.Disk("Shots/Take.pc2"), Pc2Bytes(header, 2));
    // The point counts tell the files apart: Take.pc2 has 2 points and so 6 values, other.pc2 has
    // 4 points and 12 values. GetPC2ValueCount thus shows which file is open.
    header.points = 4;
    WriteFile(folder.Disk("Shots/other.pc2"), Pc2Bytes(header, 2));

    CacheFixture f;
    // Backslashes and another letter case lead to the same file.
    std::string engine = folder.Engine("SHOTS\\take.pc2");
    f.Pc2(engine);
    FbxErrorState status;
    ASSERT_TRUE(f.cache->OpenFileForRead(&status)) << status.GetMessage();
    EXPECT_EQ(f.cache->GetPC2ValueCount(), 6);
    // Again: true, nothing reopened; asked for writing: false.
    EXPECT_TRUE(f.cache->OpenFileForRead(&status));
    // The refused request must leave the reading side untouched, hence the same 6 values on the
    // next line.
    EXPECT_FALSE(f.cache->OpenFileForWritePC2(0.0, 1.0, 1, 1, &status));
    EXPECT_EQ(f.cache->GetPC2ValueCount(), 6);
    // Another file: the old one is closed and the new one opened.
    f.Pc2(folder.Disk("Shots/other.pc2"));
    ASSERT_TRUE(f.cache->OpenFileForRead(&status));
    EXPECT_EQ(f.cache->GetPC2ValueCount(), 12);
    // Another format hides the open file until the format is set back.
    f.cache->SetCacheFileFormat(FbxCache::eMayaCache);
    EXPECT_FALSE(f.cache->IsOpen());
    f.cache->SetCacheFileFormat(FbxCache::eMaxPointCacheV2);
    // True again without another open call, so changing the format did not close the file.
    EXPECT_TRUE(f.cache->IsOpen());
    EXPECT_TRUE(f.cache->CloseFile());
    EXPECT_TRUE(f.cache->CloseFile());

    // The absolute name is gone: the relative name against the current folder.
    const FbxText previous = FbxPathTools::GetCurrentFolder();
    ASSERT_TRUE(FbxPathTools::SetCurrentFolder(folder.Engine().c_str()));
    CacheFixture g;
    g.Pc2("C:\\nowhere\\Take.pc2", "Shots\\Take.pc2");
    const bool opened = g.cache->OpenFileForRead(&status);
    FbxPathTools::SetCurrentFolder(previous.GetChars());
    EXPECT_TRUE(opened) << status.GetMessage();
    EXPECT_EQ(g.cache->GetPC2ValueCount(), 6);
}

TEST(FbxCacheTest, ReadsByTimeAndChannelQueries)
{
    TessTest::TempFolder folder;
    Pc2Header header;
    header.points = 3;
    header.samples = 8;
    header.start = 100.0f; // not used by the read by time
    // Like the start frame, the rate has no say in a read by time: frame 5 is sample 5, not some
    // other sample at half speed.
    header.rate = 0.5f;
    const std::string path = folder.Disk("t.pc2");
    WriteFile(path, Pc2Bytes(header, 8));
    CacheFixture f;
    f.Pc2(path);
    FbxErrorState status;
    // On a closed cache both queries return -1, each with a message of its own.
    EXPECT_EQ(f.cache->GetChannelCount(&status), -1);
    EXPECT_STREQ(status.GetMessage(), "Cache file not opened");
    EXPECT_EQ(f.cache->GetChannelIndex("", &status), -1);
    EXPECT_STREQ(status.GetMessage(), "Cache file not open!");
    ASSERT_TRUE(f.cache->OpenFileForRead(&status));
    EXPECT_EQ(f.cache->GetChannelCount(&status), 1);
    EXPECT_EQ(f.cache->GetChannelIndex("", &status), 0);
    // A PC2 cache has one channel with an empty name, and any name leads to it. A caller cannot
    // use the index to find out whether a name exists.
    EXPECT_EQ(f.cache->GetChannelIndex("anything", &status), 0);
    // Starts with text so that the empty result shows the name was really written.
    FbxText name("x");
    EXPECT_TRUE(f.cache->GetChannelName(0, name, &status));
    EXPECT_STREQ(name.GetChars(), "");
    EXPECT_FALSE(f.cache->GetChannelName(-1, name, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
    int32_t type = 0;
    // Data type and animation range are not available for PC2, even with the file open, and the
    // status speaks of the format.
    EXPECT_FALSE(f.cache->GetChannelDataType(0, type, &status));
    EXPECT_STREQ(status.GetMessage(), "Invalid/unspecified cache format");
    FbxTickTime start, end;
    EXPECT_FALSE(f.cache->GetAnimationRange(0, start, end, &status));
    EXPECT_STREQ(status.GetMessage(), "Invalid/unspecified cache format");

    float* values = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(f.cache->Read(&values, &count, FrameTime(5), 0));
    ASSERT_EQ(count, 9u);
    EXPECT_EQ(values[0], 500.0f); // frame 5 is sample 5 whatever the start frame
    EXPECT_EQ(values[8], 508.0f);
    float* again = nullptr;
    ASSERT_TRUE(f.cache->Read(&again, &count, FrameTime(7), 0));
    // The cache owns the buffer and fills it again on each read, so the pointer from frame 5 now
    // shows frame 7. A caller who needs both must copy the first.
    EXPECT_EQ(again, values); // the buffer is reused
    EXPECT_EQ(again[1], 701.0f);
    // The 8 samples cover frames 0 to 7. Outside them the read fails and does not fall back to the
    // nearest sample, and here it also resets pointer and count, so no old values remain in reach.
    EXPECT_FALSE(f.cache->Read(&values, &count, FrameTime(8), 0));
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(f.cache->Read(&values, &count, FrameTime(-1), 0));
    // Without an out pointer the buffer is only sized.
    EXPECT_TRUE(f.cache->Read(nullptr, &count, FrameTime(0), 0));
    EXPECT_EQ(count, 9u);
}

TEST(FbxCacheTest, TimePerFrameFromTheSampleRate)
{
    TessTest::TempFolder folder;
    struct Case {
        float rate;
        // The expected FBX ticks per frame: 46186158000 ticks a second divided by the rate's whole
        // part. 24 gives 1924423250, and 30.5 counts as 30 and gives 1539538600.
        int64_t ticks;
    };
    // A rate below 1 has no whole frames per second: 0, not a division by zero.
    const Case cases[] = {{24.0f, 1924423250LL}, {1.0f, 46186158000LL}, {30.5f, 1539538600LL}, {0.5f, 0}, {1e-6f, 0}};
    for (const Case& c : cases) {
        Pc2Header header;
        header.rate = c.rate;
        const std::string path = folder.Disk("r.pc2");
        WriteFile(path, Pc2Bytes(header, 2));
        CacheFixture f;
        f.Pc2(path);
        ASSERT_TRUE(f.cache->OpenFileForRead());
        // Time and status start with values that no case expects, so an untouched variable would
        // show up, above all where the answer is 0.
        FbxTickTime time(-1);
        FbxErrorState status(3);
        f.cache->GetCacheTimePerFrame(time, &status);
        EXPECT_EQ(time.Get(), c.ticks) << c.rate;
        EXPECT_EQ(status.GetCode(), 0);
    }
    CacheFixture closed;
    FbxTickTime time(-1);
    // A closed cache also gives 0 and does not leave the time as it was.
    closed.cache->GetCacheTimePerFrame(time);
    EXPECT_EQ(time.Get(), 0);
}

// Alembic archives (written by tests/tools/abc_ogawa.py) through the cache object: channels by name, ranges,
// samples; a truncated archive is refused.
TEST(FbxCacheTest, AlembicChannelsThroughTheCache)
{
    const std::string data = TessTest::SourceDir() + "/tests/data/alembic/";
    CacheFixture f;
    f.cache->SetCacheFileName("", (data + "listing.abc").c_str());
    f.cache->SetCacheFileFormat(FbxCache::eAlembic);
    FbxErrorState status;
    ASSERT_TRUE(f.cache->OpenFileForRead(&status)) << status.GetMessage();
    // Alembic channels are found by object path and property name. Unlike PC2, a name that is not
    // in the archive gives -1.
    const int32_t channel = f.cache->GetChannelIndex("/root/mesh1[P]", &status);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(f.cache->GetChannelIndex("/root/nothing[P]", &status), -1);
    FbxText name;
    ASSERT_TRUE(f.cache->GetChannelName(channel, name, &status));
    EXPECT_NE(std::string(name.GetChars()).find("P"), std::string::npos) << name.GetChars();
    uint32_t samples = 0;
    ASSERT_TRUE(f.cache->GetChannelSampleCount(channel, samples, &status));
    EXPECT_EQ(samples, 3u);
    FbxTickTime start, end;
    ASSERT_TRUE(f.cache->GetAnimationRange(channel, start, end, &status));
    EXPECT_LT(start.Get(), end.Get());
    float* values = nullptr;
    uint32_t count = 0;
    // Reads at the start of the channel's own range, so the test need not know the times stored in
    // the archive.
    ASSERT_TRUE(f.cache->Read(&values, &count, start, channel));
    EXPECT_EQ(count, 9u); // a triangle's three points
    EXPECT_EQ(f.cache->GetSamplingFrameRate(&status), 0.0);
    // The request to write a Maya cache is refused on an object set to Alembic.
    EXPECT_FALSE(f.cache->OpenFileForWriteMaya(0, 24.0, nullptr, 1, 3, "Points", &status));
    EXPECT_TRUE(f.cache->CloseFile());
    EXPECT_FALSE(f.cache->IsOpen());

    // Each of these archives must be turned down when it is opened and leave its cache closed. A
    // fixture for each keeps the results separate.
    for (const char* bad : {"truncated_half.abc", "object_loop.abc", "hdf5_signature.abc"}) {
        CacheFixture g;
        g.cache->SetCacheFileName("", (data + bad).c_str());
        g.cache->SetCacheFileFormat(FbxCache::eAlembic);
        EXPECT_FALSE(g.cache->OpenFileForRead(&status)) << bad;
        EXPECT_FALSE(g.cache->IsOpen()) << bad;
    }
}

// Blender's "io_export_pc2" wrote blender_grid.pc2; blender_grid.json holds the positions Blender evaluated.
TEST(FbxCachePeerTest, ReadsBlenderExportToBlenderPositions)
{
    const std::string data = TessTest::SourceDir() + "/tests/data/cache/";
    const std::string json = ReadFileBytes(data + "blender_grid.json");
    // A file that cannot be read comes back empty, and this stops the test there with a clear
    // reason.
    ASSERT_FALSE(json.empty());
    CacheFixture f;
    f.Pc2(data + "blender_grid.pc2");
    ASSERT_TRUE(f.cache->OpenFileForRead());
    EXPECT_EQ(f.cache->GetPC2StartFrame(), 1.0);
    EXPECT_EQ(f.cache->GetPC2SampleCount(), 6);
    // The file's sample i is Blender's frame 1 + i.
    for (int sample = 0; sample < 6; ++sample) {
        const std::vector<double> want = JsonFrame(json, sample + 1);
        // 16 points x 3 components. The check also catches a frame that is absent from the JSON,
        // which gives an empty list.
        ASSERT_EQ(want.size(), 48u);
        float* values = nullptr;
        uint32_t count = 0;
        // The file's start frame is 1, but a read by time takes the frame number as the sample
        // index. So frame 0 is asked for here and compared with the JSON's frame 1.
        ASSERT_TRUE(f.cache->Read(&values, &count, FrameTime(sample), 0));
        ASSERT_EQ(count, 48u);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(values[i], want[i], 1e-6) << sample << " " << i;
    }
}

// The file written here is the fixture Blender's "Mesh Cache" modifier read; with TESS_PC2_FIXTURE_DIR set (by the
// fixture script) it is written there instead.
TEST(FbxCachePeerTest, WrittenFileMatchesFixture)
{
    const std::string data = TessTest::SourceDir() + "/tests/data/cache/";
    TessTest::TempFolder folder;
    const char* fixtureDir = std::getenv("TESS_PC2_FIXTURE_DIR");
    const std::string path = fixtureDir != nullptr && *fixtureDir ? std::string(fixtureDir) + "/fbxcache_written.pc2"
                                                                  : folder.Disk("written.pc2");
    CacheFixture f;
    f.Pc2(path);
    FbxErrorState status;
    ASSERT_TRUE(f.cache->OpenFileForWritePC2(0.0, 30.0, kWrittenSamples, kWrittenPoints, &status));
    std::vector<double> sample(kWrittenPoints * 3);
    for (int s = 0; s < kWrittenSamples; ++s) {
        for (int p = 0; p < kWrittenPoints; ++p)
            for (int c = 0; c < 3; ++c) sample[size_t(p * 3 + c)] = WrittenValue(s, p, c);
        ASSERT_TRUE(f.cache->WritePC2Sample(uint32_t(s), sample.data(), &status));
    }
    f.cache->CloseFile();
    // In this mode the file is input for Blender and nothing is compared. It has been closed by
    // now, so it is complete in its folder.
    if (fixtureDir != nullptr && *fixtureDir) return;
    // Compares whole files, so the header's start frame, rate and counts are checked along with
    // the samples.
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(data + "fbxcache_written.pc2"));
    // What Blender's modifier gave at frames 0 to 3.
    const std::string json = ReadFileBytes(data + "fbxcache_written_blender.json");
    // The file was written with start frame 0, so sample and frame numbers agree here, unlike in
    // the Blender export, where sample i belongs to frame 1 + i.
    for (int s = 0; s < kWrittenSamples; ++s) {
        const std::vector<double> got = JsonFrame(json, s);
        ASSERT_EQ(got.size(), size_t(kWrittenPoints * 3)) << s;
        for (int p = 0; p < kWrittenPoints; ++p)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[size_t(p * 3 + c)], WrittenValue(s, p, c), 1e-6);
    }
}

} // namespace
