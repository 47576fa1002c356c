// Keyframer settings and the motion records of object, camera, omni-light and spotlight nodes between the chunk
// database and their records.

#include "sdk/fbx/3ds/RecordChunks3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"

namespace Tessarine::fbx {

using namespace records3ds;

namespace {

// The name a dummy object node carries; such a node keeps its bounding box.
constexpr char kDummyName[] = "$$$DUMMY";
// Bit of a node header's second flag word that says the object has a morph smoothing angle.
constexpr uint16_t kMorphSmoothFlag = 0x0002;

// Each read of settings goes through here, while the puts use GetOrAddKfData3ds instead, so
// reading a database never creates a KFDATA chunk.
ChunkNode3ds* KeyframerSectionOf(const ChunkNode3ds* root) { return ChildWithTag(root, Tag3ds::KFDATA); }

// Sizes a track to count keys: new key headers zeroed, new values the default.
template <typename V>
void SizeTrack(Ftk3dsTrack<V>& track, uint32_t count, const V& value)
{
    // Both arrays are resized to the same count, which keeps a key header and a value for each
    // key. Elements already there keep their contents and the track's flags are not touched:
    // growing from 2 keys to 4 leaves keys 0 and 1 as they were, and shrinking to 1 drops the
    // tail.
    track.keys.resize(count);
    track.values.resize(count, value);
}

// Values as the records hold them, from a track chunk's value layout.
Vertex3ds FromFile(const Vertex3ds& value) { return value; }
// There is deliberate room for choice with Float3Key3ds: it has no overload in this set because
// the same layout serves colour and scale tracks. ReadColorTrack and ReadScaleTrack pass their own
// conversion instead.
float FromFile(float value) { return value; }
// Angle first, then the axis; RotKey3ds and Ftk3dsRotation share this order, and the braces rely
// on it.
Ftk3dsRotation FromFile(const RotKey3ds& value) { return {value.angle, value.x, value.y, value.z}; }
std::string FromFile(const MorphName3ds& value)
{
    // The scan is bounded by the slot size, so a slot without a terminator ends at its last byte
    // instead of running past the array. The result is then limited to kFtk3dsMorphNameMax
    // characters.
    std::size_t length = 0;
    while (length < value.name.size() && value.name[length] != '\0') {
        ++length;
    }
    return std::string(value.name.data(), length < kFtk3dsMorphNameMax ? length : kFtk3dsMorphNameMax);
}

// The destination is a parameter rather than a return value because overloads cannot differ by
// return type alone. A Vertex3ds goes to a Vertex3ds for a position key but to a Float3Key3ds for
// a scale key, and the type of out makes that choice in AddTrack.
void ToFile(const Vertex3ds& value, Vertex3ds& out) { out = value; }
void ToFile(float value, float& out) { out = value; }
void ToFile(const Ftk3dsRotation& value, RotKey3ds& out) { out = {value.angle, value.x, value.y, value.z}; }
// Red, green and blue travel as x, y and z; ReadColorTrack maps them back in the same order.
void ToFile(const Ftk3dsColor& value, Float3Key3ds& out) { out = {value.r, value.g, value.b}; }
void ToFile(const Vertex3ds& value, Float3Key3ds& out) { out = {value.x, value.y, value.z}; }
void ToFile(const std::string& value, MorphName3ds& out)
{
    // The whole slot is cleared first, so the bytes after a short name are zero and a terminator
    // is in place whatever the slot held before.
    out.name.fill('\0');
    // At most 12 of the 13 bytes are filled. A 15-character name loses its last 3 characters, and
    // name[12] stays zero as the terminator.
    const std::size_t length = value.size() < MorphName3ds::kMaxLength ? value.size() : MorphName3ds::kMaxLength;
    std::copy(value.begin(), value.begin() + std::ptrdiff_t(length), out.name.begin());
}

// Reads the node's track of the tag (a direct child) into the record's track; absent: no keys.
template <typename FileValue, typename V, typename Convert>
void ReadTrack(Toolkit3ds& tk, ChunkNode3ds* node, uint32_t tag, Ftk3dsTrack<V>& track, Convert convert)
{
    // The record's track is cleared before the lookup, so an early return hands back an empty
    // track and not the keys of an earlier read.
    track = Ftk3dsTrack<V>{};
    ChunkNode3ds* chunk = ChildWithTag(node, tag);
    const KeyTrackData3ds<FileValue>* data = Data<KeyTrackData3ds<FileValue>>(tk, chunk);
    if (data == nullptr) {
        return;
    }
    // Only keys that carry both a header and a value are taken.
    const std::size_t count =
        data->keyHdrList.size() < data->values.size() ? data->keyHdrList.size() : data->values.size();
    // The flags come from the file's header, but its key count is not copied: the size of the
    // arrays is the count in the record.
    track.flags = data->trackHdr.flags;
    // Headers and values are cut to the same count. With 5 headers and 3 values, headers 0 to 2
    // are kept and paired with values 0 to 2.
    track.keys.assign(data->keyHdrList.begin(), data->keyHdrList.begin() + std::ptrdiff_t(count));
    track.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        track.values.push_back(convert(data->values[i]));
    }
    // Everything needed has been copied out of data by now, and data is not used after Drop. Keep
    // Drop as the last step.
    Drop(tk, chunk);
}

// The common case, in which the file value type alone picks the FromFile overload. The lambda is
// needed because the name of an overload set cannot be passed as a template argument to be
// deduced.
template <typename FileValue, typename V>
void ReadTrack(Toolkit3ds& tk, ChunkNode3ds* node, uint32_t tag, Ftk3dsTrack<V>& track)
{
    ReadTrack<FileValue>(tk, node, tag, track, [](const FileValue& value) { return FromFile(value); });
}

// The explicit conversion tells colour apart from scale, since both tracks hold Float3Key3ds
// values in the file.
void ReadColorTrack(Toolkit3ds& tk, ChunkNode3ds* node, Ftk3dsTrack<Ftk3dsColor>& track)
{
    ReadTrack<Float3Key3ds>(tk, node, Tag3ds::COL_TRACK_TAG, track,
                            [](const Float3Key3ds& value) { return Ftk3dsColor{value.x, value.y, value.z}; });
}

// Same file layout as a colour track, but the values become Vertex3ds, the type the object record
// uses for scale.
void ReadScaleTrack(Toolkit3ds& tk, ChunkNode3ds* node, Ftk3dsTrack<Vertex3ds>& track)
{
    ReadTrack<Float3Key3ds>(tk, node, Tag3ds::SCL_TRACK_TAG, track,
                            [](const Float3Key3ds& value) { return Vertex3ds{value.x, value.y, value.z}; });
}

// Adds the track under the node when it has keys: the written keys are those with both a header and a value.
template <typename FileValue, typename V>
void AddTrack(Toolkit3ds& tk, ChunkNode3ds* node, uint32_t tag, const Ftk3dsTrack<V>& track)
{
    // Count() sets the size of both written arrays and the key count in the header, so the three
    // agree even when the record's own arrays differ in length. A track without keys leaves no
    // chunk behind, which ReadTrack later gives back as an empty track.
    const std::size_t count = track.Count();
    if (count == 0) {
        return;
    }
    KeyTrackData3ds<FileValue>* data = AddChunkData<KeyTrackData3ds<FileValue>>(tk, node, tag);
    if (data == nullptr) {
        return;
    }
    data->trackHdr = TrackHeader3ds{};
    // The flags are narrowed to the 16 bits of the file field: a value of 0x10003 would be written
    // as 0x0003.
    data->trackHdr.flags = uint16_t(track.flags);
    data->trackHdr.keyCount = uint32_t(count);
    data->keyHdrList.assign(track.keys.begin(), track.keys.begin() + std::ptrdiff_t(count));
    data->values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The element type of data->values picks the ToFile overload, so the caller's FileValue
        // argument decides how a Vertex3ds is laid out.
        ToFile(track.values[i], data->values[i]);
    }
}

// A hide track has keys but no values, so it has its own chunk record and cannot go through
// ReadTrack. As there, the track is cleared first, and a node without the chunk ends up with no
// keys.
void ReadHide(Toolkit3ds& tk, ChunkNode3ds* node, Ftk3dsKeyTrack& track)
{
    track = Ftk3dsKeyTrack{};
    ChunkNode3ds* chunk = ChildWithTag(node, Tag3ds::HIDE_TRACK_TAG);
    if (const HideTrackData3ds* data = Data<HideTrackData3ds>(tk, chunk)) {
        track.flags = data->trackHdr.flags;
        track.keys = data->keyHdrList;
        Drop(tk, chunk);
    }
}

void AddHide(Toolkit3ds& tk, ChunkNode3ds* node, const Ftk3dsKeyTrack& track)
{
    // No keys, no chunk, as in AddTrack. The count here is simply the number of key headers, since
    // there are no values to pair them with.
    if (track.keys.empty()) {
        return;
    }
    if (HideTrackData3ds* data = AddChunkData<HideTrackData3ds>(tk, node, Tag3ds::HIDE_TRACK_TAG)) {
        data->trackHdr = TrackHeader3ds{};
        data->trackHdr.flags = uint16_t(track.flags);
        data->trackHdr.keyCount = uint32_t(track.keys.size());
        data->keyHdrList = track.keys;
    }
}

// The node's name (cut to the record width) and hierarchy part from its NODE_HDR and PARENT_NAME.
void ReadHeader(Toolkit3ds& tk, ChunkNode3ds* node, std::string* name, Ftk3dsNodeLink& link)
{
    // The link is reset before anything is read, so a node without a header ends up with default
    // flags and no parent. The name gets no such reset and keeps its value in that case.
    link = Ftk3dsNodeLink{};
    ChunkNode3ds* header = ChildWithTag(node, Tag3ds::NODE_HDR);
    if (const NodeHdrData3ds* data = Data<NodeHdrData3ds>(tk, header)) {
        // ReadTarget passes null here: a target node carries the name of its camera or spotlight,
        // so the record does not store it twice.
        if (name != nullptr) {
            *name = Cut(data->objName, kFtk3dsObjectNameMax);
        }
        link.flags1 = data->flags1;
        link.flags2 = data->flags2;
        Drop(tk, header);
    }
    // The parent comes from a child chunk of the header, not from the header's own data, so it is
    // read even when that data could not be had. The header node is thus still in use after Drop,
    // which concerns its data.
    if (header != nullptr) {
        link.parent = GetParentName3ds(tk, header);
    }
}

// The keyframer-node index, brought up to date; null when there is none or the refresh failed.
const NameIndex3ds* NodeIndex(Toolkit3ds& tk, Ftk3dsDatabase& db)
{
    // The root's kind is checked first, so the node list is not refreshed for a database that is
    // refused. The returned pointer is borrowed from db.nodeIndex; fetch it again for each
    // operation instead of keeping it across changes to the nodes.
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return nullptr;
    }
    Ftk3dsUpdateNodeList(tk, &db);
    return Stopped3ds(tk) ? nullptr : db.nodeIndex.get();
}

// The index lists keyframer nodes of different kinds together, so each user filters by tag. Pairs
// without a chunk are passed over.
bool IsIndexedNode(const NameIndexPair3ds& pair, uint32_t tag) { return pair.chunk != nullptr && pair.chunk->tag == tag; }

// Returns 0 both when no node has the tag and when the index could not be had, so a caller that
// must tell these apart has to look at the toolkit's error state.
uint32_t NodeCount(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t tag)
{
    uint32_t count = 0;
    if (const NameIndex3ds* index = NodeIndex(tk, db)) {
        for (const NameIndexPair3ds& pair : index->pairs) {
            count += IsIndexedNode(pair, tag) ? 1 : 0;
        }
    }
    return count;
}

void NodeNames(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t tag, std::vector<std::string>& names)
{
    // Cleared before the index is fetched, so a failure leaves an empty list and not stale names.
    // Names are added in index order with the same filter as NodeByIndex, so the position of a
    // name here is the rank that NodeByIndex takes.
    names.clear();
    if (const NameIndex3ds* index = NodeIndex(tk, db)) {
        for (const NameIndexPair3ds& pair : index->pairs) {
            if (IsIndexedNode(pair, tag)) {
                names.push_back(pair.name);
            }
        }
    }
}

// The node of the tag at the rank with its index name (code 2 past the last); walking every rank stays cheap as
// nothing but the found name is copied.
ChunkNode3ds* NodeByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t tag, uint32_t rank, std::string* name)
{
    const NameIndex3ds* index = NodeIndex(tk, db);
    if (index == nullptr) {
        return nullptr;
    }
    for (const NameIndexPair3ds& pair : index->pairs) {
        // The rank counts down on nodes of the wanted tag only, because the tag test comes first
        // and short-circuits. For camera, light, camera and rank 1, the first camera lowers the
        // rank to 0, the light leaves it alone, and the second camera is returned.
        if (IsIndexedNode(pair, tag) && rank-- == 0) {
            if (name != nullptr) {
                *name = pair.name;
            }
            return pair.chunk;
        }
    }
    // Reached when the rank is past the last node of the tag, which includes every rank when there
    // is no such node.
    PushError3ds(tk, ERR_INVALID_ARG);
    return nullptr;
}

// Null can mean either that an error stopped the toolkit or that no such node was found, and this
// function pushes no error of its own for the latter. Callers for which a missing node is
// acceptable, as with targets, must check Stopped3ds afterwards.
ChunkNode3ds* NodeByName(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t tag, const std::string& name)
{
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return nullptr;
    }
    ChunkNode3ds* node = Ftk3dsFindNode(tk, &db, name.c_str(), tag);
    return Stopped3ds(tk) ? nullptr : node;
}

// Starts a put: checks the root, finds or makes the keyframer section, removes a node of the same name and tag
// (and its target), keeping their extension sections, and adds the new node with its id and header.
struct NodePut {
    // The section and node pointers are borrowed from the chunk tree. The two extensions are owned
    // here between their removal from the old nodes and RestoreExtension; if a put ends early,
    // they are freed together with this struct.
    ChunkNode3ds* section = nullptr;
    ChunkNode3ds* node = nullptr;
    std::unique_ptr<ChunkNode3ds> extension;
    std::unique_ptr<ChunkNode3ds> targetExtension;
};

// The header stores name, while the old node is looked up by indexName. They differ for an object
// with an instance, where the header gets Box and the lookup uses Box.left. A targetTag of 0 means
// the node kind has no target. On false the caller must stop, since put.node may be null.
bool BeginNodePut(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t kinds, uint32_t tag, uint32_t targetTag,
                  const std::string& name, const std::string& indexName, const Ftk3dsNodeLink& link, NodePut& put)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kinds);
    if (root == nullptr) {
        return false;
    }
    GetOrAddKfData3ds(tk, root, &put.section);
    if (put.section == nullptr || Stopped3ds(tk)) {
        return false;
    }
    // The old node goes before the new one is added, because afterwards a search by name and tag
    // would face two candidates. The extension must be taken out at this point, as the old node
    // does not survive.
    Ftk3dsRemoveNode(tk, &db, indexName.c_str(), tag, &put.extension);
    if (targetTag != 0 && !Stopped3ds(tk)) {
        // The target is looked up by the plain name, which for cameras and spotlights is the same
        // as their index name.
        Ftk3dsRemoveNode(tk, &db, name.c_str(), targetTag, &put.targetExtension);
    }
    // Marked before the stop check, so that leaving early after a removal still makes the index
    // refresh on its next use.
    Ftk3dsMarkNodesDirty(&db);
    if (Stopped3ds(tk)) {
        return false;
    }
    put.node = AddChildWithTag3ds(tk, tag, put.section);
    if (put.node == nullptr || Stopped3ds(tk)) {
        return false;
    }
    // The id starts at -1 and is numbered later with the node list, and the parent is given by
    // name. An empty parent is passed as null, so no PARENT_NAME chunk is written for a node
    // without one.
    AddNodeIdChunk3ds(tk, put.node);
    AddNodeHeader3ds(tk, name.c_str(), link.flags1, link.flags2, link.parent.empty() ? nullptr : link.parent.c_str(),
                     put.node);
    return !Stopped3ds(tk);
}

void AddTargetNode(Toolkit3ds& tk, NodePut& put, const std::string& name, const Ftk3dsTargetMotion& target,
                   bool camera)
{
    // A target is written only when its position track has keys. Otherwise no target node is made,
    // its link is not stored, and the extension kept from the old target is not put back.
    const std::size_t count = target.position.Count();
    if (count == 0 || Stopped3ds(tk)) {
        return;
    }
    // Count() covers the keys that have both a header and a value, so the two raw arrays hold at
    // least that many entries. The camera flag chooses TARGET_NODE_TAG over L_TARGET_NODE_TAG and
    // must agree with the targetTag given to BeginNodePut, or the next put would not find this
    // node to replace it.
    ChunkNode3ds* node = AddTargetNode3ds(
        tk, target.link.parent.empty() ? nullptr : target.link.parent.c_str(), uint32_t(count),
        uint16_t(target.position.flags), target.position.keys.data(), target.position.values.data(), name.c_str(),
        target.link.flags1, target.link.flags2, camera ? 1 : 0, put.section);
    if (node != nullptr && !Stopped3ds(tk)) {
        RestoreExtension(tk, node, put.targetExtension);
    }
}

// Last step of a put, after the caller has added its tracks. The extension goes back only when
// nothing failed, but the list is marked dirty either way, since a new node is in the section by
// then and the index does not know it.
void EndNodePut(Toolkit3ds& tk, Ftk3dsDatabase& db, NodePut& put)
{
    if (!Stopped3ds(tk)) {
        RestoreExtension(tk, put.node, put.extension);
    }
    Ftk3dsMarkNodesDirty(&db);
}

void ReadTarget(Toolkit3ds& tk, ChunkNode3ds* targetNode, Ftk3dsTargetMotion& target)
{
    // Without a target node the motion is left at its defaults with no position keys, which
    // AddTargetNode in turn writes as no target at all.
    target = Ftk3dsTargetMotion{};
    if (targetNode == nullptr) {
        return;
    }
    ReadHeader(tk, targetNode, nullptr, target.link);
    ReadTrack<Vertex3ds>(tk, targetNode, Tag3ds::POS_TRACK_TAG, target.position);
}

// Gives the name by which an object instance is looked up: Box with instance left becomes
// Box.left, and Box without an instance stays Box.
std::string ComposedName(const std::string& name, const std::string& instance)
{
    return instance.empty() ? name : name + "." + instance;
}

} // namespace

// ---- Keyframer settings --------------------------------------------------------------------------------------

void Ftk3dsInitKeyframeSettings(Toolkit3ds&, std::unique_ptr<Ftk3dsKeyframeSettings>& settings)
{
    // An existing settings object is reused and all its fields are reset. The motion initialisers
    // below differ here: they resize the tracks of an existing record and keep the rest.
    if (!settings) {
        settings = std::make_unique<Ftk3dsKeyframeSettings>();
    }
    *settings = Ftk3dsKeyframeSettings{};
}

void Ftk3dsReleaseKeyframeSettings(Toolkit3ds&, std::unique_ptr<Ftk3dsKeyframeSettings>& settings)
{
    settings.reset();
}

// Fills only the fields whose chunk is present: the length from KFHDR and the current frame from
// KFCURTIME. Other fields keep what the caller had, so start from initialised settings when
// defaults are wanted.
void Ftk3dsGetAnimationLength(Toolkit3ds& tk, Ftk3dsDatabase& db, Ftk3dsKeyframeSettings& settings)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    ChunkNode3ds* section = KeyframerSectionOf(root);
    if (section == nullptr) {
        return;
    }
    ChunkNode3ds* header = ChildWithTag(section, Tag3ds::KFHDR);
    if (const KfHdrData3ds* data = Data<KfHdrData3ds>(tk, header)) {
        settings.animationLength = data->animLength;
        Drop(tk, header);
    }
    ChunkNode3ds* current = ChildWithTag(section, Tag3ds::KFCURTIME);
    if (const KfCurTimeData3ds* data = Data<KfCurTimeData3ds>(tk, current)) {
        settings.currentFrame = data->currentFrame;
        Drop(tk, current);
    }
}

void Ftk3dsGetSegment(Toolkit3ds& tk, Ftk3dsDatabase& db, Ftk3dsKeyframeSettings& settings)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    ChunkNode3ds* segment = ChildWithTag(KeyframerSectionOf(root), Tag3ds::KFSEG);
    if (const KfSegData3ds* data = Data<KfSegData3ds>(tk, segment)) {
        // The flag is set when a KFSEG chunk is found and is not cleared when there is none.
        // Ftk3dsGetKeyframeSettings therefore resets the settings before calling this.
        settings.segmentInUse = 1;
        settings.segmentBegin = data->first;
        settings.segmentEnd = data->last;
        Drop(tk, segment);
    }
}

void Ftk3dsGetKeyframeSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, std::unique_ptr<Ftk3dsKeyframeSettings>& settings)
{
    // The root is checked before the settings are initialised, so a refused database leaves the
    // caller's settings as they were, null included.
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return;
    }
    Ftk3dsInitKeyframeSettings(tk, settings);
    Ftk3dsGetAnimationLength(tk, db, *settings);
    if (!Stopped3ds(tk)) {
        Ftk3dsGetSegment(tk, db, *settings);
    }
}

void Ftk3dsPutAnimationLength(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsKeyframeSettings& settings)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    if (root == nullptr) {
        return;
    }
    ChunkNode3ds* section = nullptr;
    GetOrAddKfData3ds(tk, root, &section);
    if (section == nullptr || Stopped3ds(tk)) {
        return;
    }
    // The header keeps its revision and file name; only the length changes.
    int16_t revision = 5;
    std::string fileName;
    // Revision 5 and an empty file name apply only when the section has no header to take them
    // from. Both are copied into locals because the old header chunk is replaced below.
    ChunkNode3ds* old = ChildWithTag(section, Tag3ds::KFHDR);
    if (const KfHdrData3ds* data = Data<KfHdrData3ds>(tk, old)) {
        revision = data->revision;
        fileName = data->filename;
    }
    // If reading the old header raised an error, the function leaves before replacing it, so the
    // header is not overwritten with the fallback values.
    if (Stopped3ds(tk)) {
        return;
    }
    if (KfHdrData3ds* header = ReplaceChunkData<KfHdrData3ds>(tk, section, Tag3ds::KFHDR)) {
        header->revision = revision;
        header->filename = fileName;
        header->animLength = settings.animationLength;
    }
    // The current frame is stored in a chunk of its own but belongs to this call, as in
    // Ftk3dsGetAnimationLength. It is written even when it is 0.
    if (KfCurTimeData3ds* current = ReplaceChunkData<KfCurTimeData3ds>(tk, section, Tag3ds::KFCURTIME)) {
        current->currentFrame = settings.currentFrame;
    }
}

void Ftk3dsPutSegment(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsKeyframeSettings& settings)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    if (root == nullptr) {
        return;
    }
    ChunkNode3ds* section = nullptr;
    GetOrAddKfData3ds(tk, root, &section);
    if (section == nullptr || Stopped3ds(tk)) {
        return;
    }
    // The flag decides between writing the segment and removing it. With the flag set and a range
    // of 0 to 100, KFSEG gets first 0 and last 100; with it clear, the begin and end fields are
    // ignored.
    if (settings.segmentInUse != 0) {
        if (KfSegData3ds* segment = ReplaceChunkData<KfSegData3ds>(tk, section, Tag3ds::KFSEG)) {
            segment->first = settings.segmentBegin;
            segment->last = settings.segmentEnd;
        }
        return;
    }
    // An absent KFSEG is how a file says that no segment is in use, so every one is removed,
    // duplicates included. The loop ends because a reset chunk is no longer found under the
    // section.
    while (ChunkNode3ds* segment = ChildWithTag(section, Tag3ds::KFSEG)) {
        ResetChunk3ds(tk, segment);
    }
}

void Ftk3dsPutKeyframeSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsKeyframeSettings& settings)
{
    // The length goes first, and the segment is written only if that raised no error. Both steps
    // find or create KFDATA themselves, so either can also be called alone.
    Ftk3dsPutAnimationLength(tk, db, settings);
    if (!Stopped3ds(tk)) {
        Ftk3dsPutSegment(tk, db, settings);
    }
}

void Ftk3dsCopyKeyframeSettings(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source)
{
    ChunkNode3ds* targetRoot = CheckedRoot(tk, target, kMeshKinds);
    if (targetRoot == nullptr) {
        return;
    }
    // The source is examined before KFDATA is created in the target, so a source without keyframer
    // data leaves the target unchanged.
    ChunkNode3ds* sourceRoot = CheckedRoot(tk, source, kMeshKinds);
    ChunkNode3ds* from = KeyframerSectionOf(sourceRoot);
    if (from == nullptr) {
        return;
    }
    ChunkNode3ds* to = nullptr;
    GetOrAddKfData3ds(tk, targetRoot, &to);
    if (to == nullptr || Stopped3ds(tk)) {
        return;
    }
    // Just these three chunks are copied; the node chunks in the same section are left out. A
    // chunk the source lacks is skipped, and the target keeps its own.
    for (const uint32_t tag : {uint32_t(Tag3ds::KFHDR), uint32_t(Tag3ds::KFCURTIME), uint32_t(Tag3ds::KFSEG)}) {
        ChunkNode3ds* chunk = ChildWithTag(from, tag);
        if (chunk == nullptr) {
            continue;
        }
        // The target keeps one chunk of each: its own is replaced by the copy.
        while (ChunkNode3ds* old = ChildWithTag(to, tag)) {
            ResetChunk3ds(tk, old);
        }
        std::unique_ptr<ChunkNode3ds> copy;
        // The source keeps its chunk, and the target gets a clone whose ownership passes to the
        // section on insertion. An error here ends the loop, with the tags handled before it
        // already copied.
        CloneChunk3ds(tk, chunk, &copy);
        if (!copy || Stopped3ds(tk)) {
            return;
        }
        InsertChildInOrder3ds(tk, to, std::move(copy));
    }
}

// ---- Camera motion -------------------------------------------------------------------------------------------

void Ftk3dsInitCameraMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsCameraMotion>& motion, uint32_t positionKeys,
                            uint32_t fovKeys, uint32_t rollKeys, uint32_t targetKeys)
{
    // An existing record is resized, not reset: its name, link and track flags stay, and so do the
    // keys that fit the new counts. For a blank record, pass a null pointer or release it first.
    if (!motion) {
        motion = std::make_unique<Ftk3dsCameraMotion>();
    }
    SizeTrack(motion->position, positionKeys, Vertex3ds{0.0f, 0.0f, 0.0f});
    // The default's type must match the track's value type exactly, since SizeTrack deduces V from
    // both arguments; 60.0 without the f would not compile. Only newly added keys get this value.
    SizeTrack(motion->fov, fovKeys, 60.0f);
    SizeTrack(motion->roll, rollKeys, 0.0f);
    SizeTrack(motion->target.position, targetKeys, Vertex3ds{0.0f, 0.0f, 0.0f});
}

void Ftk3dsReleaseCameraMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsCameraMotion>& motion) { motion.reset(); }

uint32_t Ftk3dsCameraMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db)
{
    // Counts camera nodes alone; their targets have a tag of their own and do not add to the
    // result.
    return NodeCount(tk, db, Tag3ds::CAMERA_NODE_TAG);
}

void Ftk3dsCameraMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    // The position of a name in this list is the index Ftk3dsGetCameraMotionByIndex expects, as
    // long as the nodes do not change in between.
    NodeNames(tk, db, Tag3ds::CAMERA_NODE_TAG, names);
}

void Ftk3dsReadCameraMotion(Toolkit3ds& tk, ChunkNode3ds& cameraNode, ChunkNode3ds* targetNode,
                            std::unique_ptr<Ftk3dsCameraMotion>& motion)
{
    // Both tags are checked before motion is replaced, so a wrong node leaves the caller's record
    // intact. A null target is allowed and means the camera has none.
    if (cameraNode.tag != Tag3ds::CAMERA_NODE_TAG ||
        (targetNode != nullptr && targetNode->tag != Tag3ds::TARGET_NODE_TAG)) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    // A fresh record replaces whatever motion held, so no keys of an earlier read can mix with the
    // new ones. Tracks the node lacks stay empty.
    motion = std::make_unique<Ftk3dsCameraMotion>();
    Ftk3dsCameraMotion& out = *motion;
    ReadHeader(tk, &cameraNode, &out.name, out.link);
    ReadTrack<Vertex3ds>(tk, &cameraNode, Tag3ds::POS_TRACK_TAG, out.position);
    ReadTrack<float>(tk, &cameraNode, Tag3ds::FOV_TRACK_TAG, out.fov);
    ReadTrack<float>(tk, &cameraNode, Tag3ds::ROLL_TRACK_TAG, out.roll);
    ReadTarget(tk, targetNode, out.target);
}

void Ftk3dsGetCameraMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                  std::unique_ptr<Ftk3dsCameraMotion>& motion)
{
    std::string name;
    ChunkNode3ds* node = NodeByIndex(tk, db, Tag3ds::CAMERA_NODE_TAG, index, &name);
    if (node == nullptr) {
        return;
    }
    // A camera and its target are separate nodes that share a name, so the name found with the
    // index leads to the target.
    ChunkNode3ds* target = NodeByName(tk, db, Tag3ds::TARGET_NODE_TAG, name);
    // A null target is ambiguous: there may be none, or the lookup may have failed. The stop check
    // separates the two, and a camera without a target is still read.
    if (!Stopped3ds(tk)) {
        Ftk3dsReadCameraMotion(tk, *node, target, motion);
    }
}

void Ftk3dsGetCameraMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                                 std::unique_ptr<Ftk3dsCameraMotion>& motion)
{
    ChunkNode3ds* node = NodeByName(tk, db, Tag3ds::CAMERA_NODE_TAG, name);
    // With no camera of that name the function returns without touching motion, so the caller
    // should not take a non-null record as proof of success.
    if (node == nullptr) {
        return;
    }
    ChunkNode3ds* target = NodeByName(tk, db, Tag3ds::TARGET_NODE_TAG, name);
    if (!Stopped3ds(tk)) {
        Ftk3dsReadCameraMotion(tk, *node, target, motion);
    }
}

void Ftk3dsPutCameraMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsCameraMotion& motion)
{
    // Camera nodes go into mesh files only; anything else is refused as invalid data.
    if (!db.root || Ftk3dsDatabaseType(&db) != kDatabaseMesh3ds) {
        PushError3ds(tk, ERR_INVALID_DATA);
        return;
    }
    // The name is cut before it is used for anything, so the search for an old node and the new
    // header use the same text, and ReadHeader, which cuts to the same width, reads back what was
    // written.
    const std::string name = Cut(motion.name, kFtk3dsObjectNameMax);
    NodePut put;
    if (!BeginNodePut(tk, db, kMeshFileOnly, Tag3ds::CAMERA_NODE_TAG, Tag3ds::TARGET_NODE_TAG, name, name,
                      motion.link, put)) {
        return;
    }
    // The tracks belong between BeginNodePut, which supplies put.node, and EndNodePut, which
    // restores the extension and marks the node list dirty.
    AddTrack<Vertex3ds>(tk, put.node, Tag3ds::POS_TRACK_TAG, motion.position);
    AddTrack<float>(tk, put.node, Tag3ds::FOV_TRACK_TAG, motion.fov);
    AddTrack<float>(tk, put.node, Tag3ds::ROLL_TRACK_TAG, motion.roll);
    // The target is a node of its own under KFDATA, not a child of the camera, and is tied to it
    // by the shared name.
    AddTargetNode(tk, put, name, motion.target, true);
    EndNodePut(tk, db, put);
}

void Ftk3dsCopyCameraMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                  const std::string& name)
{
    // No Ftk3dsCameraMotion is built on the way: the tag passed here is what limits the copy to
    // camera nodes, so a light of the same name is not meant.
    Ftk3dsCopyNodeByName(tk, &target, &source, name.c_str(), Tag3ds::CAMERA_NODE_TAG);
}

void Ftk3dsCopyCameraMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    Ftk3dsCopyNodeByIndex(tk, &target, &source, index, Tag3ds::CAMERA_NODE_TAG);
}

void Ftk3dsDeleteCameraMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteNodeByName(tk, &db, name.c_str(), Tag3ds::CAMERA_NODE_TAG);
}

void Ftk3dsDeleteCameraMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    Ftk3dsDeleteNodeByIndex(tk, &db, index, Tag3ds::CAMERA_NODE_TAG);
}

// ---- Object motion -------------------------------------------------------------------------------------------

void Ftk3dsInitObjectMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsObjectMotion>& motion, uint32_t positionKeys,
                            uint32_t rotationKeys, uint32_t scaleKeys, uint32_t morphKeys, uint32_t hideKeys)
{
    // As with cameras, an existing record keeps its other fields and the keys that fit; only added
    // keys get the defaults below.
    if (!motion) {
        motion = std::make_unique<Ftk3dsObjectMotion>();
    }
    SizeTrack(motion->position, positionKeys, Vertex3ds{0.0f, 0.0f, 0.0f});
    // No rotation: angle 0 about the z axis. The axis is given a length of 1 so that it remains a
    // valid direction if the caller sets only the angle.
    SizeTrack(motion->rotation, rotationKeys, Ftk3dsRotation{0.0f, 0.0f, 0.0f, 1.0f});
    // The neutral scale is 1 on each axis; zeros would collapse the object at any key left unset.
    SizeTrack(motion->scale, scaleKeys, Vertex3ds{1.0f, 1.0f, 1.0f});
    // A new morph key names a single space, not an empty string. The std::string is spelled out
    // because a plain literal would make the deduction of V in SizeTrack fail.
    SizeTrack(motion->morph, morphKeys, std::string(" "));
    // Only key headers here, as hide keys have no values; the new ones are value-initialised by
    // resize.
    motion->hide.keys.resize(hideKeys);
}

void Ftk3dsReleaseObjectMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsObjectMotion>& motion) { motion.reset(); }

uint32_t Ftk3dsObjectMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db)
{
    return NodeCount(tk, db, Tag3ds::OBJECT_NODE_TAG);
}

void Ftk3dsObjectMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    NodeNames(tk, db, Tag3ds::OBJECT_NODE_TAG, names);
}

void Ftk3dsReadObjectMotion(Toolkit3ds& tk, ChunkNode3ds& node, std::unique_ptr<Ftk3dsObjectMotion>& motion)
{
    // Checked before motion is replaced, so calling this with another kind of node keeps the
    // caller's record.
    if (node.tag != Tag3ds::OBJECT_NODE_TAG) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    motion = std::make_unique<Ftk3dsObjectMotion>();
    Ftk3dsObjectMotion& out = *motion;
    out.morphSmooth = 0.0f; // absent chunks leave their fields zero
    ReadHeader(tk, &node, &out.name, out.link);
    if (ChunkNode3ds* pivot = ChildWithTag(&node, Tag3ds::PIVOT)) {
        if (const PivotData3ds* data = Data<PivotData3ds>(tk, pivot)) {
            out.pivot = data->offset;
            Drop(tk, pivot);
        }
    }
    // The instance name is kept apart from the object name. The two are joined only for lookup, by
    // ComposedName in Ftk3dsPutObjectMotion.
    if (ChunkNode3ds* instance = ChildWithTag(&node, Tag3ds::INSTANCE_NAME)) {
        out.instance = ChunkText(tk, instance, kFtk3dsObjectNameMax);
    }
    // The box is read from any object that has one, whereas Ftk3dsPutObjectMotion writes it only
    // for nodes named $$$DUMMY.
    if (ChunkNode3ds* box = ChildWithTag(&node, Tag3ds::BOUNDBOX)) {
        if (const BoundBoxData3ds* data = Data<BoundBoxData3ds>(tk, box)) {
            out.boundMin = data->min;
            out.boundMax = data->max;
            Drop(tk, box);
        }
    }
    // Read whenever the chunk is there, without looking at the flag in flags2. Writing is stricter
    // and depends on that flag.
    if (ChunkNode3ds* smooth = ChildWithTag(&node, Tag3ds::MORPH_SMOOTH)) {
        if (const MorphSmoothData3ds* data = Data<MorphSmoothData3ds>(tk, smooth)) {
            out.morphSmooth = data->smoothGroupAngle;
            Drop(tk, smooth);
        }
    }
    ReadTrack<Vertex3ds>(tk, &node, Tag3ds::POS_TRACK_TAG, out.position);
    ReadTrack<RotKey3ds>(tk, &node, Tag3ds::ROT_TRACK_TAG, out.rotation);
    ReadScaleTrack(tk, &node, out.scale);
    ReadTrack<MorphName3ds>(tk, &node, Tag3ds::MORPH_TRACK_TAG, out.morph);
    ReadHide(tk, &node, out.hide);
}

void Ftk3dsGetObjectMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                  std::unique_ptr<Ftk3dsObjectMotion>& motion)
{
    // No name is asked for, since an object has no target node to look up with it. A bad index
    // leaves motion untouched, with ERR_INVALID_ARG pushed by NodeByIndex.
    if (ChunkNode3ds* node = NodeByIndex(tk, db, Tag3ds::OBJECT_NODE_TAG, index, nullptr)) {
        Ftk3dsReadObjectMotion(tk, *node, motion);
    }
}

void Ftk3dsGetObjectMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                                 std::unique_ptr<Ftk3dsObjectMotion>& motion)
{
    if (ChunkNode3ds* node = NodeByName(tk, db, Tag3ds::OBJECT_NODE_TAG, name)) {
        Ftk3dsReadObjectMotion(tk, *node, motion);
    }
}

void Ftk3dsPutObjectMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsObjectMotion& motion)
{
    const std::string name = Cut(motion.name, kFtk3dsObjectNameMax);
    // Cut separately from the object name, so each part may use the full width and the composed
    // lookup name can be longer than either limit.
    const std::string instance = Cut(motion.instance, kFtk3dsObjectNameMax);
    NodePut put;
    // The lookup uses the composed name, so that putting Box with instance left replaces that
    // instance and is not aimed at another instance of Box. The header still gets the plain name,
    // and 0 says there is no target to remove.
    if (!BeginNodePut(tk, db, kMeshKinds, Tag3ds::OBJECT_NODE_TAG, 0, name, ComposedName(name, instance),
                      motion.link, put)) {
        return;
    }
    if (!instance.empty()) {
        if (TextData3ds* data = AddChunkData<TextData3ds>(tk, put.node, Tag3ds::INSTANCE_NAME)) {
            data->text = instance;
        }
    }
    // Compared exactly and after cutting. For any other name, boundMin and boundMax are not
    // stored.
    if (name == kDummyName) {
        if (BoundBoxData3ds* data = AddChunkData<BoundBoxData3ds>(tk, put.node, Tag3ds::BOUNDBOX)) {
            data->min = motion.boundMin;
            data->max = motion.boundMax;
        }
    }
    // The flag, not the angle, decides: flags2 of 0x0003 writes the chunk even for an angle of 0,
    // while flags2 of 0x0001 leaves it out whatever the angle. Set the bit when giving an object a
    // smoothing angle.
    if ((motion.link.flags2 & kMorphSmoothFlag) != 0) {
        if (MorphSmoothData3ds* data = AddChunkData<MorphSmoothData3ds>(tk, put.node, Tag3ds::MORPH_SMOOTH)) {
            data->smoothGroupAngle = motion.morphSmooth;
        }
    }
    // Written for every object, a zero pivot included, unlike the optional chunks above.
    if (PivotData3ds* data = AddChunkData<PivotData3ds>(tk, put.node, Tag3ds::PIVOT)) {
        data->offset = motion.pivot;
    }
    AddTrack<Vertex3ds>(tk, put.node, Tag3ds::POS_TRACK_TAG, motion.position);
    AddTrack<RotKey3ds>(tk, put.node, Tag3ds::ROT_TRACK_TAG, motion.rotation);
    // Naming Float3Key3ds selects the scale layout for values that are Vertex3ds in the record,
    // which is what ReadScaleTrack expects to find.
    AddTrack<Float3Key3ds>(tk, put.node, Tag3ds::SCL_TRACK_TAG, motion.scale);
    AddTrack<MorphName3ds>(tk, put.node, Tag3ds::MORPH_TRACK_TAG, motion.morph);
    AddHide(tk, put.node, motion.hide);
    EndNodePut(tk, db, put);
}

void Ftk3dsCopyObjectMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                  const std::string& name)
{
    Ftk3dsCopyNodeByName(tk, &target, &source, name.c_str(), Tag3ds::OBJECT_NODE_TAG);
}

void Ftk3dsCopyObjectMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    Ftk3dsCopyNodeByIndex(tk, &target, &source, index, Tag3ds::OBJECT_NODE_TAG);
}

void Ftk3dsDeleteObjectMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteNodeByName(tk, &db, name.c_str(), Tag3ds::OBJECT_NODE_TAG);
}

void Ftk3dsDeleteObjectMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    Ftk3dsDeleteNodeByIndex(tk, &db, index, Tag3ds::OBJECT_NODE_TAG);
}

// ---- Omni-light motion ---------------------------------------------------------------------------------------

void Ftk3dsInitOmniMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsOmniMotion>& motion, uint32_t positionKeys,
                          uint32_t colorKeys)
{
    // An existing record is kept and only its two tracks are resized.
    if (!motion) {
        motion = std::make_unique<Ftk3dsOmniMotion>();
    }
    SizeTrack(motion->position, positionKeys, Vertex3ds{0.0f, 0.0f, 0.0f});
    // Added colour keys are white here, whereas Ftk3dsInitSpotMotion fills them with black.
    SizeTrack(motion->color, colorKeys, Ftk3dsColor{1.0f, 1.0f, 1.0f});
}

void Ftk3dsReleaseOmniMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsOmniMotion>& motion) { motion.reset(); }

uint32_t Ftk3dsOmniMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db)
{
    // LIGHT_NODE_TAG covers omni lights only; spotlights have their own tag and their own count.
    return NodeCount(tk, db, Tag3ds::LIGHT_NODE_TAG);
}

void Ftk3dsOmniMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    NodeNames(tk, db, Tag3ds::LIGHT_NODE_TAG, names);
}

void Ftk3dsReadOmniMotion(Toolkit3ds& tk, ChunkNode3ds& node, std::unique_ptr<Ftk3dsOmniMotion>& motion)
{
    // A spotlight node is refused here as well, because its tag differs, and motion then stays as
    // it was.
    if (node.tag != Tag3ds::LIGHT_NODE_TAG) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    motion = std::make_unique<Ftk3dsOmniMotion>();
    ReadHeader(tk, &node, &motion->name, motion->link);
    ReadTrack<Vertex3ds>(tk, &node, Tag3ds::POS_TRACK_TAG, motion->position);
    ReadColorTrack(tk, &node, motion->color);
}

void Ftk3dsGetOmniMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                std::unique_ptr<Ftk3dsOmniMotion>& motion)
{
    if (ChunkNode3ds* node = NodeByIndex(tk, db, Tag3ds::LIGHT_NODE_TAG, index, nullptr)) {
        Ftk3dsReadOmniMotion(tk, *node, motion);
    }
}

void Ftk3dsGetOmniMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                               std::unique_ptr<Ftk3dsOmniMotion>& motion)
{
    if (ChunkNode3ds* node = NodeByName(tk, db, Tag3ds::LIGHT_NODE_TAG, name)) {
        Ftk3dsReadOmniMotion(tk, *node, motion);
    }
}

void Ftk3dsPutOmniMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsOmniMotion& motion)
{
    const std::string name = Cut(motion.name, kFtk3dsObjectNameMax);
    NodePut put;
    // An omni light has no target and no instance, hence the 0 and the same name for header and
    // lookup.
    if (!BeginNodePut(tk, db, kMeshKinds, Tag3ds::LIGHT_NODE_TAG, 0, name, name, motion.link, put)) {
        return;
    }
    AddTrack<Vertex3ds>(tk, put.node, Tag3ds::POS_TRACK_TAG, motion.position);
    // Float3Key3ds selects the overload that stores red, green and blue as x, y and z.
    AddTrack<Float3Key3ds>(tk, put.node, Tag3ds::COL_TRACK_TAG, motion.color);
    EndNodePut(tk, db, put);
}

void Ftk3dsCopyOmniMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                const std::string& name)
{
    // The tag restricts the copy to omni lights; a spotlight of the same name has to be copied
    // through Ftk3dsCopySpotMotionByName.
    Ftk3dsCopyNodeByName(tk, &target, &source, name.c_str(), Tag3ds::LIGHT_NODE_TAG);
}

void Ftk3dsCopyOmniMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    Ftk3dsCopyNodeByIndex(tk, &target, &source, index, Tag3ds::LIGHT_NODE_TAG);
}

void Ftk3dsDeleteOmniMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteNodeByName(tk, &db, name.c_str(), Tag3ds::LIGHT_NODE_TAG);
}

void Ftk3dsDeleteOmniMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    Ftk3dsDeleteNodeByIndex(tk, &db, index, Tag3ds::LIGHT_NODE_TAG);
}

// ---- Spotlight motion ----------------------------------------------------------------------------------------

void Ftk3dsInitSpotMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsSpotMotion>& motion, uint32_t positionKeys,
                          uint32_t colorKeys, uint32_t hotspotKeys, uint32_t falloffKeys, uint32_t rollKeys,
                          uint32_t targetKeys)
{
    // Reuses an existing record in the same way as the other initialisers. The position, colour,
    // hotspot, falloff, roll and target tracks are sized independently, so their key counts may
    // differ.
    if (!motion) {
        motion = std::make_unique<Ftk3dsSpotMotion>();
    }
    SizeTrack(motion->position, positionKeys, Vertex3ds{0.0f, 0.0f, 0.0f});
    // Black, so keys added here give no light until the caller sets a colour.
    SizeTrack(motion->color, colorKeys, Ftk3dsColor{0.0f, 0.0f, 0.0f});
    // Hotspot and falloff start at the same value, so an unset pair has no band between the two
    // cones.
    SizeTrack(motion->hotspot, hotspotKeys, 90.0f);
    SizeTrack(motion->falloff, falloffKeys, 90.0f);
    SizeTrack(motion->roll, rollKeys, 0.0f);
    SizeTrack(motion->target.position, targetKeys, Vertex3ds{0.0f, 0.0f, 0.0f});
}

void Ftk3dsReleaseSpotMotion(Toolkit3ds&, std::unique_ptr<Ftk3dsSpotMotion>& motion) { motion.reset(); }

uint32_t Ftk3dsSpotMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db)
{
    return NodeCount(tk, db, Tag3ds::SPOTLIGHT_NODE_TAG);
}

void Ftk3dsSpotMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    NodeNames(tk, db, Tag3ds::SPOTLIGHT_NODE_TAG, names);
}

void Ftk3dsReadSpotMotion(Toolkit3ds& tk, ChunkNode3ds& spotNode, ChunkNode3ds* targetNode,
                          std::unique_ptr<Ftk3dsSpotMotion>& motion)
{
    // A spotlight's target carries L_TARGET_NODE_TAG; a camera's TARGET_NODE_TAG is refused here.
    // Both checks precede the replacement of motion, and a null target is accepted.
    if (spotNode.tag != Tag3ds::SPOTLIGHT_NODE_TAG ||
        (targetNode != nullptr && targetNode->tag != Tag3ds::L_TARGET_NODE_TAG)) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    motion = std::make_unique<Ftk3dsSpotMotion>();
    Ftk3dsSpotMotion& out = *motion;
    ReadHeader(tk, &spotNode, &out.name, out.link);
    ReadTrack<Vertex3ds>(tk, &spotNode, Tag3ds::POS_TRACK_TAG, out.position);
    ReadColorTrack(tk, &spotNode, out.color);
    ReadTrack<float>(tk, &spotNode, Tag3ds::HOT_TRACK_TAG, out.hotspot);
    ReadTrack<float>(tk, &spotNode, Tag3ds::FALL_TRACK_TAG, out.falloff);
    ReadTrack<float>(tk, &spotNode, Tag3ds::ROLL_TRACK_TAG, out.roll);
    ReadTarget(tk, targetNode, out.target);
}

void Ftk3dsGetSpotMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                std::unique_ptr<Ftk3dsSpotMotion>& motion)
{
    // The name is fetched along with the node because the target is found by it in the next step.
    std::string name;
    ChunkNode3ds* node = NodeByIndex(tk, db, Tag3ds::SPOTLIGHT_NODE_TAG, index, &name);
    if (node == nullptr) {
        return;
    }
    ChunkNode3ds* target = NodeByName(tk, db, Tag3ds::L_TARGET_NODE_TAG, name);
    // Goes on with a null target when the spotlight simply has none, but not when the lookup
    // raised an error.
    if (!Stopped3ds(tk)) {
        Ftk3dsReadSpotMotion(tk, *node, target, motion);
    }
}

void Ftk3dsGetSpotMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                               std::unique_ptr<Ftk3dsSpotMotion>& motion)
{
    ChunkNode3ds* node = NodeByName(tk, db, Tag3ds::SPOTLIGHT_NODE_TAG, name);
    // An unknown name leaves motion as it was, as in the camera version.
    if (node == nullptr) {
        return;
    }
    ChunkNode3ds* target = NodeByName(tk, db, Tag3ds::L_TARGET_NODE_TAG, name);
    if (!Stopped3ds(tk)) {
        Ftk3dsReadSpotMotion(tk, *node, target, motion);
    }
}

void Ftk3dsPutSpotMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsSpotMotion& motion)
{
    const std::string name = Cut(motion.name, kFtk3dsObjectNameMax);
    NodePut put;
    // Spotlights accept the wider kMeshKinds, while cameras are limited to mesh files. Passing
    // L_TARGET_NODE_TAG makes the old target go together with the old light, so a put does not
    // leave two targets of one name.
    if (!BeginNodePut(tk, db, kMeshKinds, Tag3ds::SPOTLIGHT_NODE_TAG, Tag3ds::L_TARGET_NODE_TAG, name, name,
                      motion.link, put)) {
        return;
    }
    AddTrack<Vertex3ds>(tk, put.node, Tag3ds::POS_TRACK_TAG, motion.position);
    AddTrack<Float3Key3ds>(tk, put.node, Tag3ds::COL_TRACK_TAG, motion.color);
    AddTrack<float>(tk, put.node, Tag3ds::HOT_TRACK_TAG, motion.hotspot);
    AddTrack<float>(tk, put.node, Tag3ds::FALL_TRACK_TAG, motion.falloff);
    AddTrack<float>(tk, put.node, Tag3ds::ROLL_TRACK_TAG, motion.roll);
    // False selects L_TARGET_NODE_TAG, the same tag as given to BeginNodePut above; change the two
    // together.
    AddTargetNode(tk, put, name, motion.target, false);
    EndNodePut(tk, db, put);
}

void Ftk3dsCopySpotMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                const std::string& name)
{
    // Works on the chunks by name and tag and builds no Ftk3dsSpotMotion.
    Ftk3dsCopyNodeByName(tk, &target, &source, name.c_str(), Tag3ds::SPOTLIGHT_NODE_TAG);
}

void Ftk3dsCopySpotMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    Ftk3dsCopyNodeByIndex(tk, &target, &source, index, Tag3ds::SPOTLIGHT_NODE_TAG);
}

void Ftk3dsDeleteSpotMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteNodeByName(tk, &db, name.c_str(), Tag3ds::SPOTLIGHT_NODE_TAG);
}

void Ftk3dsDeleteSpotMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    // The index is the rank among spotlight nodes, not among all lights. Deleting one can shift
    // the ranks after it, so fetch names or counts again before using another index.
    Ftk3dsDeleteNodeByIndex(tk, &db, index, Tag3ds::SPOTLIGHT_NODE_TAG);
}

} // namespace Tessarine::fbx
