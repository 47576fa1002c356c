/*
 * Keeps animation keys in curves and curves in tracks, and reads, writes and copies all three. A
 * track hands its curve chunk to the curves, which let their key list read the keys and then build
 * a sorted index over them. The list m_keys holds the keys, while m_index holds pointers to the
 * same keys in time order for searching, so the two must change together. Chunk handlers return
 * true for a chunk they recognise even when its data is bad; the failure is left in the file's
 * error code. Reading and writing share one field order and one set of chunk levels, and a change
 * to either side needs the matching change in the other.
 */
#include "sdk/c4dfile/Tracks.h"

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/HyperFile.h"

#include <new>

namespace Tessarine::c4dfile
{

namespace
{

// Key parameters that stand for one bit of the key's flag word.
struct TrackKeyFlagParameter {
    int32_t id;
    int32_t bit;
};

constexpr TrackKeyFlagParameter kTrackKeyFlagParameters[] = {
    {902, 40}, {915, 42}, {917, 44}, {918, 45}, {919, 46}, {921, 48},
    {922, 49}, {923, 41}, {925, 38}, {926, 39}, {1234, 54},
};

// Gives -1 for an id outside the table, which the callers take as "not a flag"; 915, for example,
// gives bit 42.
int32_t TrackKeyFlagBit(int32_t id)
{
    for (const TrackKeyFlagParameter& entry : kTrackKeyFlagParameters)
        if (entry.id == id) return entry.bit;
    return -1;
}

constexpr int32_t kTrackOffBit = 0x20000;
constexpr int32_t kTrackInfoBit = 0x40000;
// With this flag a copy leaves the destination's keys as they are.
constexpr int32_t kCopyKeepCurves = 0x80;

// The file order of the flagged further curves.
constexpr int32_t kFlaggedCurveKinds[] = {5, 6, 7, 8, 10, 9};

// Both limits are included. A key outside them stays in its curve's list but gets no place in the
// index, so searches by time don't find it.
bool TrackTimeInIndexRange(const BaseTime& time)
{
    return CompareTimes(time, BaseTime(-kKeyIndexRangeSeconds, 1.0)) >= 0 &&
           CompareTimes(time, BaseTime(kKeyIndexRangeSeconds, 1.0)) <= 0;
}

// Sets the file's error unless one is recorded already; true, so that a
// chunk handler reports the chunk as handled.
bool TrackReadFailed(HyperFile* file, int32_t code)
{
    if (file->GetError() == 0) file->SetError(code);
    return true;
}

void WriteCurveEntry(HyperFile* file, CCurve& curve)
{
    file->WriteChunkStart(kChunkCurveEntry, 0);
    curve.Write(file);
    file->WriteChunkEnd();
}

} // namespace

// Compares by cross-multiplying, which avoids a division: for 1/2 and 2/3 it compares 1*3 = 3 with
// 2*2 = 4 and returns -1. The order holds for positive denominators, since a negative one would
// turn the comparison round.
int32_t CompareTimes(const BaseTime& a, const BaseTime& b)
{
    const long double left = static_cast<long double>(a.Numerator()) * b.Denominator();
    const long double right = static_cast<long double>(b.Numerator()) * a.Denominator();
    return left < right ? -1 : left > right ? 1 : 0;
}

// ---------------------------------------------------------------- CKey

CKey::CKey()
    : BaseList2D(kKeyType)
{
}

CKey::~CKey() = default;

void CKey::SetTangents(const BaseTime& leftTime, double leftValue, const BaseTime& rightTime, double rightValue)
{
    m_leftTime = leftTime;
    m_leftValue = leftValue;
    m_rightTime = rightTime;
    m_rightValue = rightValue;
}

bool CKey::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    // The base class gets the chunk first; false at the end tells the caller that neither class
    // knows it.
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != kChunkKeyRecord) return false;
    if (level >= 0) {
        // The order is that of CKey::Write: three times, three reals, the interpolation, then the
        // free value. The fields are read straight into the key, so a failure part way leaves the
        // earlier ones changed.
        if (!file->ReadTime(m_time) || !file->ReadTime(m_leftTime) || !file->ReadTime(m_rightTime) ||
            !file->ReadReal(m_value) || !file->ReadReal(m_leftValue) || !file->ReadReal(m_rightValue) ||
            !file->ReadInt32(m_interpolation) || !file->ReadValue(m_data))
            return TrackReadFailed(file, C4D_FILE_BAD_DATA);
    }
    // Passes over whatever follows the known fields, so that the next read starts behind this
    // chunk.
    file->SkipToChunkEnd();
    return true;
}

void CKey::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList2D::Write(file);
    file->WriteChunkStart(kChunkKeyRecord, 0);
    file->WriteTime(m_time);
    file->WriteTime(m_leftTime);
    file->WriteTime(m_rightTime);
    file->WriteReal(m_value);
    file->WriteReal(m_leftValue);
    file->WriteReal(m_rightValue);
    file->WriteInt32(m_interpolation);
    file->WriteValue(m_data);
    file->WriteChunkEnd();
}

bool CKey::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* key = dynamic_cast<CKey*>(destination);
    if (key == nullptr || !BaseList2D::CopyTo(destination, flags, table)) return false;
    // Tested after the base copy, so copying a key onto itself still runs the base part and then
    // succeeds.
    if (key == this) return true;
    key->m_time = m_time;
    key->m_value = m_value;
    key->m_leftValue = m_leftValue;
    key->m_rightValue = m_rightValue;
    key->m_leftTime = m_leftTime;
    key->m_rightTime = m_rightTime;
    key->m_interpolation = m_interpolation;
    // Both flag words travel with the node bits of the base copy.
    return m_data.CopyTo(key->m_data, table);
}

// Flag ids are answered from the node bits before the switch is reached. Id 910 reports success
// without touching out, so the caller's value stays as it was.
bool CKey::GetParameter(const ParameterId& id, GeValue& out)
{
    const int32_t first = id.GetLevel(0).id;
    const int32_t bit = TrackKeyFlagBit(first);
    if (bit >= 0) {
        out = GeValue(TestNodeBit(bit));
        return true;
    }
    switch (first) {
    case 901: out = GeValue(m_time); return true;
    case 910: return true;
    case 911: out = GeValue(m_leftTime); return true;
    case 912: out = GeValue(m_rightTime); return true;
    case 913: out = GeValue(m_leftValue); return true;
    case 914: out = GeValue(m_rightValue); return true;
    case 924: out = GeValue(m_interpolation); return true;
    case 10001:
    case 10002:
    case 10003: {
        // These three ids live in a container inside m_data; as long as m_data holds another type
        // there is nothing to return.
        GeContainer* data = m_data.GetType() == ValueContainer ? m_data.GetContainer() : nullptr;
        if (data == nullptr) return false;
        out = data->GetValue(first);
        return true;
    }
    default: return BaseList2D::GetParameter(id, out);
    }
}

// Handles the flag ids and the container ids. The times, values and interpolation that
// GetParameter answers have no case here and go on to the base class; 910 is accepted and ignored.
bool CKey::SetParameter(const ParameterId& id, const GeValue& value)
{
    const int32_t first = id.GetLevel(0).id;
    const int32_t bit = TrackKeyFlagBit(first);
    if (bit >= 0) {
        ChangeNodeBit(bit, value.GetInt32() != 0 ? 1 : 2);
        return true;
    }
    switch (first) {
    case 910: return true;
    case 10001:
    case 10002:
    case 10003: {
        // Any other kind of value in m_data is replaced by an empty container and is lost.
        if (m_data.GetType() != ValueContainer) m_data = GeValue(GeContainer());
        GeContainer* data = m_data.GetContainer();
        return data != nullptr && data->SetValue(first, value) != nullptr;
    }
    default: return BaseList2D::SetParameter(id, value);
    }
}

BaseList2D* CKey::Clone(int32_t flags, TransArray* table)
{
    auto* copy = new (std::nothrow) CKey;
    if (copy == nullptr) return nullptr;
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------- CCurve

CCurve::CCurve()
{
    m_keys.SetOwner(this);
}

CCurve::~CCurve()
{
    FlushKeys();
}

void CCurve::FlushKeys()
{
    // The index goes first because its pointers would dangle once the list has deleted the keys.
    m_index.Free();
    m_keys.FlushAll();
}

// Builds the index from the list, whose own order is not changed. With keys at times 1, 3, 2 the
// third starts at position 2, moves before the 3 and is inserted at position 1. If an insertion
// fails the index is left empty, not half filled.
bool CCurve::RebuildIndex()
{
    m_index.Free();
    for (BaseList2D* member = m_keys.GetFirst(); member != nullptr; member = member->GetNext()) {
        auto* key = dynamic_cast<CKey*>(member);
        if (key == nullptr || !TrackTimeInIndexRange(key->GetTime())) continue;
        // Keys of a file come in time order; a stray one moves back to its
        // place, after the keys of equal time (a stable insertion).
        int32_t at = m_index.GetCount();
        while (at > 0 && CompareTimes(m_index.Get(at - 1)->GetTime(), key->GetTime()) > 0) --at;
        if (!m_index.InsertAt(key, at)) {
            m_index.Free();
            return false;
        }
    }
    return true;
}

// Returns the position of the last key at or before the time, or -1 if there is none. With times
// 0, 10, 10, 20 a search for 10 tests positions 2 and 3, ends with low = 3 and returns 2, the
// later of the equal keys; a search for -5 returns -1.
int32_t CCurve::FindKeyIndex(const BaseTime& time) const
{
    int32_t low = 0;
    int32_t high = m_index.GetCount();
    // The first position whose key lies after the time.
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (CompareTimes(m_index.Get(middle)->GetTime(), time) <= 0) low = middle + 1;
        else high = middle;
    }
    return low - 1;
}

CKey* CCurve::AddKey(const BaseTime& time)
{
    auto* key = new (std::nothrow) CKey;
    if (key == nullptr) return nullptr;
    key->SetTime(time);
    // Adding one puts the key behind those of equal time, and turns -1 into position 0 for a key
    // earlier than all others. The index comes before the list, so after a failure the key is in
    // neither and can simply be deleted.
    if (TrackTimeInIndexRange(time) && !m_index.InsertAt(key, FindKeyIndex(time) + 1)) {
        delete key;
        return nullptr;
    }
    m_keys.InsertLast(key);
    return key;
}

bool CCurve::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr || chunkId != kChunkCurveKeys) return false;
    int32_t tag = 0;
    if (!file->ReadValueTag(tag)) return TrackReadFailed(file, C4D_FILE_BAD_DATA);
    // The chunk ends without a key list: the curve keeps the keys it has, and there is nothing
    // left to skip.
    if (tag == HF_TAG_CHUNK_END) return true;
    if (tag != HF_TAG_CHUNK_START) return TrackReadFailed(file, C4D_FILE_BAD_DATA);
    int32_t listId = 0;
    int32_t listLevel = 0;
    if (!file->ReadChunkHeader(listId, listLevel)) return TrackReadFailed(file, C4D_FILE_BAD_DATA);
    // Emptied before the list is read, so that no pointer to an earlier key outlives a change of
    // the list; RebuildIndex fills it again afterwards.
    m_index.Free();
    if (!m_keys.Read(file, listId, listLevel) || file->GetError() != 0)
        return TrackReadFailed(file, C4D_FILE_BAD_DATA);
    if (!RebuildIndex()) return TrackReadFailed(file, C4D_FILE_OUT_OF_MEMORY);
    file->SkipToChunkEnd();
    return true;
}

void CCurve::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList2D::Write(file);
    // A curve without keys writes no key chunk at all.
    if (m_keys.IsEmpty()) return;
    file->WriteChunkStart(kChunkCurveKeys, 0);
    m_keys.Write(file);
    file->WriteChunkEnd();
}

// Clones the keys by way of the index, so the copy's list comes out in time order and holds just
// the indexed keys. The source order is already sorted, which is why Append is enough on the other
// side.
bool CCurve::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* curve = dynamic_cast<CCurve*>(destination);
    if (curve == nullptr || !BaseList2D::CopyTo(destination, flags, table)) return false;
    if (curve == this || (flags & kCopyKeepCurves) != 0) return true;
    curve->FlushKeys();
    for (int32_t i = 0; i < m_index.GetCount(); ++i) {
        BaseList2D* clone = m_index.Get(i)->Clone(flags, table);
        auto* key = dynamic_cast<CKey*>(clone);
        if (key == nullptr || !curve->m_index.Append(key)) {
            delete clone;
            return false;
        }
        curve->m_keys.InsertLast(key);
    }
    return true;
}

// ---------------------------------------------------------------- CTrack

CTrack::CTrack(int32_t type)
    : BaseList2D(type == kPluginTrackType ? kPluginTrackType : kTrackType)
{
}

CTrack::~CTrack()
{
    for (CCurve*& curve : m_further) {
        delete curve;
        curve = nullptr;
    }
}

// A plug-in track answers to its stored type as well as its plug-in type, whereas GetType reports
// the plug-in type alone.
bool CTrack::IsInstanceOf(int32_t type) const
{
    return type == 0 || type == m_type || (m_type == kPluginTrackType && type == m_pluginType);
}

int32_t CTrack::GetType() const
{
    return m_type == kPluginTrackType ? m_pluginType : m_type;
}

void CTrack::SetPluginType(int32_t pluginType)
{
    m_type = kPluginTrackType;
    m_pluginType = pluginType;
}

// A kind outside the further range yields the main curve, so the result is then never null. For a
// further kind it is null if the curve doesn't exist and create is false, or if memory runs out.
CCurve* CTrack::GetCurve(int32_t kind, bool create)
{
    if (kind < kCurveFirstFurther || kind > kCurveLastFurther) return &m_curve;
    CCurve*& slot = m_further[kind - kCurveFirstFurther];
    if (slot == nullptr && create) slot = new (std::nothrow) CCurve;
    return slot;
}

CTrack* CTrack::GetTimeTrack() const
{
    auto* track = dynamic_cast<CTrack*>(m_timeTrack.GetLink());
    // The link counts only if its target is a track with parameter id -1, the id that
    // SetParameterId stores for a time track.
    if (track == nullptr || track->m_parameterId.GetLevel(0).id != -1) return nullptr;
    return track;
}

// Stores the id and derives the category from it. A plug-in track keeps the id as given, and -1 is
// stored with a float type and also renames the track. For other ids up to 10 the dtype decides:
// ValueFloat gives the value category, anything else the data category. Above 10 it is the value
// category whatever the dtype.
void CTrack::SetParameterId(const ParameterId& id)
{
    m_category = kTrackCategoryNone;
    m_cachedIndex = -1;
    if (m_type == kPluginTrackType) {
        m_category = kTrackCategoryPlugin;
        m_parameterId = id;
        return;
    }
    if (id.IsEqual(ParameterId(-1))) {
        m_parameterId = ParameterId(-1, ValueFloat, 0);
        m_category = kTrackCategoryValue;
        SetName(GeString("Time Track", 0));
        return;
    }
    m_parameterId = id;
    if (id.GetLevel(0).id <= 10)
        m_category = id.GetLevel(-1).dtype == ValueFloat ? kTrackCategoryValue : kTrackCategoryData;
    else
        m_category = kTrackCategoryValue;
}

bool CTrack::GetParameter(const ParameterId& id, GeValue& out)
{
    switch (id.GetLevel(0).id) {
    // The bit means "off" while the parameter means "on", so the two are inverted here and in
    // SetParameter.
    case 904: out = GeValue(int32_t(GetBit(kTrackOffBit) ? 0 : 1)); return true;
    case 905: out = GeValue(int32_t(GetBit(kTrackInfoBit) ? 1 : 0)); return true;
    case 909: out = GeValue(m_timeTrack); return true;
    case 910: out = GeValue(m_beforeMode); return true;
    case 911: out = GeValue(m_afterMode); return true;
    default: return BaseList2D::GetParameter(id, out);
    }
}

bool CTrack::SetParameter(const ParameterId& id, const GeValue& value)
{
    switch (id.GetLevel(0).id) {
    case 904:
        if (value.GetInt32() != 0) ClearBit(kTrackOffBit);
        else SetBit(kTrackOffBit);
        return true;
    case 909:
        // A value that isn't a link clears the time track.
        if (value.GetType() == ValueLink) m_timeTrack.SetLink(value.GetLinkedElement());
        else m_timeTrack.Clear();
        return true;
    case 910: m_beforeMode = value.GetInt32(); return true;
    case 911: m_afterMode = value.GetInt32(); return true;
    default: return BaseList2D::SetParameter(id, value);
    }
}

bool CTrack::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    if (BaseList2D::Read(file, chunkId, level)) return true;
    if (file == nullptr) return false;
    switch (chunkId) {
    // TrackReadFailed returns true, so these three chunks count as handled even when reading them
    // fails.
    case kChunkTrackPlugin: return ReadPluginRecord(file) || TrackReadFailed(file, C4D_FILE_BAD_DATA);
    case kChunkTrackCurves: return ReadCurves(file, level) || TrackReadFailed(file, C4D_FILE_BAD_DATA);
    case kChunkTrackRecord: return ReadTrackRecord(file, level) || TrackReadFailed(file, C4D_FILE_BAD_DATA);
    default: return false;
    }
}

// Reads into locals first, so a failure leaves the type and name unchanged. The second integer is
// read just to get past it; Write puts 0 there. The record doesn't set m_type, so the plug-in type
// takes effect only on a track that already has the plug-in type stored.
bool CTrack::ReadPluginRecord(HyperFile* file)
{
    int32_t pluginType = 0;
    int32_t dropped = 0;
    GeString name;
    if (!file->ReadInt32(pluginType) || !file->ReadInt32(dropped) || !file->ReadString(name)) return false;
    m_pluginType = pluginType;
    SetName(name);
    file->SkipToChunkEnd();
    return true;
}

// The chunk level decides which curves follow. Level 0 has the main curve and kinds 2 and 3, and
// level 1 adds kind 4. Level 2 has eight more that must be read to stay in step, twelve in all.
// From level 3 on, six presence flags follow instead, each with its curve when set.
bool CTrack::ReadCurves(HyperFile* file, int32_t level)
{
    const auto readInto = [file](CCurve* curve) { return curve != nullptr && curve->ReadObject(file, true); };
    bool ok = readInto(&m_curve) && readInto(GetCurve(2, true)) && readInto(GetCurve(3, true));
    if (ok && level >= 1) ok = readInto(GetCurve(4, true));
    if (ok && level == 2) {
        // Curves of that level's layout that no longer exist.
        for (int32_t i = 0; ok && i < 8; ++i) {
            CCurve discarded;
            ok = readInto(&discarded);
        }
    }
    if (ok && level >= 3) {
        for (int32_t kind : kFlaggedCurveKinds) {
            int32_t present = 0;
            ok = file->ReadBool(present) && (present == 0 || readInto(GetCurve(kind, true)));
            if (!ok) break;
        }
    }
    for (CCurve*& curve : m_further) {
        if (curve != nullptr && curve->GetKeyList().IsEmpty()) {
            delete curve;
            curve = nullptr;
        }
    }
    if (!ok) return false;
    file->SkipToChunkEnd();
    return true;
}

bool CTrack::ReadTrackRecord(HyperFile* file, int32_t level)
{
    if (!file->ReadInt32(m_beforeMode) || !file->ReadInt32(m_afterMode) || !m_timeTrack.ReadRecord(*file) ||
        !m_parameterId.Read(*file))
        return false;
    // Older levels lack these fields, and the track then keeps the values it had.
    if (level >= 1 && !file->ReadInt32(m_category)) return false;
    if (level >= 2)
        for (int32_t& value : m_stored)
            if (!file->ReadInt32(value)) return false;
    // The parameter id has just changed, so an index cached for the old one no longer applies;
    // SetParameterId resets it likewise.
    m_cachedIndex = -1;
    file->SkipToChunkEnd();
    return true;
}

void CTrack::Write(HyperFile* file)
{
    if (file == nullptr) return;
    BaseList2D::Write(file);
    if (m_type == kPluginTrackType) {
        file->WriteChunkStart(kChunkTrackPlugin, 0);
        file->WriteInt32(m_pluginType);
        file->WriteInt32(0);
        file->WriteString(GetName());
        file->WriteChunkEnd();
    }
    // Level 3 promises ReadCurves the main curve, kinds 2 to 4 and then the flagged kinds. Kinds 2
    // to 4 have no presence flag, so something must be written for each of them.
    file->WriteChunkStart(kChunkTrackCurves, 3);
    WriteCurveEntry(file, m_curve);
    for (int32_t kind = 2; kind <= 4; ++kind) {
        CCurve* curve = GetCurve(kind, false);
        if (curve != nullptr) {
            WriteCurveEntry(file, *curve);
            continue;
        }
        // An empty stand-in; its identity is fixed so that the same track
        // always writes the same bytes.
        CCurve standIn;
        const uint8_t noGuid[16] = {};
        standIn.SetGuid(noGuid);
        WriteCurveEntry(file, standIn);
    }
    // A further curve without keys would be dropped on reading: it is
    // written as absent, so that a reread track writes the same bytes.
    for (int32_t kind : kFlaggedCurveKinds) {
        CCurve* curve = GetCurve(kind, false);
        const bool present = curve != nullptr && !curve->GetKeyList().IsEmpty();
        file->WriteBool(present ? 1 : 0);
        if (present) WriteCurveEntry(file, *curve);
    }
    file->WriteChunkEnd();

    // Level 2 tells ReadTrackRecord that the category and the stored integers follow the parameter
    // id.
    file->WriteChunkStart(kChunkTrackRecord, 2);
    file->WriteInt32(m_beforeMode);
    file->WriteInt32(m_afterMode);
    m_timeTrack.WriteRecord(*file);
    m_parameterId.Write(*file);
    file->WriteInt32(m_category);
    for (int32_t value : m_stored) file->WriteInt32(value);
    file->WriteChunkEnd();
}

bool CTrack::CopyTo(PrivateChunk* destination, int32_t flags, TransArray* table)
{
    auto* track = dynamic_cast<CTrack*>(destination);
    if (track == nullptr || !BaseList2D::CopyTo(destination, flags, table)) return false;
    if (track == this) return true;
    track->m_parameterId = m_parameterId;
    track->m_category = m_category;
    track->m_beforeMode = m_beforeMode;
    track->m_afterMode = m_afterMode;
    for (int32_t i = 0; i < 4; ++i) track->m_stored[i] = m_stored[i];
    track->m_pluginType = m_pluginType;
    m_timeTrack.CopyTo(track->m_timeTrack, table);
    if ((flags & kCopyKeepCurves) != 0) return true;
    // Further curves of the destination are emptied but not deleted, so a kind that the source
    // lacks stays behind there as a curve without keys.
    track->m_curve.FlushKeys();
    for (CCurve* curve : track->m_further)
        if (curve != nullptr) curve->FlushKeys();
    if (!m_curve.CopyTo(&track->m_curve, flags, table)) return false;
    for (int32_t kind = kCurveFirstFurther; kind <= kCurveLastFurther; ++kind) {
        // Asks without creating, so copying adds no curves to the source.
        CCurve* source = GetCurve(kind, false);
        if (source == nullptr) continue;
        CCurve* target = track->GetCurve(kind, true);
        if (target == nullptr || !source->CopyTo(target, flags, table)) return false;
    }
    return true;
}

BaseList2D* CTrack::Clone(int32_t flags, TransArray* table)
{
    // Passes m_type, not GetType(): for a plug-in track the latter gives the plug-in's own id,
    // which the constructor would turn into a plain track. CopyTo then brings the plug-in type
    // across.
    auto* copy = new (std::nothrow) CTrack(m_type);
    if (copy == nullptr) return nullptr;
    if (!CopyWithTranslation(copy, flags, table)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

} // namespace Tessarine::c4dfile
