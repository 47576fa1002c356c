/*
 * Reads, stores and builds the keyframer chunks of a 3DS file. Reading and storing switch on the
 * chunk's tag, and a tag must mean the same record type in both and in NewKeyframerData3ds.
 * Readers charge the bytes of each field to the chunk's OwnDataReader3ds, so a chunk too short for
 * its layout yields no record. The tracks share one pair of templates, with a TrackValue codec for
 * each kind of value. The builders add a chunk to the tree, give it an empty record and fill that
 * in. Errors stay in the Toolkit3ds, which is why Stopped3ds is tested between steps and by
 * callers afterwards.
 */
#include "sdk/fbx/3ds/KeyframerData3ds.h"

#include <algorithm>
#include <cstring>

#include "sdk/fbx/3ds/ChunkNames3ds.h"

namespace Tessarine::fbx {

using namespace Tag3ds;

namespace {

// Longest name accepted when reading node headers and morph keys.
constexpr uint32_t kMaxNodeName3ds = 63;
constexpr uint32_t kMaxKfFileName3ds = 512;
// These bytes are charged before the header is read, so the key count is then compared with what
// is left for the keys alone.
constexpr uint32_t kTrackHeaderSize3ds = 14;

// Value codecs of the track layouts: bytes a value takes at least in the file, and how it moves.
template <class Value>
struct TrackValue;

template <>
struct TrackValue<Vertex3ds> {
    // kMinSize goes into the key count check of FetchTrackHeader. It must not be larger than the
    // smallest form of the value in a file, or valid tracks would be refused.
    static constexpr uint32_t kMinSize = 12;
    static bool Fetch(OwnDataReader3ds& own, Vertex3ds& v)
    {
        if (!own.Take(12)) return false;
        FetchVertex3ds(own.tk, v);
        return true;
    }
    static void Store(Toolkit3ds& tk, const Vertex3ds& v) { StoreVertex3ds(tk, v); }
};

template <>
struct TrackValue<RotKey3ds> {
    static constexpr uint32_t kMinSize = 16;
    // False means only that the chunk has too few bytes left. After a toolkit error the result is
    // still true with the remaining fields unread, and the caller's loop ends on its own
    // Stopped3ds test.
    static bool Fetch(OwnDataReader3ds& own, RotKey3ds& v)
    {
        if (!own.Take(16)) return false;
        // The file has the angle first and then the axis. Store below must write the same order.
        float* fields[] = {&v.angle, &v.x, &v.y, &v.z};
        for (float* field : fields) {
            if (Stopped3ds(own.tk)) break;
            *field = FetchFloat3ds(own.tk);
        }
        return true;
    }
    static void Store(Toolkit3ds& tk, const RotKey3ds& v)
    {
        for (float field : {v.angle, v.x, v.y, v.z}) {
            if (Stopped3ds(tk)) break;
            StoreFloat3ds(tk, field);
        }
    }
};

// Serves both scale and color tracks, whose values are three floats each.
template <>
struct TrackValue<Float3Key3ds> {
    static constexpr uint32_t kMinSize = 12;
    static bool Fetch(OwnDataReader3ds& own, Float3Key3ds& v)
    {
        if (!own.Take(12)) return false;
        float* fields[] = {&v.x, &v.y, &v.z};
        for (float* field : fields) {
            if (Stopped3ds(own.tk)) break;
            *field = FetchFloat3ds(own.tk);
        }
        return true;
    }
    static void Store(Toolkit3ds& tk, const Float3Key3ds& v)
    {
        for (float field : {v.x, v.y, v.z}) {
            if (Stopped3ds(tk)) break;
            StoreFloat3ds(tk, field);
        }
    }
};

template <>
struct TrackValue<float> {
    static constexpr uint32_t kMinSize = 4;
    static bool Fetch(OwnDataReader3ds& own, float& v)
    {
        if (!own.Take(4)) return false;
        v = FetchFloat3ds(own.tk);
        return true;
    }
    static void Store(Toolkit3ds& tk, float v) { StoreFloat3ds(tk, v); }
};

template <>
struct TrackValue<MorphName3ds> {
    // An empty name still takes its terminating zero, so one byte is the least a morph key's value
    // can need.
    static constexpr uint32_t kMinSize = 1;
    // The name in the file may be up to 63 characters; the slot keeps the first 12.
    static bool Fetch(OwnDataReader3ds& own, MorphName3ds& v)
    {
        std::string name;
        if (!own.FetchText(name, kMaxNodeName3ds)) return false;
        SetMorphName3ds(v, name.c_str());
        return true;
    }
    static void Store(Toolkit3ds& tk, const MorphName3ds& v)
    {
        // The slot is always terminated: at most 12 characters are written.
        char text[MorphName3ds::kMaxLength + 1] = {};
        std::memcpy(text, v.name.data(), MorphName3ds::kMaxLength);
        StoreText3ds(tk, text);
    }
};

// Key header with its bytes accounted for: the flags say how many floats follow the frame and flag word.
bool FetchKey(OwnDataReader3ds& own, KeyHeader3ds& key)
{
    // How long a key header is follows from its own flags, so it is read first and charged
    // afterwards; only the 6 bytes of frame and flag word are certain beforehand. With three
    // spline floats the charge is 6 + 12 = 18 bytes. If that does not fit, the false result makes
    // the caller drop the whole track.
    if (own.remaining < 6) return own.Take(6);
    FetchKeyHeader3ds(own.tk, key);
    return own.Take(KeyHeaderSize3ds(key.flags));
}

// Reads the track header and checks that the key count can fit the chunk before the arrays are allocated.
bool FetchTrackHeader(OwnDataReader3ds& own, TrackHeader3ds& header, uint32_t minValueSize)
{
    if (!own.Take(kTrackHeaderSize3ds)) return false;
    FetchTrackHeader3ds(own.tk, header);
    // After a toolkit error the count cannot be relied on. Zero keeps the caller from allocating,
    // and true lets it return an empty track while the error stays pending in the toolkit.
    if (Stopped3ds(own.tk)) {
        header.keyCount = 0;
        return true;
    }
    // Each key needs at least 6 bytes plus its value. With 100 bytes left, a float track (10 bytes
    // a key) may claim 10 keys but not 11. The product is taken in 64 bits: 429496730 keys of 10
    // bytes would wrap to 4 in 32 bits and pass.
    if (uint64_t(header.keyCount) * (6 + minValueSize) > own.remaining) {
        PushError3ds(own.tk, ERR_INVALID_CHUNK);
        return false;
    }
    return true;
}

template <class Value>
std::unique_ptr<ChunkDataRecord3ds> FetchTrack(OwnDataReader3ds& own)
{
    auto track = std::make_unique<KeyTrackData3ds<Value>>();
    if (!FetchTrackHeader(own, track->trackHdr, TrackValue<Value>::kMinSize)) return nullptr;
    const uint32_t count = track->trackHdr.keyCount;
    // Both arrays get their full size at once, so they always match the key count. If a toolkit
    // error ends the loop early, the keys not reached keep their default values.
    track->keyHdrList.assign(count, KeyHeader3ds{});
    track->values.assign(count, Value{});
    for (uint32_t i = 0; i < count && !Stopped3ds(own.tk); ++i) {
        // A key that runs past the chunk makes an invalid chunk, not a partial track.
        if (!FetchKey(own, track->keyHdrList[i])) return nullptr;
        // An error while reading the key header must not be followed by a read of the value.
        if (Stopped3ds(own.tk)) break;
        if (!TrackValue<Value>::Fetch(own, track->values[i])) return nullptr;
    }
    return track;
}

std::unique_ptr<ChunkDataRecord3ds> FetchHideTrack(OwnDataReader3ds& own)
{
    auto track = std::make_unique<HideTrackData3ds>();
    // A hide track has key headers but no values, so the least size of a key is the 6 bytes of its
    // header.
    if (!FetchTrackHeader(own, track->trackHdr, 0)) return nullptr;
    track->keyHdrList.assign(track->trackHdr.keyCount, KeyHeader3ds{});
    for (KeyHeader3ds& key : track->keyHdrList) {
        if (Stopped3ds(own.tk)) break;
        if (!FetchKey(own, key)) return nullptr;
    }
    return track;
}

// The header's key count, bounded by what the arrays hold, so a record filled by hand never writes past them.
uint32_t SavedKeys(const TrackHeader3ds& header, size_t keys, size_t values)
{
    // The smallest of the three wins: a header claiming 5 keys with 3 key headers and 4 values
    // gives 3.
    return static_cast<uint32_t>(std::min<size_t>({header.keyCount, keys, values}));
}

template <class Value>
void StoreTrack(Toolkit3ds& tk, const KeyTrackData3ds<Value>& track)
{
    // The count is corrected in a copy, so the record stays as it was and the header in the file
    // still agrees with the keys that follow it.
    TrackHeader3ds header = track.trackHdr;
    header.keyCount = SavedKeys(header, track.keyHdrList.size(), track.values.size());
    StoreTrackHeader3ds(tk, header);
    for (uint32_t i = 0; i < header.keyCount && !Stopped3ds(tk); ++i) {
        StoreKeyHeader3ds(tk, track.keyHdrList[i]);
        if (!Stopped3ds(tk)) TrackValue<Value>::Store(tk, track.values[i]);
    }
}

// Makes a chunk with the tag and a fresh record of its layout, inserts it in order and returns it.
ChunkNode3ds* AddChunkWithData(Toolkit3ds& tk, uint32_t tag, ChunkNode3ds* parent)
{
    // The result is null if the chunk could not be added. If only the record is missing, the chunk
    // is still returned, so callers test the record they get from ChunkDataAs3ds and not the
    // chunk.
    ChunkNode3ds* chunk = AddChildWithTag3ds(tk, tag, parent);
    if (chunk == nullptr || Stopped3ds(tk)) return nullptr;
    AllocChunkData3ds(tk, chunk);
    return chunk;
}

template <class Value>
void AddTrack(Toolkit3ds& tk, uint32_t tag, uint32_t count, uint16_t flags, const KeyHeader3ds* keys,
              const Value* values, ChunkNode3ds* parent)
{
    ChunkNode3ds* chunk = AddChunkWithData(tk, tag, parent);
    auto* track = ChunkDataAs3ds<KeyTrackData3ds<Value>>(chunk);
    if (track == nullptr) return;
    track->trackHdr.flags = flags;
    track->trackHdr.reserved1 = 0;
    track->trackHdr.reserved2 = 0;
    // If either array is missing the count becomes 0, which also makes the two ranges below empty,
    // so null pointers are never read.
    track->trackHdr.keyCount = (keys != nullptr && values != nullptr) ? count : 0;
    track->keyHdrList.assign(keys, keys + track->trackHdr.keyCount);
    track->values.assign(values, values + track->trackHdr.keyCount);
}

}  // namespace

void SetMorphName3ds(MorphName3ds& slot, const char* name)
{
    // Clearing first keeps the end of an older name from showing through: "abc" put over
    // "sphere01" must not leave "abcere01". A null name leaves the slot empty.
    slot.name.fill('\0');
    if (name == nullptr) return;
    const size_t length = std::min(std::strlen(name), MorphName3ds::kMaxLength);
    std::memcpy(slot.name.data(), name, length);
}

// Covers the tags whose chunks begin with a track header and a list of keys.
bool IsTrackTag3ds(uint32_t tag)
{
    switch (tag) {
    case POS_TRACK_TAG:
    case ROT_TRACK_TAG:
    case SCL_TRACK_TAG:
    case FOV_TRACK_TAG:
    case ROLL_TRACK_TAG:
    case COL_TRACK_TAG:
    case MORPH_TRACK_TAG:
    case HOT_TRACK_TAG:
    case FALL_TRACK_TAG:
    case HIDE_TRACK_TAG:
        return true;
    default:
        return false;
    }
}

// Tags that are not listed here fall through to the track test. Together they accept exactly the
// tags for which NewKeyframerData3ds makes a record, so a new tag has to be added in both places.
bool IsKeyframerDataTag3ds(uint32_t tag)
{
    switch (tag) {
    case KFHDR:
    case KFSEG:
    case KFCURTIME:
    case NODE_ID:
    case NODE_HDR:
    case PIVOT:
    case BOUNDBOX:
    case MORPH_SMOOTH:
        return true;
    default:
        return IsTrackTag3ds(tag);
    }
}

// Gives an empty record of the tag's layout, or null for a tag that has none here.
std::unique_ptr<ChunkDataRecord3ds> NewKeyframerData3ds(uint32_t tag)
{
    switch (tag) {
    case KFHDR: return std::make_unique<KfHdrData3ds>();
    case KFSEG: return std::make_unique<KfSegData3ds>();
    case KFCURTIME: return std::make_unique<KfCurTimeData3ds>();
    case NODE_ID: return std::make_unique<NodeIdData3ds>();
    case NODE_HDR: return std::make_unique<NodeHdrData3ds>();
    case PIVOT: return std::make_unique<PivotData3ds>();
    case BOUNDBOX: return std::make_unique<BoundBoxData3ds>();
    case MORPH_SMOOTH: return std::make_unique<MorphSmoothData3ds>();
    case POS_TRACK_TAG: return std::make_unique<PosTrackData3ds>();
    case ROT_TRACK_TAG: return std::make_unique<RotTrackData3ds>();
    case SCL_TRACK_TAG: return std::make_unique<SclTrackData3ds>();
    case COL_TRACK_TAG: return std::make_unique<ColTrackData3ds>();
    // Field of view, roll, hotspot and falloff all hold one float per key and share one record
    // type; only the chunk's tag tells them apart.
    case FOV_TRACK_TAG:
    case ROLL_TRACK_TAG:
    case HOT_TRACK_TAG:
    case FALL_TRACK_TAG:
        return std::make_unique<FloatTrackData3ds>();
    case MORPH_TRACK_TAG: return std::make_unique<MorphTrackData3ds>();
    case HIDE_TRACK_TAG: return std::make_unique<HideTrackData3ds>();
    default: return nullptr;
    }
}

// Null means that the chunk is too short or that its tag has no layout here. A record that comes
// back may still be incomplete after a toolkit error, so the caller has to test tk as well. The
// tracks read through own.tk and the plain fields through tk, so both must be the same toolkit.
std::unique_ptr<ChunkDataRecord3ds> FetchKeyframerData3ds(Toolkit3ds& tk, const ChunkNode3ds& node,
                                                          OwnDataReader3ds& own)
{
    switch (node.tag) {
    case KFHDR: {
        auto r = std::make_unique<KfHdrData3ds>();
        // The file name in the middle has no fixed length, so the bytes are charged in three steps
        // instead of one sum at the start.
        if (!own.Take(2)) return nullptr;
        r->revision = FetchShort3ds(tk);
        if (!Stopped3ds(tk) && !own.FetchText(r->filename, kMaxKfFileName3ds)) return nullptr;
        if (!Stopped3ds(tk)) {
            if (!own.Take(4)) return nullptr;
            r->animLength = FetchLong3ds(tk);
        }
        return r;
    }
    case KFSEG: {
        if (!own.Take(8)) return nullptr;
        auto r = std::make_unique<KfSegData3ds>();
        r->first = FetchLong3ds(tk);
        if (!Stopped3ds(tk)) r->last = FetchLong3ds(tk);
        return r;
    }
    case KFCURTIME: {
        if (!own.Take(4)) return nullptr;
        auto r = std::make_unique<KfCurTimeData3ds>();
        r->currentFrame = FetchLong3ds(tk);
        return r;
    }
    case NODE_ID: {
        if (!own.Take(2)) return nullptr;
        auto r = std::make_unique<NodeIdData3ds>();
        r->id = FetchShort3ds(tk);
        return r;
    }
    case NODE_HDR: {
        auto r = std::make_unique<NodeHdrData3ds>();
        if (!own.FetchText(r->objName, kMaxNodeName3ds)) return nullptr;
        if (Stopped3ds(tk)) return r;
        // Two flag words and the parent index, 2 bytes each, follow the name.
        if (!own.Take(6)) return nullptr;
        r->flags1 = FetchUShort3ds(tk);
        if (!Stopped3ds(tk)) r->flags2 = FetchUShort3ds(tk);
        if (!Stopped3ds(tk)) r->parentIndex = FetchShort3ds(tk);
        return r;
    }
    case PIVOT: {
        if (!own.Take(12)) return nullptr;
        auto r = std::make_unique<PivotData3ds>();
        FetchVertex3ds(tk, r->offset);
        return r;
    }
    case BOUNDBOX: {
        // Two corners of 12 bytes each, the minimum first.
        if (!own.Take(24)) return nullptr;
        auto r = std::make_unique<BoundBoxData3ds>();
        FetchVertex3ds(tk, r->min);
        if (!Stopped3ds(tk)) FetchVertex3ds(tk, r->max);
        return r;
    }
    case MORPH_SMOOTH: {
        if (!own.Take(4)) return nullptr;
        auto r = std::make_unique<MorphSmoothData3ds>();
        r->smoothGroupAngle = FetchFloat3ds(tk);
        return r;
    }
    case POS_TRACK_TAG: return FetchTrack<Vertex3ds>(own);
    case ROT_TRACK_TAG: return FetchTrack<RotKey3ds>(own);
    case SCL_TRACK_TAG:
    case COL_TRACK_TAG:
        return FetchTrack<Float3Key3ds>(own);
    case FOV_TRACK_TAG:
    case ROLL_TRACK_TAG:
    case HOT_TRACK_TAG:
    case FALL_TRACK_TAG:
        return FetchTrack<float>(own);
    case MORPH_TRACK_TAG: return FetchTrack<MorphName3ds>(own);
    case HIDE_TRACK_TAG: return FetchHideTrack(own);
    default: return nullptr;
    }
}

// Writes the fields in the order in which FetchKeyframerData3ds reads them. If the chunk holds no
// record of the expected type, nothing is written for it.
void StoreKeyframerData3ds(Toolkit3ds& tk, const ChunkNode3ds& node)
{
    switch (node.tag) {
    case KFHDR:
        if (const auto* r = ChunkDataAs3ds<KfHdrData3ds>(&node)) {
            StoreShort3ds(tk, r->revision);
            if (!Stopped3ds(tk)) StoreText3ds(tk, r->filename);
            if (!Stopped3ds(tk)) StoreLong3ds(tk, r->animLength);
        }
        break;
    case KFSEG:
        if (const auto* r = ChunkDataAs3ds<KfSegData3ds>(&node)) {
            StoreLong3ds(tk, r->first);
            if (!Stopped3ds(tk)) StoreLong3ds(tk, r->last);
        }
        break;
    case KFCURTIME:
        if (const auto* r = ChunkDataAs3ds<KfCurTimeData3ds>(&node)) StoreLong3ds(tk, r->currentFrame);
        break;
    case NODE_ID:
        if (const auto* r = ChunkDataAs3ds<NodeIdData3ds>(&node)) StoreShort3ds(tk, r->id);
        break;
    case NODE_HDR:
        if (const auto* r = ChunkDataAs3ds<NodeHdrData3ds>(&node)) {
            StoreText3ds(tk, r->objName);
            if (!Stopped3ds(tk)) StoreUShort3ds(tk, r->flags1);
            if (!Stopped3ds(tk)) StoreUShort3ds(tk, r->flags2);
            if (!Stopped3ds(tk)) StoreShort3ds(tk, r->parentIndex);
        }
        break;
    case PIVOT:
        if (const auto* r = ChunkDataAs3ds<PivotData3ds>(&node)) StoreVertex3ds(tk, r->offset);
        break;
    case BOUNDBOX:
        if (const auto* r = ChunkDataAs3ds<BoundBoxData3ds>(&node)) {
            StoreVertex3ds(tk, r->min);
            if (!Stopped3ds(tk)) StoreVertex3ds(tk, r->max);
        }
        break;
    case MORPH_SMOOTH:
        if (const auto* r = ChunkDataAs3ds<MorphSmoothData3ds>(&node)) StoreFloat3ds(tk, r->smoothGroupAngle);
        break;
    case POS_TRACK_TAG:
        if (const auto* r = ChunkDataAs3ds<PosTrackData3ds>(&node)) StoreTrack(tk, *r);
        break;
    case ROT_TRACK_TAG:
        if (const auto* r = ChunkDataAs3ds<RotTrackData3ds>(&node)) StoreTrack(tk, *r);
        break;
    case SCL_TRACK_TAG:
    case COL_TRACK_TAG:
        // Color tracks are stored through the scale track type, which works because both tags use
        // Float3Key3ds values.
        if (const auto* r = ChunkDataAs3ds<SclTrackData3ds>(&node)) StoreTrack(tk, *r);
        break;
    case FOV_TRACK_TAG:
    case ROLL_TRACK_TAG:
    case HOT_TRACK_TAG:
    case FALL_TRACK_TAG:
        if (const auto* r = ChunkDataAs3ds<FloatTrackData3ds>(&node)) StoreTrack(tk, *r);
        break;
    case MORPH_TRACK_TAG:
        if (const auto* r = ChunkDataAs3ds<MorphTrackData3ds>(&node)) StoreTrack(tk, *r);
        break;
    case HIDE_TRACK_TAG:
        if (const auto* r = ChunkDataAs3ds<HideTrackData3ds>(&node)) {
            TrackHeader3ds header = r->trackHdr;
            // The key list stands in for the values too, since a hide track has none; the count is
            // bounded by the headers alone.
            header.keyCount = SavedKeys(header, r->keyHdrList.size(), r->keyHdrList.size());
            StoreTrackHeader3ds(tk, header);
            for (uint32_t i = 0; i < header.keyCount && !Stopped3ds(tk); ++i) {
                StoreKeyHeader3ds(tk, r->keyHdrList[i]);
            }
        }
        break;
    default:
        break;
    }
}

// ---- Builders --------------------------------------------------------------------------------------------------

ChunkNode3ds* GetOrAddKfData3ds(Toolkit3ds& tk, ChunkNode3ds* root, ChunkNode3ds** out)
{
    if (root == nullptr || out == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    *out = nullptr;
    // A section that is already there is used again, so repeated calls put their nodes into the
    // same KFDATA chunk. The search needs a first child to start from, so a root without children
    // goes straight to the add.
    ChunkNode3ds* section = root->children ? SearchSiblings3ds(tk, root->children.get(), KFDATA, out) : nullptr;
    if (section == nullptr) section = AddChildWithTag3ds(tk, KFDATA, root);
    *out = Stopped3ds(tk) ? nullptr : section;
    return *out;
}

ChunkNode3ds* AddChildWithTag3ds(Toolkit3ds& tk, uint32_t tag, ChunkNode3ds* parent)
{
    ChunkNode3ds* chunk = Ftk3dsAddChild(tk, tag, parent);
    // After an error the result is null whatever the add returned, so callers need only one test.
    return Stopped3ds(tk) ? nullptr : chunk;
}

void AddNodeIdChunk3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    // Each node made here starts with id -1, so ids cannot tell nodes apart until they have been
    // numbered.
    if (auto* id = ChunkDataAs3ds<NodeIdData3ds>(AddChunkWithData(tk, NODE_ID, node))) id->id = -1;
}

void AddNodeHeader3ds(Toolkit3ds& tk, const char* name, uint16_t flags1, uint16_t flags2, const char* parentName,
                      ChunkNode3ds* node)
{
    ChunkNode3ds* chunk = AddChunkWithData(tk, NODE_HDR, node);
    auto* header = ChunkDataAs3ds<NodeHdrData3ds>(chunk);
    if (header == nullptr) return;
    header->objName = CopyText3ds(name);
    header->flags1 = flags1;
    header->flags2 = flags2;
    // The parent's number is not known here. The index stays -1 and the parent is recorded by name
    // instead.
    header->parentIndex = -1;
    // The name chunk goes under the header chunk, not beside it under the node.
    AddParentName3ds(tk, chunk, parentName);
}

void AddParentName3ds(Toolkit3ds& tk, ChunkNode3ds* chunk, const char* text)
{
    // A node without a parent gets no name chunk at all, which GetParentName3ds later reports as
    // an empty name.
    if (text == nullptr) return;
    if (auto* parent = ChunkDataAs3ds<TextData3ds>(AddChunkWithData(tk, PARENT_NAME, chunk))) {
        parent->text = CopyText3ds(text);
    }
}

void AddPositionTrack3ds(Toolkit3ds& tk, uint32_t count, uint16_t flags, const KeyHeader3ds* keys,
                         const Vertex3ds* points, ChunkNode3ds* parent)
{
    // Without keys no chunk is added, and this is not an error. The color track follows the same
    // rule, while the roll track does not.
    if (count == 0 || keys == nullptr || points == nullptr) return;
    AddTrack(tk, POS_TRACK_TAG, count, flags, keys, points, parent);
}

void AddColorTrack3ds(Toolkit3ds& tk, uint32_t count, uint16_t flags, const KeyHeader3ds* keys,
                      const Float3Key3ds* colors, ChunkNode3ds* parent)
{
    if (count == 0 || keys == nullptr || colors == nullptr) return;
    AddTrack(tk, COL_TRACK_TAG, count, flags, keys, colors, parent);
}

void AddRollTrack3ds(Toolkit3ds& tk, uint32_t count, uint16_t flags, const KeyHeader3ds* keys, const float* angles,
                     ChunkNode3ds* parent)
{
    // A roll track is added even without keys; missing arrays give it none.
    AddTrack(tk, ROLL_TRACK_TAG, count, flags, keys, angles, parent);
}

// Builds a complete target node: id, header with parent name, then the position track. Null means
// that the node itself could not be added. After a later error the node is returned with the parts
// it has so far, so the caller must test the toolkit too.
ChunkNode3ds* AddTargetNode3ds(Toolkit3ds& tk, const char* parentName, uint32_t count, uint16_t trackFlags,
                               const KeyHeader3ds* keys, const Vertex3ds* points, const char* name, uint16_t flags1,
                               uint16_t flags2, int cameraFlag, ChunkNode3ds* kfData)
{
    // Any value of cameraFlag other than 0 makes a camera target, and 0 makes a light target.
    ChunkNode3ds* node = AddChildWithTag3ds(tk, cameraFlag != 0 ? TARGET_NODE_TAG : L_TARGET_NODE_TAG, kfData);
    if (node == nullptr) return nullptr;
    AddNodeIdChunk3ds(tk, node);
    if (Stopped3ds(tk)) return node;
    AddNodeHeader3ds(tk, name, flags1, flags2, parentName, node);
    if (Stopped3ds(tk)) return node;
    AddPositionTrack3ds(tk, count, trackFlags, keys, points, node);
    return node;
}

// Returns an empty string for a null chunk, for a chunk without a parent name and for a name that
// could not be loaded, so callers cannot tell these cases apart.
std::string GetParentName3ds(Toolkit3ds& tk, ChunkNode3ds* chunk)
{
    std::string name;
    if (chunk == nullptr) return name;
    ChunkNode3ds* found = nullptr;
    SearchChunk3ds(tk, chunk, PARENT_NAME, &found);
    if (found == nullptr) return name;
    // The text is copied out before the record is dropped on the next line, as the record may be
    // gone after that.
    if (const auto* text = dynamic_cast<const TextData3ds*>(LoadChunkData3ds(tk, found))) name = text->text;
    DropReloadableData3ds(tk, found);
    return name;
}

// Looks through the nodes of one tag in the keyframer section and gives the first whose header
// holds exactly this name, with upper and lower case distinct. A null argument is an error, but a
// name that is not found is not: the result and *out are then simply null.
ChunkNode3ds* FindNodeByName3ds(Toolkit3ds& tk, Database3ds* db, const char* name, uint32_t tag, ChunkNode3ds** out)
{
    if (db == nullptr || name == nullptr || out == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    *out = nullptr;
    if (!db->root) return nullptr;
    ChunkNode3ds* section = nullptr;
    SearchChunk3ds(tk, db->root.get(), KFDATA, &section);
    if (section == nullptr || !section->children) return nullptr;
    ChunkNode3ds* node = nullptr;
    // Finds the first node with the tag; the loop then moves along its siblings.
    SearchChunk3ds(tk, section, tag, &node);
    for (; node != nullptr && !Stopped3ds(tk);) {
        if (node->children) {
            ChunkNode3ds* header = nullptr;
            SearchSiblings3ds(tk, node->children.get(), NODE_HDR, &header);
            if (header != nullptr) {
                const auto* record = dynamic_cast<const NodeHdrData3ds*>(LoadChunkData3ds(tk, header));
                // The comparison has to be finished before the header's data is dropped, because
                // record may point to nothing afterwards.
                const bool match = record != nullptr && record->objName == name;
                DropReloadableData3ds(tk, header);
                if (match) {
                    *out = node;
                    return node;
                }
            }
        }
        ChunkNode3ds* next = nullptr;
        // The search starts at the following sibling. Starting at the node itself would find it
        // again and the loop would never end.
        if (node->next) SearchSiblings3ds(tk, node->next.get(), tag, &next);
        node = next;
    }
    return nullptr;
}

}  // namespace Tessarine::fbx
