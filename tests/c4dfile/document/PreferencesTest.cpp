// Document preferences: the time setters' clamping, the frame rate, the
// record's reading rules and the program and date texts.

#include "DocumentFiles.h"

#include "sdk/c4dfile/DocumentPref.h"
#include "sdk/c4dfile/GeContainer.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

using namespace C4DDocumentTest;

namespace
{

// The value over a denominator of 1, so the whole seconds in the tables come back exactly and can
// be compared with EXPECT_EQ.
BaseTime PrSeconds(double s) { return BaseTime(s, 1.0); }

std::string PrText(const GeString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += char(text.GetChar(i));
    return out;
}

} // namespace

TEST(C4DPreferences, TimeSettersKeepTheRangeOrdered)
{
    enum Setter { Min, Max, SubMin, SubMax };
    struct Case {
        const char* what;
        double min, max, subMin, subMax; // before
        Setter setter;
        double value;
        double expMin, expMax, expSubMin, expSubMax;
    };
    // Each row ends with min <= sub-min <= sub-max <= max. An outer bound drags the inner ones
    // along: min set to 2 over a sub-range of 1 to 9 makes that 2 to 9. A sub-bound gives way
    // instead: sub-min 6 with sub-max 4 becomes 4, and sub-max does not move. Min also has a
    // floor, so -1000 becomes -600.
    const Case cases[] = {
            {"min above max pulls everything to max", 0, 3, 0, 3, Min, 5, 3, 3, 3, 3},
            {"min below -600 s", 0, 3, 0, 3, Min, -1000, -600, 3, 0, 3},
            {"min inside moves sub-min up", 0, 10, 1, 9, Min, 2, 2, 10, 2, 9},
            {"max below -600 s stops at min", -600, 3, 0, 3, Max, -700, -600, -600, -600, -600},
            {"max inside pulls sub-max down", 0, 10, 1, 9, Max, 5, 0, 5, 1, 5},
            {"sub-min above sub-max", 0, 10, 1, 4, SubMin, 6, 0, 10, 4, 4},
            {"sub-min below min", 2, 10, 3, 4, SubMin, 1, 2, 10, 2, 4},
            {"sub-max below sub-min", 0, 10, 5, 8, SubMax, 2, 0, 10, 5, 5},
            {"sub-max above max", 0, 10, 5, 8, SubMax, 20, 0, 10, 5, 10},
    };
    for (const Case& c : cases) {
        DocumentPref prefs;
        // Upper bounds go in before the lower ones, because a min or sub-min above its upper bound
        // is cut down to it and the row's start values would be lost.
        prefs.SetMaxTime(PrSeconds(c.max));
        prefs.SetMinTime(PrSeconds(c.min));
        prefs.SetSubMaxTime(PrSeconds(c.subMax));
        prefs.SetSubMinTime(PrSeconds(c.subMin));
        // Sub-min is set last and is limited by the other bounds, so a wrong value here means the
        // setup itself was clamped.
        ASSERT_EQ(prefs.GetSubMinTime().ToSeconds(), c.subMin) << c.what;
        switch (c.setter) {
        case Min: prefs.SetMinTime(PrSeconds(c.value)); break;
        case Max: prefs.SetMaxTime(PrSeconds(c.value)); break;
        case SubMin: prefs.SetSubMinTime(PrSeconds(c.value)); break;
        case SubMax: prefs.SetSubMaxTime(PrSeconds(c.value)); break;
        }
        EXPECT_EQ(prefs.GetMinTime().ToSeconds(), c.expMin) << c.what;
        EXPECT_EQ(prefs.GetMaxTime().ToSeconds(), c.expMax) << c.what;
        EXPECT_EQ(prefs.GetSubMinTime().ToSeconds(), c.expSubMin) << c.what;
        EXPECT_EQ(prefs.GetSubMaxTime().ToSeconds(), c.expSubMax) << c.what;
    }
}

TEST(C4DPreferences, FrameRateClampsButReadingDoesNot)
{
    const std::pair<int32_t, int32_t> rates[] = {{0, 1}, {-7, 1}, {1, 1}, {30, 30}, {1000, 1000}, {5000, 1000}};
    for (const auto& [given, kept] : rates) {
        DocumentPref prefs;
        prefs.SetFrameRate(given);
        EXPECT_EQ(prefs.GetFrameRate(), kept) << given;
    }
    // A record with frame rate 0, min -1000 s and max below min; level 0,
    // so the real value and flag 0 keep their defaults.
    const Bytes bytes = WriteScene([](HyperFile& file) {
        file.WriteChunkStart(110015, 0);
        file.WriteInt32(0);
        file.WriteInt32(0);
        file.WriteTime(PrSeconds(-1000));
        // Reading raises min from -1000 to -600 but leaves max at -700, so a record can bring in a
        // max below min, which the setters do not allow.
        file.WriteTime(PrSeconds(-700));
        file.WriteTime(PrSeconds(1));
        file.WriteTime(PrSeconds(2));
        // The single 0 is the third bool, and it is expected in flag 3, because flag 0 has no
        // place in a level 0 record.
        for (int i = 0; i < 4; ++i) file.WriteBool(i == 2 ? 0 : 1);
        file.WriteChunkEnd();
        file.WriteInt32(4711); // after the chunk: the reader must stop at its end
    });
    HyperFile file;
    ASSERT_TRUE(file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size())));
    int32_t tag = 0, id = 0, level = 0;
    ASSERT_TRUE(file.ReadValueTag(tag) && file.ReadChunkHeader(id, level));
    DocumentPref prefs;
    // A foreign id must be refused without reading anything: the next call reads the same chunk
    // from the same position with the right id.
    EXPECT_FALSE(prefs.ReadRecord(&file, 110016, level));
    ASSERT_TRUE(prefs.ReadRecord(&file, id, level));
    int32_t after = 0;
    ASSERT_TRUE(file.ReadInt32(after));
    EXPECT_EQ(after, 4711);
    EXPECT_EQ(prefs.GetFrameRate(), 0);
    EXPECT_EQ(prefs.GetMinTime().ToSeconds(), -600.0);
    EXPECT_EQ(prefs.GetMaxTime().ToSeconds(), -700.0);
    EXPECT_EQ(prefs.GetFlag(3), 0);
    EXPECT_EQ(prefs.GetFlag(0), 0);
    EXPECT_EQ(prefs.GetRealValue(), 1.0);
}

TEST(C4DPreferences, RecordRoundTripsEveryValue)
{
    DocumentPref prefs;
    prefs.SetFrameRate(24);
    prefs.SetMaxTime(BaseTime(1001.0, 24.0));
    prefs.SetMinTime(BaseTime(-1.0, 3.0));
    prefs.SetSubMinTime(PrSeconds(1));
    prefs.SetSubMaxTime(PrSeconds(2));
    prefs.SetRealValue(0.125);
    for (int32_t i = 0; i < 5; ++i) prefs.SetFlag(i, i % 2);
    const Bytes bytes = WriteScene([&](HyperFile& file) { prefs.Write(&file); });
    HyperFile file;
    ASSERT_TRUE(file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size())));
    int32_t tag = 0, id = 0, level = 0;
    ASSERT_TRUE(file.ReadValueTag(tag) && file.ReadChunkHeader(id, level));
    // The real value 0.125 comes back from a record of this level, whereas the level 0 record
    // above left it at 1.0.
    EXPECT_EQ(level, 4);
    DocumentPref back;
    ASSERT_TRUE(back.ReadRecord(&file, id, level));
    EXPECT_EQ(file.GetError(), 0);
    EXPECT_EQ(back.GetFrameRate(), 24);
    EXPECT_TRUE(back.GetMaxTime().IsEqual(BaseTime(1001.0, 24.0)));
    EXPECT_TRUE(back.GetMinTime().IsEqual(BaseTime(-1.0, 3.0)));
    EXPECT_EQ(back.GetRealValue(), 0.125);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(back.GetFlag(i), i % 2) << i;
    DocumentPref copy;
    copy.AssignValues(back);
    EXPECT_EQ(copy.GetSubMaxTime().ToSeconds(), 2.0);
    EXPECT_EQ(copy.GetFlag(1), 1);
}

TEST(C4DPreferences, ProgramAndDateTexts)
{
    struct Case {
        const char* name; // null: no entry
        int32_t id;       // 0: no entry
        const char* text;
    };
    // With the name alone the text is "X", with the id alone "#7", and with both "X (#7)".
    const Case cases[] = {{"X", 0, "X"}, {"", 7, "#7"}, {nullptr, 7, "#7"}, {"X", 7, "X (#7)"}, {nullptr, 0, ""}};
    for (const Case& c : cases) {
        GeContainer data;
        if (c.name) data.SetString(2000, GeString(c.name, EncodingCodePage));
        if (c.id) data.SetInt32(2001, c.id);
        EXPECT_EQ(PrText(ProgramText(data, 2000, 2001)), c.text);
    }
    // DateText answers in local time, so the zone is fixed first; otherwise the expected hours
    // would depend on the machine.
    TessTest::ScopedEnv zone("TZ", "UTC");
    GeContainer data;
    EXPECT_EQ(PrText(DateText(data, 2022)), "") << "never saved";
    // An entry of 0 must read like a missing one, not as a date.
    data.SetValue(2022, GeValue(int64_t(0)));
    EXPECT_EQ(PrText(DateText(data, 2022)), "");
    const double day = DateTimeValue::ToDayNumber(DateTimeValue{1999, 12, 31, 23, 59, 30});
    data.SetValue(2022, GeValue(DayNumberBits(day)));
    EXPECT_EQ(PrText(DateText(data, 2022)), "1999/12/31 23:59:30");
    EXPECT_EQ(DayNumberFromBits(DayNumberBits(day)), day);
    // In a POSIX TZ string the sign is reversed, so "JST-9" is nine hours ahead of UTC: 23:59:30
    // becomes 08:59:30 on the next day, which here is also the next year.
    TessTest::ScopedEnv east("TZ", "JST-9");
    EXPECT_EQ(PrText(DateText(data, 2022)), "2000/01/01 08:59:30") << "texts are in local time";
}
