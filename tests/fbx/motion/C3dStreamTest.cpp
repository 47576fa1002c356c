// The C3D block stream and parameter records: words and reals of the three processor layouts (also across block
// boundaries), the header block's clamps and events, record parsing with its bounds, and the exact bytes written.
#include "sdk/fbx/motion/FbxC3dParameter.h"
#include "sdk/fbx/motion/FbxC3dStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

using C3dBytes = std::vector<unsigned char>;

float C3dBitsToFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A header block with the given key bytes, processor byte at 515, scale and rate as Intel reals.
C3dBytes C3dHeader(unsigned char b0, unsigned char b1, int processorByte, float scale, float rate)
{
    C3dBytes b(1024, 0);
    b[0] = b0;
    b[1] = b1;
    b[2] = 0x01; // point count word
    b[3] = 0x02;
    b[8] = 5; // last frame 5, first 0
    std::memcpy(&b[12], &scale, 4);
    b[16] = 3;
    std::memcpy(&b[20], &rate, 4);
    b[515] = static_cast<unsigned char>(processorByte);
    return b;
}

// What a write produces, through a real file.
template <class F>
C3dBytes C3dWritten(F&& write)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("w.bin");
    FILE* file = std::fopen(path.c_str(), "w+b");
    {
        FbxC3dStream stream;
        stream.BindFile(file);
        write(stream);
    }
    std::fclose(file);
    const std::string text = folder.Read("w.bin");
    return C3dBytes(text.begin(), text.end());
}

C3dBytes C3dRecordBytes(const std::string& name, int8_t group, const C3dBytes& body, bool locked = false)
{
    C3dBytes b;
    const int n = static_cast<int>(name.size());
    b.push_back(static_cast<unsigned char>(locked ? -n : n));
    b.push_back(static_cast<unsigned char>(group));
    b.insert(b.end(), name.begin(), name.end());
    const int next = static_cast<int>(body.size()) + 2;
    b.push_back(static_cast<unsigned char>(next & 0xFF));
    b.push_back(static_cast<unsigned char>(next >> 8));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

} // namespace

TEST(C3dStream, WordsAndRealsOfEachProcessor)
{
    struct Case {
        int processorByte;
        int32_t expectedType;
        uint16_t pointCount;
    } cases[] = {
        {86, eC3dMips, 0x0102}, {84, eC3dIntel, 0x0201}, {85, eC3dDec, 0x0201}, {90, 7, 0x0201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processorByte);
        C3dBytes b = C3dHeader(0x02, 0x50, c.processorByte, 1.0f, 120.0f);
        FbxC3dStream s;
        s.BindMemory(b.data(), b.size());
        const int32_t type = s.ReadProcessorType();
        EXPECT_EQ(type, c.expectedType);
        // Types outside 1-3 read as Intel; the reals here are Intel bytes, so only the words are checked for others.
        s.fileProcessor = (type >= 1 && type <= 3) ? type : eC3dIntel;
        ASSERT_TRUE(s.ReadHeaderBlock());
        EXPECT_EQ(s.parameterBlock, 2);
        EXPECT_EQ(s.pointCount, c.pointCount);
    }

    // Reals: one value in three layouts, zero of either sign left alone.
    struct Real {
        int32_t from;
        unsigned char bytes[4];
        float value;
    } reals[] = {
        {eC3dDec, {0x80, 0x40, 0x00, 0x00}, 1.0f},
        {eC3dMips, {0x3F, 0x80, 0x00, 0x00}, 1.0f},
        {eC3dIntel, {0x00, 0x00, 0x80, 0x3F}, 1.0f},
        {eC3dDec, {0x00, 0x80, 0x00, 0x00}, C3dBitsToFloat(0x00008000)},
        {eC3dMips, {0xC1, 0x20, 0x00, 0x00}, -10.0f},
    };
    for (const Real& r : reals) {
        unsigned char b[4];
        std::memcpy(b, r.bytes, 4);
        ConvertC3dFloat(r.from, eC3dIntel, b);
        float f;
        std::memcpy(&f, b, 4);
        EXPECT_EQ(f, r.value) << r.from;
        // Back again gives the stored bytes.
        ConvertC3dFloat(eC3dIntel, r.from, b);
        EXPECT_EQ(0, std::memcmp(b, r.bytes, 4)) << r.from;
    }
    EXPECT_EQ(C3dWritten([](FbxC3dStream& s) {
                  s.WriteDecFloat(1.0f);
                  s.WriteDecFloat(-0.0f);
                  s.WriteDecFloat(0.0f);
              }),
              (C3dBytes{0x80, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(C3dStream, HeaderKeyClampsAndEvents)
{
    struct Case {
        unsigned char b1;
        float scale, rate;
        bool ok;
        float expectScale, expectRate;
    } cases[] = {
        {0x50, 0.0f, 0.0f, true, C3dBitsToFloat(0x3E1460AA), 30.0f},
        {0x50, 5000.0f, 2000.0f, true, C3dBitsToFloat(0x3E1460AA), 30.0f},
        {0x50, 0.0005f, 120.0f, true, C3dBitsToFloat(0x3E1460AA), 120.0f},
        {0x50, -0.25f, 120.0f, true, -0.25f, 120.0f},
        {0x40, 1.0f, 120.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        C3dBytes b = C3dHeader(0x02, c.b1, 84, c.scale, c.rate);
        FbxC3dStream s;
        s.BindMemory(b.data(), b.size());
        ASSERT_EQ(s.ReadHeaderBlock(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(s.scale, c.expectScale);
        EXPECT_EQ(s.rate, c.expectRate);
    }

    // Last frame below the first refuses the header.
    C3dBytes back = C3dHeader(0x02, 0x50, 84, 1.0f, 30.0f);
    back[6] = 9;
    FbxC3dStream sb;
    sb.BindMemory(back.data(), back.size());
    EXPECT_FALSE(sb.ReadHeaderBlock());

    // Two events packed at 302: times, flags, labels.
    C3dBytes ev = C3dHeader(0x02, 0x50, 84, 1.0f, 30.0f);
    ev[300] = 2;
    const float t0 = 0.5f, t1 = 1.25f;
    std::memcpy(&ev[302], &t0, 4);
    std::memcpy(&ev[306], &t1, 4);
    ev[310] = 0;
    ev[311] = 1;
    std::memcpy(&ev[312], "HEELTOE ", 8);
    FbxC3dStream se;
    se.BindMemory(ev.data(), ev.size());
    ASSERT_TRUE(se.ReadHeaderBlock());
    ASSERT_EQ(se.eventCount, 2);
    EXPECT_EQ(se.events[1].time, 1.25f);
    EXPECT_EQ(se.events[0].displayed, 1);
    EXPECT_EQ(se.events[1].displayed, 0);
    EXPECT_STREQ(se.events[0].label, "HEEL");

    // An event count of 65535 reads only the events the header block holds, and the stream stays in step.
    C3dBytes many = C3dHeader(0x02, 0x50, 84, 1.0f, 30.0f);
    many[300] = 0xFF;
    many[301] = 0xFF;
    FbxC3dStream sm;
    sm.BindMemory(many.data(), many.size());
    ASSERT_TRUE(sm.ReadHeaderBlock());
    EXPECT_EQ(sm.eventCount, FbxC3dStream::kMaxHeaderEvents);
    EXPECT_EQ(sm.events.size(), static_cast<size_t>(FbxC3dStream::kMaxHeaderEvents));
    EXPECT_LE(302 + 9 * sm.eventCount, 512);
}

TEST(C3dStream, ValuesAcrossBlockBoundaries)
{
    // A value starting 1, 2 or 3 bytes before the end of a block joins the first bytes of the next one.
    for (int left = 1; left <= 3; ++left) {
        C3dBytes b(1024, 0);
        const float v = -3.5f;
        unsigned char bytes[4];
        std::memcpy(bytes, &v, 4);
        std::memcpy(&b[512 - left], bytes, 4);
        b[512 - left + 4] = 0x34; // a word right after
        b[512 - left + 5] = 0x12;
        FbxC3dStream s;
        s.BindMemory(b.data(), b.size());
        ASSERT_EQ(s.SkipBytes(512 - left), 512 - left);
        float f = 0.0f;
        ASSERT_TRUE(s.GetFloat(f));
        EXPECT_EQ(f, v) << left;
        uint16_t w = 0;
        ASSERT_TRUE(s.GetWord(w));
        EXPECT_EQ(w, 0x1234);
    }
    // A word whose first byte ends the block.
    C3dBytes b(1024, 0);
    b[511] = 0xCD;
    b[512] = 0xAB;
    FbxC3dStream s;
    s.BindMemory(b.data(), b.size());
    s.SkipBytes(511);
    uint16_t w = 0;
    ASSERT_TRUE(s.GetWord(w));
    EXPECT_EQ(w, 0xABCD);
    // Seeking to the held block and on; past the end fails, and a value cut by the end fails.
    EXPECT_TRUE(s.SeekBlock(1));
    EXPECT_EQ(s.BlockNumber(), 1);
    EXPECT_TRUE(s.SeekBlock(0));
    EXPECT_FALSE(s.SeekBlock(5));
    C3dBytes cut(3, 0);
    FbxC3dStream sc;
    sc.BindMemory(cut.data(), cut.size());
    float f;
    EXPECT_FALSE(sc.GetFloat(f));
    EXPECT_FALSE(sc.GetWord(w));
}

TEST(C3dParameter, RecordsAndTheirBounds)
{
    C3dBytes section;
    auto add = [&section](const C3dBytes& r) { section.insert(section.end(), r.begin(), r.end()); };
    add(C3dRecordBytes("USED", 1, {2, 0, 40, 0, 0}, true));                       // locked 16-bit scalar
    add(C3dRecordBytes("POINT", -1, {0}));                                         // group
    add(C3dRecordBytes("GRID", 1, {2, 2, 2, 3, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0}));
    add(C3dRecordBytes("FLAGS", 1, {1, 1, 3, 0, 7, 255, 0}));
    // next 0: nothing skipped, the next record follows directly.
    add({4, 1, 'Z', 'E', 'R', 'O', 0, 0});
    // A 100-character name is cut to the 31-character field, the record still read in step.
    add(C3dRecordBytes(std::string(100, 'N'), 1, {2, 0, 9, 0, 3, 'a', 'b', 'c'}));
    // Dimensions multiplying to 255^8 elements in a record of 12 bytes: only the bytes present are held.
    add(C3dRecordBytes("HUGE", 1, {4, 8, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 128, 63, 0}));
    add(C3dRecordBytes("LAST", 1, {0xFF, 1, 2, 'h', 'i', 0}));
    add({0, 0});

    FbxC3dStream s;
    s.BindMemory(section.data(), section.size());
    std::vector<std::unique_ptr<FbxC3dParameter>> records;
    while (auto r = s.ReadParameter()) records.push_back(std::move(r));
    ASSERT_EQ(records.size(), 8u);

    EXPECT_TRUE(records[0]->Locked());
    EXPECT_EQ(records[0]->Value()->Get<int>(0), 40);
    EXPECT_TRUE(records[1]->IsGroup());
    EXPECT_EQ(records[1]->GroupNumber(), 1);
    EXPECT_STREQ(records[1]->Name(), "POINT");

    const FbxC3dArray& grid = *records[2]->Value();
    EXPECT_EQ(grid.dims, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(grid.HeldElements(), 6u);
    EXPECT_EQ(grid.Get<int>(1), 2); // first dimension varies fastest
    EXPECT_EQ(grid.Get<int>(5), 6);

    const FbxC3dArray& flags = *records[3]->Value();
    EXPECT_EQ(flags.Get<int>(0), 0);
    EXPECT_EQ(flags.Get<int>(1), 1);
    EXPECT_EQ(flags.Get<int>(2), 1);

    EXPECT_STREQ(records[4]->Name(), "ZERO");
    EXPECT_EQ(std::string(records[5]->Name()), std::string(31, 'N'));
    EXPECT_EQ(records[5]->Value()->Get<int>(0), 9);
    EXPECT_STREQ(records[5]->Description(), "abc");

    const FbxC3dArray& huge = *records[6]->Value();
    EXPECT_LE(huge.heldBytes, 12u);
    EXPECT_EQ(huge.Get<float>(0), 1.0f);
    EXPECT_EQ(huge.Get<float>(3), 0.0f); // not held
    FbxC3dArray row;
    EXPECT_FALSE(huge.Row(row, 200));

    EXPECT_STREQ(records[7]->Name(), "LAST");
    EXPECT_EQ(std::string(records[7]->Value()->GetText(), 2), "hi");
}

TEST(C3dParameter, WrittenBytes)
{
    // X_SCREEN "+X" and USED 40 as the writer lays them out.
    C3dBytes written = C3dWritten([](FbxC3dStream& s) {
        s.pointCount = 40;
        s.firstFrame = 1;
        s.lastFrame = 10;
        s.dataStart = 3;
        s.scale = 0.5f;
        s.rate = 60.0f;
        s.WritePointGroup();
    });
    auto find = [&written](const std::string& name) {
        const auto it = std::search(written.begin(), written.end(), name.begin(), name.end());
        return it == written.end() ? C3dBytes() : C3dBytes(it - 2, std::min(it + 20, written.end()));
    };
    const C3dBytes used = find("USED");
    ASSERT_GE(used.size(), 11u);
    EXPECT_EQ(C3dBytes(used.begin(), used.begin() + 11), (C3dBytes{4, 1, 'U', 'S', 'E', 'D', 7, 0, 2, 0, 40}));
    const C3dBytes x = find("X_SCREEN");
    ASSERT_GE(x.size(), 18u);
    EXPECT_EQ(C3dBytes(x.begin(), x.begin() + 18), (C3dBytes{8, 1, 'X', '_', 'S', 'C', 'R', 'E', 'E', 'N', 8, 0, 0xFF,
                                                             1, 2, '+', 'X', 0}));
    EXPECT_EQ(C3dBytes(written.begin(), written.begin() + 4), (C3dBytes{0x01, 0x50, 0x08, 0x55}));

    // Labels: rows padded to the longest name plus one; more than 255 names go on in LABELS2.
    struct Case {
        std::vector<std::string> names;
        std::vector<std::pair<std::string, std::vector<int32_t>>> expect; // name, stored dims
    } cases[] = {
        {{"A", "Hip", "LeftKnee"}, {{"LABELS", {3, 9, 1}}, {"DESCRIPTIONS", {3, 32, 1}}}},
        {std::vector<std::string>(300, "M"),
         {{"LABELS", {255, 2, 1}}, {"LABELS2", {45, 2, 1}}, {"DESCRIPTIONS", {255, 32, 1}}, {"DESCRIPTIONS2", {45, 32, 1}}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        C3dBytes bytes = C3dWritten([&c](FbxC3dStream& s) { WriteC3dLabels(s, c.names); });
        bytes.push_back(0);
        bytes.push_back(0);
        FbxC3dStream r;
        r.BindMemory(bytes.data(), bytes.size());
        size_t i = 0;
        while (auto p = r.ReadParameter()) {
            ASSERT_LT(i, c.expect.size());
            EXPECT_STREQ(p->Name(), c.expect[i].first.c_str());
            EXPECT_EQ(p->Value()->dims, c.expect[i].second);
            if (c.names.size() == 3 && i == 0) {
                EXPECT_EQ(std::string(p->Value()->GetText(), 27), "A        Hip      LeftKnee ");
            }
            ++i;
        }
        EXPECT_EQ(i, c.expect.size());
    }
}
