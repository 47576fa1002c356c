// View display settings: the record at each level, the draw modes, the
// refresh from the view's parameters and the display-parameter queries.

#include "../elements/ElementFiles.h"

#include "sdk/c4dfile/BaseDrawPref.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/ViewPanel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace C4DElementTest;

namespace
{

// Reads a display-settings chunk (inside the usual outer chunk) into a
// fresh record.
struct DsReader : PrivateChunk
{
    // Id and level are passed on unchecked, so ReadRecord itself decides whether the chunk is its
    // own and which fields the level holds.
    bool Read(HyperFile* file, int32_t chunkId, int32_t level) override { return prefs.ReadRecord(file, chunkId, level); }
    // Starts with the defaults, which is what the tests see for a field the record does not hold.
    BaseDrawPref prefs;
};

// A display-settings chunk of a level, written field by field as each
// level lays it out, with values that differ from every default.
Bytes DsRecordOfLevel(int32_t level)
{
    // The order of these writes is the layout. Each level only appends to the one before, so the
    // conditions add up: a level-5 record also holds the fields of levels 1 to 4.
    return WriteFile([level](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(110008, level);
        file.WriteBool(1);
        file.WriteBool(0);
        file.WriteBool(0);
        file.WriteInt32(17);
        file.WriteInt32(19);
        // Alternating 0 and 1, so that a reader that is off by one field gets the wrong flags.
        for (int i = 0; i < 6; ++i) file.WriteBool(i % 2);
        for (double v : {1.5, 2.5, 640.0, 480.0}) file.WriteReal(v);
        if (level >= 1) file.WriteFilename(GeFilename());
        if (level >= 2) file.WriteBool(1);
        if (level >= 3) file.WriteVector(GeVector(0.0, 1.0, 0.0));
        if (level >= 4) file.WriteBool(0);
        if (level >= 5) {
            file.WriteInt32(77);
            file.WriteInt32(9);
            file.WriteInt32(3);
        }
        if (level >= 6) file.WriteBool(1);
        if (level >= 7) {
            file.WriteInt32(11);
            file.WriteInt32(12);
        }
        if (level >= 8) {
            // Only the second of the six, 7.25, is checked later, as p1105; its neighbours differ
            // from it so that a shifted read shows.
            for (double v : {0.5, 7.25, 0.5, 0.5, 0.5, 0.5}) file.WriteReal(v);
        }
        if (level >= 9) file.WriteBool(1);
        // Whatever a later level adds is skipped.
        file.WriteInt32(12345);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
}

} // namespace

// Each row shows the fields that have arrived since the row above: the vector by level 3,
// fixedFlag at 4, p1033 and p1035 at 5, p1069, p1100 and p1101 by 7, p1105 at 8 and p1081 at 9.
// The file name of level 1 and the flag of level 2 are not compared, but a reader that failed to
// consume them would misplace everything after them.
TEST(C4DDisplaySettings, RecordLevels)
{
    struct Case
    {
        int32_t level;
        int32_t fixedFlag, p1033, p1035, p1069, p1100, p1101, p1081;
        double p1105;
        double p1016y;
    };
    // Fields beyond a record's level keep their defaults.
    const Case cases[] = {
        {0, 1, 3, 0, 0, 5, 2, 0, 3.0, 0.0},   {3, 1, 3, 0, 0, 5, 2, 0, 3.0, 1.0},
        {4, 0, 3, 0, 0, 5, 2, 0, 3.0, 1.0},   {5, 0, 9, 3, 0, 5, 2, 0, 3.0, 1.0},
        {7, 0, 9, 3, 1, 11, 12, 0, 3.0, 1.0}, {8, 0, 9, 3, 1, 11, 12, 0, 7.25, 1.0},
        {9, 0, 9, 3, 1, 11, 12, 1, 7.25, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        DsReader reader;
        // A result of 0 also means that the surplus integer at the end of the record is not an
        // error.
        ASSERT_EQ(ReadFromChunk(reader, DsRecordOfLevel(c.level)), 0);
        const BaseDrawPref& p = reader.prefs;
        EXPECT_EQ(p.p1000, 1);
        EXPECT_EQ(p.p1001, 0);
        EXPECT_EQ(p.drawMode, 17);
        EXPECT_EQ(p.secondDrawMode, 19);
        EXPECT_EQ(p.p1006, 1);
        EXPECT_EQ(p.p1010, 1);
        EXPECT_EQ(p.p1015, 480.0);
        EXPECT_EQ(p.fixedFlag, c.fixedFlag);
        EXPECT_EQ(p.p1033, c.p1033);
        EXPECT_EQ(p.p1035, c.p1035);
        EXPECT_EQ(p.p1069, c.p1069);
        EXPECT_EQ(p.p1100, c.p1100);
        EXPECT_EQ(p.p1101, c.p1101);
        EXPECT_EQ(p.p1081, c.p1081);
        EXPECT_EQ(p.p1105, c.p1105);
        EXPECT_EQ(p.p1016.y, c.p1016y);
    }
}

TEST(C4DDisplaySettings, RecordRoundTripAndOtherChunks)
{
    BaseDrawPref prefs;
    prefs.p1000 = 1;
    prefs.drawMode = 1100;
    prefs.p1012 = -3.5;
    prefs.p1011.SetName(GeString("grid.png", EncodingCodePage));
    prefs.p1016 = GeVector(0.0, 0.0, 1.0);
    prefs.p1033 = 8;
    prefs.p1035 = 2;
    prefs.p1105 = 0.125;
    prefs.p1081 = 1;
    const Bytes bytes = WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        prefs.WriteRecord(&file);
        file.WriteChunkEnd();
    });
    DsReader reader;
    ASSERT_EQ(ReadFromChunk(reader, bytes), 0);
    const Bytes again = WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        reader.prefs.WriteRecord(&file);
        file.WriteChunkEnd();
    });
    // Comparing bytes covers every field the record writes, including those not named in this
    // test.
    EXPECT_EQ(again, bytes);
    // A value that WriteRecord left out would still give equal bytes both times, so one number and
    // the file name are compared directly.
    EXPECT_EQ(reader.prefs.p1105, 0.125);
    EXPECT_EQ(reader.prefs.p1011.GetName().Compare(prefs.p1011.GetName()), 0);

    BaseDrawPref other;
    // The id and level are valid here, so it is the null file that is refused; the next call has a
    // file but an id that is one too high.
    EXPECT_FALSE(other.ReadRecord(nullptr, 110008, 9));
    HyperFile file;
    EXPECT_FALSE(other.ReadRecord(&file, 110009, 9));

    BaseDrawPref assigned;
    assigned.AssignValues(reader.prefs);
    EXPECT_EQ(assigned.drawMode, 1100);
    EXPECT_EQ(assigned.p1012, -3.5);
    EXPECT_EQ(assigned.p1011.GetName().Compare(prefs.p1011.GetName()), 0);
}

TEST(C4DDisplaySettings, DrawModes)
{
    struct Case
    {
        int32_t type, kind, mode;
    };
    // Besides the regular pairs, the table fixes the fallbacks. A kind the type does not know
    // gives a mode of that type, as 0/9 gives 0 and 7/5 gives 1100, while the unknown types 9 and
    // -1 give 2.
    const Case cases[] = {
        {0, 0, 0},  {0, 2, 4},     {0, 3, 6},   {0, 9, 0},   {1, 0, 7},   {1, 2, 17},  {2, 2, 19},
        {2, -1, 1}, {3, 1, 10},    {3, 2, 18},  {4, 4, 11},  {5, 1, 15},  {5, 7, 14},  {6, 1, 3},
        {6, 2, 5},  {7, 0, 1100},  {7, 1, 1100}, {7, 2, 13}, {7, 5, 1100}, {9, 2, 2}, {-1, 3, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(DrawModeOf(c.type, c.kind), c.mode) << c.type << "/" << c.kind;
}

TEST(C4DDisplaySettings, RefreshFromViewParameters)
{
    BaseDraw view;
    GeContainer& data = view.GetDataContainer();
    data.SetInt32(1000, 0);
    data.SetInt32(1001, 5);
    data.SetInt32(1003, 3);
    data.SetInt32(1042, 2);
    data.SetInt32(1004, 7);
    data.SetInt32(1043, 0);
    data.SetInt32(1005, 0);
    data.SetInt32(1006, 1);
    data.SetInt32(1035, 4);
    data.SetInt32(1036, 0);
    data.SetInt32(1069, 2);
    data.SetInt32(1070, 1); // always read as 0
    data.SetFloat(1105, 2.25);
    data.SetInt32(3006, 1); // never consulted
    data.SetInt32(3013, 1); // never consulted
    data.SetVector(1016, GeVector(0.0, 3.0, 0.0));

    // With 1041 = 0 the second mode and flag follow the first.
    BaseDrawPref& p = view.GetDisplayPrefs();
    // The first mode comes from 1003 and 1042: type 3 with kind 2 is 18. The second pair, 1004 and
    // 1043, is type 7 with kind 0, or 1100, and counts only once 1041 is set further down.
    p.Refresh(view);
    // 1000 and 1001 are mirrored negated: the stored 0 becomes 1 and the stored 5 becomes 0.
    EXPECT_EQ(p.p1000, 1);
    EXPECT_EQ(p.p1001, 0);
    EXPECT_EQ(p.drawMode, 18);
    EXPECT_EQ(p.secondDrawMode, 18);
    EXPECT_EQ(p.p1006, 0);
    // Reduced to a flag, so 4 becomes 1, whereas 1069 below keeps its 2.
    EXPECT_EQ(p.p1035, 1);
    EXPECT_EQ(p.p1069, 2);
    EXPECT_EQ(p.p1070, 0);
    EXPECT_EQ(p.p1105, 2.25);
    // Refresh takes the vector at its stored length of 3; only a set through SetDisplayParameter
    // normalizes it.
    EXPECT_TRUE(IsEqual(p.p1016, GeVector(0.0, 3.0, 0.0)));
    // Absent parameters read as 0.
    EXPECT_EQ(p.p1014, 0.0);
    EXPECT_EQ(p.p1033, 0);
    // The default filters: 3001..3025 without 3006 and 3013 (3023..3025 are
    // 0), 3027, 3029 and 3032.
    int32_t filters = 0;
    // Bit n stands for id 3001 + n, so the skipped bits 5 and 12 are 3006 and 3013. Both were set
    // to 1 above, which would show in the mask if they were read.
    for (int32_t bit = 0; bit <= 21; ++bit) {
        if (bit != 5 && bit != 12) filters |= 1 << bit;
    }
    filters |= (1 << 25) | (1 << 27) | (1 << 28);
    EXPECT_EQ(p.filterMask, filters);

    data.SetInt32(1041, 1);
    // Cleared first, so that the 1 expected after the refresh must have been written by it.
    p.fixedFlag = 0;
    p.p1030 = 0;
    p.Refresh(view);
    EXPECT_EQ(p.secondDrawMode, 1100);
    // With 1041 set, the flag comes from 1006, which is 1, and no longer from 1005, which is 0.
    EXPECT_EQ(p.p1006, 1);
    EXPECT_EQ(p.fixedFlag, 1);
    EXPECT_EQ(p.p1030, 1);
}

TEST(C4DDisplaySettings, DisplayParameters)
{
    BaseDraw view;
    view.SetName(GeString("Top", EncodingCodePage));
    GeValue out;
    // Answered from a refresh of the settings.
    view.GetDataContainer().SetInt32(1000, 1);
    ASSERT_TRUE(view.GetDisplayParameter(ParameterId(1000), out));
    // The answer is in the parameter's own sense: the stored 1 gives p1000 = 0, and the get turns
    // it back into 1.
    EXPECT_EQ(out.GetInt32(), 1);
    EXPECT_EQ(view.GetDisplayPrefs().p1000, 0);
    ASSERT_TRUE(view.GetDisplayParameter(ParameterId(1063), out));
    EXPECT_EQ(out.GetInt32(), 1);
    // Id 1040 is the view's name, for this get and for the set further down.
    ASSERT_TRUE(view.GetDisplayParameter(ParameterId(1040), out));
    EXPECT_EQ(out.GetString().Compare(GeString("Top", EncodingCodePage)), 0);
    // Other ids come from the view's own parameters.
    ASSERT_TRUE(view.GetDisplayParameter(ParameterId(1038), out));
    EXPECT_EQ(out.GetInt32(), 10);

    // Sets of mirrored ids go into the settings, not the container.
    const int32_t count = view.GetDataContainer().GetCount();
    // The direction is normalized, so (0, 0, 2) becomes (0, 0, 1). The zero vector set next has no
    // length to divide by and stays zero.
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1016), GeValue(GeVector(0.0, 0.0, 2.0))));
    EXPECT_TRUE(IsEqual(view.GetDisplayPrefs().p1016, GeVector(0.0, 0.0, 1.0)));
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1016), GeValue(GeVector())));
    EXPECT_TRUE(IsEqual(view.GetDisplayPrefs().p1016, GeVector()));
    // Negated as in Refresh: setting 1 gives 0.
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1001), GeValue(int32_t(1))));
    EXPECT_EQ(view.GetDisplayPrefs().p1001, 0);
    // A set reduces the value to a flag, so 7 becomes 1, although Refresh would copy a stored 2 as
    // 2.
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1069), GeValue(int32_t(7))));
    EXPECT_EQ(view.GetDisplayPrefs().p1069, 1);
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1105), GeValue(4.5)));
    EXPECT_EQ(view.GetDisplayPrefs().p1105, 4.5);
    // The set is accepted but has no effect: p1030 is 1 afterwards, just as Refresh forces it to
    // 1.
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1030), GeValue(int32_t(0))));
    EXPECT_EQ(view.GetDisplayPrefs().p1030, 1);
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1040), GeValue(GeString("Side", EncodingCodePage))));
    EXPECT_EQ(view.GetName().Compare(GeString("Side", EncodingCodePage)), 0);
    EXPECT_EQ(view.GetDataContainer().GetCount(), count);
    // Every other id is stored in the container.
    EXPECT_TRUE(view.SetDisplayParameter(ParameterId(1038), GeValue(int32_t(20))));
    EXPECT_EQ(view.GetDataContainer().GetInt32(1038), 20);
}
