/*
 * Keeps a view's display settings and moves them between the view's parameter container and the
 * settings chunk of a scene file. Refresh fills the fields from a view, translating its display
 * type and kind through the draw mode table, and WriteRecord stores a subset of them as one chunk.
 * ReadRecord takes that chunk back, using its level to tell which fields are present. Writer and
 * reader share no field list, so their sequences must be kept in step by hand.
 */
#include "sdk/c4dfile/BaseDrawPref.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ViewPanel.h"

namespace Tessarine::c4dfile
{

namespace
{

// Draw modes by display type (rows 0..7) and kind (columns 0..3, then the
// mode of every other kind).
constexpr int32_t kDrawModes[8][5] = {
    {0, 0, 4, 6, 0},         {7, 8, 17, 6, 0},   {1, 1, 19, 6, 1},   {9, 10, 18, 6, 1},
    {11, 12, 13, 6, 11},     {14, 15, 16, 6, 14}, {2, 3, 5, 6, 2},    {1100, 1100, 13, 6, 1100},
};

} // namespace

// Type 2 with kind 2 gives 19, while type 2 with kind 7 falls to the last column and gives 1. A
// type outside 0 to 7 gives 2 whatever the kind.
int32_t DrawModeOf(int32_t type, int32_t kind)
{
    if (type < 0 || type > 7) return 2;
    return kDrawModes[type][(kind >= 0 && kind <= 3) ? kind : 4];
}

// The values carry no ids, so their order is the format. A new field belongs at the end, read
// under a higher level, or existing records would be misread.
void BaseDrawPref::WriteRecord(HyperFile* file) const
{
    if (file == nullptr) return;
    file->WriteChunkStart(kChunkDisplaySettings, kDisplaySettingsLevel);
    file->WriteBool(p1000);
    file->WriteBool(p1001);
    file->WriteBool(p1002);
    file->WriteInt32(drawMode);
    file->WriteInt32(secondDrawMode);
    for (int32_t flag : {p1005, p1006, p1007, p1008, p1009, p1010}) file->WriteBool(flag);
    for (double value : {p1012, p1013, p1014, p1015}) file->WriteReal(value);
    file->WriteFilename(p1011);
    // Holds the place of a value that the reader consumes at level 2 and drops; the 0 written
    // after fixedFlag is treated the same way at level 5.
    file->WriteBool(0);
    file->WriteVector(p1016);
    file->WriteBool(fixedFlag);
    file->WriteInt32(0);
    file->WriteInt32(p1033);
    file->WriteInt32(p1035);
    file->WriteBool(p1069);
    file->WriteInt32(p1100);
    file->WriteInt32(p1101);
    // One value fills all six slots; on reading, only the second slot is kept.
    for (int i = 0; i < 6; ++i) file->WriteReal(p1105);
    file->WriteBool(p1081);
    file->WriteChunkEnd();
}

// Returns false only for a null file or another chunk id. A failed field read still returns true,
// with the fields before it already overwritten.
bool BaseDrawPref::ReadRecord(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (file == nullptr || chunkId != kChunkDisplaySettings) return false;
    // Each step reads into the fields; a failed read leaves the error in
    // the file, which ends the surrounding read.
    auto readFields = [&]() -> bool {
        // Levels add up: a level 4 record ends its known fields at fixedFlag, so p1033 and the
        // later ones keep their previous values.
        if (level >= 0) {
            if (!file->ReadBool(p1000) || !file->ReadBool(p1001) || !file->ReadBool(p1002)) return false;
            if (!file->ReadInt32(drawMode) || !file->ReadInt32(secondDrawMode)) return false;
            for (int32_t* flag : {&p1005, &p1006, &p1007, &p1008, &p1009, &p1010})
                if (!file->ReadBool(*flag)) return false;
            for (double* value : {&p1012, &p1013, &p1014, &p1015})
                if (!file->ReadReal(*value)) return false;
        }
        if (level >= 1 && !file->ReadFilename(p1011)) return false;
        if (level >= 2) {
            int32_t ignored = 0;
            if (!file->ReadBool(ignored)) return false;
        }
        if (level >= 3 && !file->ReadVector(p1016)) return false;
        if (level >= 4 && !file->ReadBool(fixedFlag)) return false;
        if (level >= 5) {
            int32_t ignored = 0;
            if (!file->ReadInt32(ignored) || !file->ReadInt32(p1033) || !file->ReadInt32(p1035)) return false;
        }
        if (level >= 6 && !file->ReadBool(p1069)) return false;
        if (level >= 7 && (!file->ReadInt32(p1100) || !file->ReadInt32(p1101))) return false;
        if (level >= 8) {
            for (int i = 0; i < 6; ++i) {
                double value = 0.0;
                if (!file->ReadReal(value)) return false;
                if (i == 1) p1105 = value;
            }
        }
        if (level >= 9 && !file->ReadBool(p1081)) return false;
        return true;
    };
    if (!readFields()) return true; // the file's error ends the read
    // Passes over whatever follows the known fields, such as data from a higher level.
    file->SkipToChunkEnd();
    return true;
}

// Also copies fields that the file record does not carry, such as filterMask and p1044. A field
// added to the class needs its own line here.
void BaseDrawPref::AssignValues(const BaseDrawPref& other)
{
    if (&other == this) return;
    p1000 = other.p1000;
    p1001 = other.p1001;
    p1002 = other.p1002;
    drawMode = other.drawMode;
    secondDrawMode = other.secondDrawMode;
    p1005 = other.p1005;
    p1006 = other.p1006;
    p1007 = other.p1007;
    p1008 = other.p1008;
    p1009 = other.p1009;
    p1010 = other.p1010;
    p1011 = other.p1011;
    p1012 = other.p1012;
    p1013 = other.p1013;
    p1014 = other.p1014;
    p1015 = other.p1015;
    p1016 = other.p1016;
    fixedFlag = other.fixedFlag;
    filterMask = other.filterMask;
    p1030 = other.p1030;
    p1063 = other.p1063;
    p1033 = other.p1033;
    p1100 = other.p1100;
    p1101 = other.p1101;
    p1035 = other.p1035;
    p1044 = other.p1044;
    p1022 = other.p1022;
    p1060 = other.p1060;
    p1062 = other.p1062;
    p1059 = other.p1059;
    p1061 = other.p1061;
    p1069 = other.p1069;
    p1105 = other.p1105;
    p1070 = other.p1070;
    p1072 = other.p1072;
    p1074 = other.p1074;
    p1081 = other.p1081;
}

BaseDrawPref& BaseDrawPref::Refresh(const BaseDraw& view)
{
    // The view's parameters live in its container; reading them there keeps
    // the refresh out of the view's display-parameter queries.
    const GeContainer& data = view.GetDataContainer();
    auto int32Of = [&](int32_t id) { return data.GetInt32(id, 0); };
    // The first two switches are stored inverted: a container value of 0 becomes 1, and anything
    // else becomes 0. 1002 is taken as it is.
    p1000 = int32Of(1000) == 0 ? 1 : 0;
    p1001 = int32Of(1001) == 0 ? 1 : 0;
    p1002 = int32Of(1002);
    p1005 = int32Of(1005);
    p1006 = int32Of(1006);
    p1007 = int32Of(1007);
    p1008 = int32Of(1008);
    p1009 = int32Of(1009);
    p1010 = int32Of(1010);
    p1011 = data.GetFilename(1011);
    p1012 = data.GetFloat(1012, 0.0);
    p1013 = data.GetFloat(1013, 0.0);
    p1014 = data.GetFloat(1014, 0.0);
    p1015 = data.GetFloat(1015, 0.0);
    p1016 = data.GetVector(1016);
    fixedFlag = 1;
    p1030 = 1;
    p1063 = 1;
    p1033 = int32Of(1033);
    p1100 = int32Of(1100);
    p1101 = int32Of(1101);
    // Packs two switches into one number: 1035 sets bit 0 and 1036 sets bit 1, so 0 and 5 give 2.
    p1035 = (int32Of(1035) != 0 ? 1 : 0) | (int32Of(1036) != 0 ? 2 : 0);
    p1069 = int32Of(1069);
    p1105 = data.GetFloat(1105, 0.0);
    p1044 = int32Of(1044);
    p1022 = int32Of(1022);
    p1060 = int32Of(1060);
    p1062 = int32Of(1062);
    p1059 = int32Of(1059);
    p1061 = int32Of(1061);
    // 1070 and 1072 always read as 0 here.
    p1070 = 0;
    p1072 = 0;
    p1074 = int32Of(1074);
    drawMode = DrawModeOf(int32Of(1003), int32Of(1042));
    secondDrawMode = DrawModeOf(int32Of(1004), int32Of(1043));
    // With 1041 at 0 the second set follows the first. This must come after both modes and p1005
    // are set, because it overwrites values computed above.
    if (int32Of(1041) == 0) {
        secondDrawMode = drawMode;
        p1006 = p1005;
    }
    p1081 = int32Of(1081);
    filterMask = 0;
    // The bit number is the id minus 3001, so 3001 sets bit 0 and 3025 sets bit 24. Bits 5 and 12,
    // for the two skipped ids, stay clear.
    for (int32_t id = 3001; id <= 3025; ++id) {
        if (id == 3006 || id == 3013) continue;
        if (int32Of(id) != 0) filterMask |= int32_t(1u << (id - 3001));
    }
    // From here the bits no longer follow the id: 3027 sets bit 25, and bit 26 is left clear.
    if (int32Of(3027) != 0) filterMask |= 1 << 25;
    if (int32Of(3029) != 0) filterMask |= 1 << 27;
    if (int32Of(3032) != 0) filterMask |= 1 << 28;
    return *this;
}

} // namespace Tessarine::c4dfile
