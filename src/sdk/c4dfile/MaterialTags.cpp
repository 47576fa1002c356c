/*
 * Holds the settings of texture, display and compositing tags and reads their chunks. The
 * constructors put defaults into m_data; Read then offers a chunk to BaseTag::Read and handles the
 * tag's own chunk ids when that declines. The record readers are positional: the chunk level tells
 * how many fields follow, and unused fields are read and dropped to keep the position. Some
 * texture parameters are computed from stored values and some display parameters live in members,
 * so access goes through GetParameter and SetParameter. A compositing tag takes a time stamp from
 * a replaceable clock when it is constructed.
 */
#include "sdk/c4dfile/MaterialTags.h"

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/IpcChannel.h"

#include <atomic>
#include <cmath>

namespace Tessarine::c4dfile
{

namespace
{

constexpr const char* kMaterialTagSource = "source\\c4d_tag";

// Null stands for the built-in channel clock. The pointer is atomic, so it can be exchanged while
// another thread creates tags.
std::atomic<CompositingClock> g_compositingClock{nullptr};

GeVector Rgb(double r, double g, double b)
{
    // Maps components of 0..255 to 0..1, so 255 becomes 1.0 and 85 becomes a third.
    return GeVector(r / 255.0, g / 255.0, b / 255.0);
}

// Reads one bool of a legacy record into `data` as an int32.
bool ReadBoolInto(HyperFile* file, GeContainer& data, int32_t id)
{
    // The value goes through a local, so a failed read leaves the setting as it was. The false
    // result lets callers chain reads with || and stop at the first failure. The three helpers
    // below work the same way.
    int32_t value = 0;
    if (!file->ReadBool(value)) return false;
    data.SetInt32(id, value);
    return true;
}

bool ReadRealInto(HyperFile* file, GeContainer& data, int32_t id)
{
    double value = 0.0;
    if (!file->ReadReal(value)) return false;
    data.SetFloat(id, value);
    return true;
}

bool ReadInt32Into(HyperFile* file, GeContainer& data, int32_t id)
{
    int32_t value = 0;
    if (!file->ReadInt32(value)) return false;
    data.SetInt32(id, value);
    return true;
}

bool ReadVectorInto(HyperFile* file, GeContainer& data, int32_t id)
{
    GeVector value;
    if (!file->ReadVector(value)) return false;
    data.SetVector(id, value);
    return true;
}

// A ratio of two stored values; 1.0 for a zero divisor.
double RatioOf(double numerator, double denominator)
{
    // Only an exact zero is caught. Example: 1920 and 1080 give 1.7778, while 1920 and 0 give 1.0.
    return denominator == 0.0 ? 1.0 : numerator / denominator;
}

} // namespace

void SetCompositingClock(CompositingClock clock)
{
    g_compositingClock.store(clock);
}

int32_t CompositingClockNow()
{
    // The pointer is loaded once, so the null test and the call see the same clock even if
    // SetCompositingClock runs in between.
    CompositingClock clock = g_compositingClock.load();
    return clock != nullptr ? clock() : int32_t(ChannelClockMilliseconds());
}

// ---------------------------------------------------------------- TextureTag

TextureTag::TextureTag() : BaseTag(kTagTexture, -1)
{
    // These values stand for whatever a record does not supply. Setting 1200, for example, stays 1
    // when a legacy record is below level 6.
    m_data.SetFloat(1000, 0.0);
    m_data.SetFloat(1001, 0.0);
    m_data.SetFloat(1002, 1.0);
    m_data.SetFloat(1003, 1.0);
    m_data.SetFloat(1201, 0.0);
    m_data.SetFloat(1202, 0.0);
    m_data.SetVector(1012, GeVector(100.0, 100.0, 100.0));
    m_data.SetInt32(1008, 0);
    m_data.SetInt32(1009, 0);
    m_data.SetInt32(1007, 1);
    m_data.SetInt32(1200, 1);
    m_data.SetInt32(1004, 0);
    m_data.SetInt32(1005, 0);
    m_data.SetFloat(1018, 1.3333333333);
    m_data.SetFloat(1020, 1.0);
    m_data.SetLink(1010, nullptr);
    m_data.SetLink(1017, nullptr);
}

bool TextureTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) {
        // The fallback name is given only once the element record has been read without leaving a
        // name.
        if (chunkId == kChunkElementRecord && !m_name.HasContent()) m_name = GeString("Texture", EncodingCodePage);
        return true;
    }
    // A negative level is declined and left to the caller.
    if (file == nullptr || chunkId != kChunkLegacyTexture || level < 0) return false;
    // A record that breaks off with an error recorded in the file still counts as handled.
    return ReadLegacyRecord(file, level) || file->GetError() != 0;
}

// Reads a link record into the link object held by m_data. If the id has no link yet, a null link
// is stored first and looked up again, because ReadRecord needs an object to fill. If there is
// still none, the file gets an out-of-memory error.
bool TextureTag::ReadLinkInto(HyperFile* file, int32_t id)
{
    GeAliasLink* link = m_data.GetValue(id).GetLink();
    if (link == nullptr) {
        m_data.SetLink(id, nullptr);
        link = m_data.GetValue(id).GetLink();
        if (link == nullptr) {
            file->SetError(C4D_FILE_OUT_OF_MEMORY);
            C4D_REPORT_FAILURE(kMaterialTagSource);
            return false;
        }
    }
    return link->ReadRecord(*file);
}

// Fields come in fixed order, and levels are cumulative: a level 4 record holds the additions of
// levels 1 to 4. Settings stored before a failure stay changed.
bool TextureTag::ReadLegacyRecord(HyperFile* file, int32_t level)
{
    for (int32_t id : {1011, 1012, 1013}) {
        if (!ReadVectorInto(file, m_data, id)) return false;
        // The vectors go straight into m_data, past SetParameter, which clears this flag for
        // position, size and rotation. It is therefore cleared here, after each vector, so it is
        // right even if a later read fails.
        m_matrixValid = 0;
    }
    const bool old = file->IsBefore11600();
    GeMatrix ignoredMatrix;
    int32_t ignored = 0;
    // Records from before 11600 carry two matrices here, and further on two integers and a bool,
    // that are not kept. Leaving one unread would shift the fields behind it.
    if (old && (!file->ReadMatrix(ignoredMatrix) || !file->ReadMatrix(ignoredMatrix))) return false;
    for (int32_t id : {1000, 1001, 1002, 1003})
        if (!ReadRealInto(file, m_data, id)) return false;
    for (int32_t id : {1007, 1008, 1009})
        if (!ReadBoolInto(file, m_data, id)) return false;
    if (!ReadInt32Into(file, m_data, 1004) || !ReadInt32Into(file, m_data, 1005)) return false;
    if (old && (!file->ReadInt32(ignored) || !file->ReadInt32(ignored))) return false;
    if (level >= 1) {
        GeString restriction;
        if (!file->ReadString(restriction)) return false;
        m_data.SetString(1006, restriction);
    }
    // This bool exists in old records alone; in newer ones level 2 adds nothing.
    if (old && level >= 2 && !file->ReadBool(ignored)) return false;
    if (level >= 3 && !ReadLinkInto(file, kTextureMaterial)) return false;
    if (level >= 4 && !ReadLinkInto(file, kTextureCamera)) return false;
    if (level >= 5) {
        int32_t w = 0;
        int32_t h = 0;
        double x = 0.0;
        double y = 0.0;
        if (!file->ReadInt32(w) || !file->ReadInt32(h) || !file->ReadReal(x) || !file->ReadReal(y)) return false;
        // The four numbers are not stored themselves, just the two ratios. Converting to double
        // first avoids an integer division, which would turn 4 by 3 into 1.
        m_data.SetFloat(kTextureFilmRatio, RatioOf(double(w), double(h)));
        m_data.SetFloat(kTexturePixelRatio, RatioOf(x, y));
    }
    if (level >= 6 && !ReadBoolInto(file, m_data, 1200)) return false;
    file->SkipToChunkEnd();
    return true;
}

bool TextureTag::GetParameter(const ParameterId& id, GeValue& out)
{
    switch (id.GetLevel(0).id) {
    case kTextureTilesX:
    case kTextureTilesY: {
        // The tile count is the reciprocal of the stored length: 0.25 gives 4 tiles. A length
        // within 1e-7 of zero is answered as 0 tiles instead of a huge number.
        const double length = m_data.GetFloat(id.GetLevel(0).id == kTextureTilesX ? kTextureLengthX : kTextureLengthY);
        out = GeValue(std::fabs(length) <= 1e-7 ? 0.0 : 1.0 / length);
        return true;
    }
    // The index is not stored; it is worked out from the ratio at each request, so it follows any
    // change of the ratio.
    case kTextureFilmIndex: out = GeValue(FilmAspectIndex(m_data.GetFloat(kTextureFilmRatio))); return true;
    case kTexturePixelIndex: out = GeValue(PixelAspectIndex(m_data.GetFloat(kTexturePixelRatio))); return true;
    default: return BaseTag::GetParameter(id, out);
    }
}

bool TextureTag::SetParameter(const ParameterId& id, const GeValue& value)
{
    switch (id.GetLevel(0).id) {
    case kTextureTilesX:
    case kTextureTilesY: {
        const double tiles = value.GetFloat();
        // The inverse of GetParameter: 4 tiles are stored as length 0.25. A count of 0 has no
        // reciprocal, so the old length stays and the call still reports success.
        if (tiles != 0.0) m_data.SetFloat(id.GetLevel(0).id == kTextureTilesX ? kTextureLengthX : kTextureLengthY, 1.0 / tiles);
        return true;
    }
    case kTextureFilmIndex:
    case kTexturePixelIndex: {
        const bool film = id.GetLevel(0).id == kTextureFilmIndex;
        const double ratio = film ? FilmAspectRatio(value.GetInt32()) : PixelAspectRatio(value.GetInt32());
        const int32_t target = film ? kTextureFilmRatio : kTexturePixelRatio;
        // A ratio of 0 or one equal to the stored value changes nothing. Otherwise the ratio is
        // set through SetParameter under its own id, as if the caller had given it directly.
        if (ratio != 0.0 && ratio != m_data.GetFloat(target)) SetParameter(ParameterId(target), GeValue(ratio));
        return true;
    }
    case kTexturePosition:
    case kTextureSize:
    // The stored projection no longer fits once one of these changes, so the flag is dropped
    // before the value is handed on.
    case kTextureRotation: m_matrixValid = 0; return BaseTag::SetParameter(id, value);
    default: return BaseTag::SetParameter(id, value);
    }
}

bool TextureTag::CopyMatrix(BaseTag* destination, int32_t, TransArray*)
{
    auto* tag = dynamic_cast<TextureTag*>(destination);
    if (tag == nullptr) return false;
    // Flag and projection are copied as a pair: a projection that is out of date in the source is
    // marked so in the copy too.
    tag->m_matrixValid = m_matrixValid;
    tag->m_projection = m_projection;
    return true;
}

// ---------------------------------------------------------------- DisplayTag

DisplayTag::DisplayTag() : BaseTag(kTagDisplay, -1)
{
    m_data.SetInt32(1015, 1);
    m_data.SetInt32(10000, 0);
    m_data.SetTime(10001, GeTime(0.0, 1.0));
    m_data.SetTime(10002, GeTime(3.0, 1.0));
    m_data.SetInt32(10003, 12);
    m_data.SetInt32(10004, 12);
    m_data.SetInt32(10005, 3);
    m_data.SetInt32(10006, 40);
    m_data.SetInt32(10007, 40);
    m_data.SetString(10009, GeString());
    // The colours are written as 0..255 components; Rgb turns 255, 170, 24 into about 1.0, 0.667,
    // 0.094.
    m_data.SetVector(20000, Rgb(142, 173, 203));
    m_data.SetVector(20001, Rgb(255, 170, 24));
    m_data.SetVector(20002, Rgb(85, 223, 143));
    m_data.SetVector(20003, Rgb(229, 91, 91));
    m_data.SetVector(20004, Rgb(169, 153, 255));
    m_data.SetInt32(30000, 1);
    m_data.SetInt32(30002, 0);
    m_data.SetInt32(30006, 0);
    m_data.SetFloat(10010, 1.0);
    m_data.SetInt32(10011, 5);
    m_data.SetInt32(30007, 0);
    m_data.SetInt32(30008, 0);
    m_data.SetInt32(30009, 2);
    m_data.SetInt32(30010, 0);
}

bool DisplayTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    // From version 11611 on this chunk id is no longer read as a legacy record and falls through
    // to the test below.
    if (chunkId == kChunkLegacyDisplay && file->GetFileVersion() < 11611 && level >= 0)
        return ReadLegacyRecord(file, level) || file->GetError() != 0;
    if (chunkId == GetType()) return ReadOwnChunk(file) || file->GetError() != 0;
    return false;
}

// Reads past the tag's own chunk without taking any setting from it. The chunk may be empty or
// begin with one nested chunk; any other start is recorded as bad data.
bool DisplayTag::ReadOwnChunk(HyperFile* file)
{
    int32_t tag = 0;
    if (!file->ReadValueTag(tag)) return false;
    // An empty chunk: its end marker has just been read and nothing of
    // the enclosing chunk may be taken.
    if (tag == HF_TAG_CHUNK_END) return true;
    if (tag != HF_TAG_CHUNK_START) {
        file->SetError(C4D_FILE_BAD_DATA);
        C4D_REPORT_FAILURE(kMaterialTagSource);
        return false;
    }
    int32_t id = 0;
    int32_t nestedLevel = 0;
    // The first skip ends the nested chunk, the second below ends the tag's own. With just one of
    // them the reader would still stand inside the tag's chunk.
    if (!file->ReadChunkHeader(id, nestedLevel) || !file->SkipToChunkEnd()) return false;
    file->SkipToChunkEnd();
    return true;
}

bool DisplayTag::ReadLegacyRecord(HyperFile* file, int32_t level)
{
    int32_t ignored = 0;
    GeVector ignoredVector;
    // The first three fields are consumed to reach the settings and are not kept.
    if (!file->ReadInt32(ignored) || !file->ReadBool(ignored) || !file->ReadBool(ignored)) return false;
    if (!ReadBoolInto(file, m_data, 1001) || !ReadBoolInto(file, m_data, 1002)) return false;
    // The order is that of the file, not of the ids: 1010 comes before 1004.
    if (level >= 1 && (!ReadBoolInto(file, m_data, 1010) || !ReadRealInto(file, m_data, 1004))) return false;
    if (level >= 2) {
        for (int32_t id : {1007, 1008, 1009})
            if (!ReadBoolInto(file, m_data, id)) return false;
        if (!file->ReadBool(ignored) || !ReadBoolInto(file, m_data, 1012) || !ReadRealInto(file, m_data, 1006) ||
            !file->ReadVector(ignoredVector))
            return false;
    } else {
        // Records below level 2 do not hold these three settings, and the constructor puts none
        // into m_data, so they are set to 1 here.
        for (int32_t id : {1007, 1008, 1009}) m_data.SetInt32(id, 1);
    }
    if (level >= 3 && (!ReadBoolInto(file, m_data, 1014) || !ReadBoolInto(file, m_data, 1015))) return false;
    file->SkipToChunkEnd();
    return true;
}

// Maps an id to the member that holds it; null means the id belongs elsewhere. GetParameter and
// SetParameter both go through this map, so a new integer member needs a case here and a line in
// CopyTo. The pointer is valid as long as the tag.
int32_t* DisplayTag::IntField(int32_t id)
{
    switch (id) {
    case 1001: return &m_setting1001;
    case 1002: return &m_setting1002;
    case 1007: return &m_setting1007;
    case 1008: return &m_setting1008;
    case 1009: return &m_setting1009;
    case 1010: return &m_setting1010;
    case 1012: return &m_setting1012;
    case 1014: return &m_setting1014;
    case 1015: return &m_setting1015;
    default: return nullptr;
    }
}

double* DisplayTag::FloatField(int32_t id)
{
    if (id == 1004) return &m_setting1004;
    if (id == 1006) return &m_setting1006;
    return nullptr;
}

bool DisplayTag::GetParameter(const ParameterId& id, GeValue& out)
{
    const int32_t first = id.GetLevel(0).id;
    // The integer and float maps share no id, so the order of the two lookups does not affect the
    // result.
    if (int32_t* field = IntField(first)) {
        out = GeValue(*field);
        return true;
    }
    if (double* field = FloatField(first)) {
        out = GeValue(*field);
        return true;
    }
    return BaseTag::GetParameter(id, out);
}

bool DisplayTag::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t first = id.GetLevel(0).id;
    if (int32_t* field = IntField(first)) {
        *field = value.GetInt32();
        return true;
    }
    if (double* field = FloatField(first)) {
        *field = value.GetFloat();
        return true;
    }
    return BaseTag::SetParameter(id, value);
}

bool DisplayTag::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    // BaseTag cannot know these members, so they are copied here before the base copy. A
    // destination of another type, or the tag itself, skips this block and goes on to
    // BaseTag::CopyTo.
    if (auto* tag = dynamic_cast<DisplayTag*>(destination); tag != nullptr && tag != this) {
        tag->m_setting1010 = m_setting1010;
        tag->m_setting1007 = m_setting1007;
        tag->m_setting1008 = m_setting1008;
        tag->m_setting1009 = m_setting1009;
        tag->m_setting1012 = m_setting1012;
        tag->m_setting1014 = m_setting1014;
        tag->m_extra = m_extra;
        tag->m_setting1001 = m_setting1001;
        tag->m_setting1002 = m_setting1002;
        tag->m_setting1004 = m_setting1004;
        tag->m_setting1006 = m_setting1006;
        tag->m_setting1015 = m_setting1015;
    }
    return BaseTag::CopyTo(destination, flags, table);
}

// ---------------------------------------------------------------- CompositingTag

CompositingTag::CompositingTag() : BaseTag(kTagCompositing, -1)
{
    m_data.SetInt32(1158, 0);
    for (int32_t id : {1150, 1151, 1152, 1159}) m_data.SetFloat(id, 1.0);
    for (int32_t id : {1153, 1154, 1155, 1156}) m_data.SetInt32(id, 0);
    // Records the clock value at construction, so two tags made with the default clock can differ
    // here.
    m_data.SetInt32(1157, CompositingClockNow());
    const int32_t slots[] = {1110, 1111, 1112, 1113, 1114, 1115, 1120, 1121, 1122, 1123, 1124, 1125};
    // Numbers the slots 1 to 12 across both id ranges: 1110 gets 1, 1115 gets 6, 1120 gets 7 and
    // 1125 gets 12. The loop bound must match the length of the list.
    for (int32_t i = 0; i < 12; ++i) m_data.SetInt32(slots[i], i + 1);
    m_data.SetInt32(1004, 0);
    m_data.SetFloat(1016, 0.1);
    m_data.SetInt32(1006, 0);
    m_data.SetInt32(1007, 2);
    m_data.SetInt32(1005, 0);
    for (int32_t id : {1000, 1126, 1001, 1127, 1128, 1142, 1017, 1003, 1002, 1129, 1131}) m_data.SetInt32(id, 1);
    m_data.SetInt32(1143, 0);
    m_data.SetVector(1144, GeVector(0.0, 0.0, 0.0));
}

bool CompositingTag::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseTag::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != GetType() || level < 0) return false;
    // The lambda gives the nested reads a common way out at the first failure. Levels are
    // cumulative, and settings of levels the record lacks keep their earlier values.
    auto read = [&]() {
        for (int32_t id : {1000, 1001, 1002, 1003, 1004})
            if (!ReadBoolInto(file, m_data, id)) return false;
        if (level >= 1) {
            int32_t b = 0;
            int32_t i = 0;
            int32_t j = 0;
            // The three values are read before any is stored, so a break in between leaves 1005,
            // 1006 and 1007 together as they were. The bool comes first in the file but belongs to
            // 1005.
            if (!file->ReadBool(b) || !file->ReadInt32(i) || !file->ReadInt32(j)) return false;
            m_data.SetInt32(1006, i);
            m_data.SetInt32(1007, j);
            m_data.SetInt32(1005, b);
        }
        if (level >= 2) {
            int32_t ignored = 0;
            double ignoredReal = 0.0;
            // Level 2 adds a bool and a real that are consumed but not kept.
            if (!file->ReadBool(ignored) || !file->ReadReal(ignoredReal)) return false;
        }
        if (level >= 3) {
            if (!ReadRealInto(file, m_data, 1016)) return false;
            for (int32_t k = 0; k < 6; ++k) {
                int32_t b = 0;
                int32_t n = 0;
                if (!file->ReadBool(b) || !file->ReadInt32(n)) return false;
                // Each of the six pairs fills two id ranges: for k = 2 the number goes to 1112 and
                // the bool to 1012.
                m_data.SetInt32(1110 + k, n);
                m_data.SetInt32(1010 + k, b);
            }
        }
        if (level >= 4 && !ReadBoolInto(file, m_data, 1017)) return false;
        if (level >= 5) {
            for (int32_t k = 0; k < 6; ++k) {
                int32_t c = 0;
                int32_t m = 0;
                if (!file->ReadBool(c) || !file->ReadInt32(m)) return false;
                // The second group works like the first with other ranges: k = 5 fills 1125 and
                // 1141.
                m_data.SetInt32(1120 + k, m);
                m_data.SetInt32(1136 + k, c);
            }
        }
        return true;
    };
    // The outcome is not consulted: complete or not, the rest of the chunk is skipped and the
    // chunk reported as handled, with the values read so far in place.
    read();
    file->SkipToChunkEnd();
    return true;
}

} // namespace Tessarine::c4dfile
