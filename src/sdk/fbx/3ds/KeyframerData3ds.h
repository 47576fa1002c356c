// Keyframer records of a 3DS database (the KFDATA section: header, segment, current frame, node ids and headers,
// pivots, bounding boxes and key tracks) and the builders with which a writer assembles keyframer nodes.
//
// A KFDATA chunk holds KFHDR, KFSEG, KFCURTIME and one node chunk per animated object, camera, target or light.
// A node chunk holds NODE_ID, NODE_HDR (whose in-memory PARENT_NAME child names its parent), optionally
// INSTANCE_NAME, PIVOT, BOUNDBOX, MORPH_SMOOTH, and its tracks. A track is a TrackHeader3ds followed, per key, by
// the key's KeyHeader3ds and value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/fbx/3ds/ChunkData3ds.h"
#include "sdk/fbx/3ds/Database3ds.h"

namespace Tessarine::fbx {

// KFHDR: revision, the file name (at most 512 characters) and the animation length in frames.
struct KfHdrData3ds : ChunkRecord3ds<KfHdrData3ds> {
    int16_t revision = 0;
    std::string filename;
    int32_t animLength = 0;
};

// KFSEG: the active segment.
struct KfSegData3ds : ChunkRecord3ds<KfSegData3ds> {
    int32_t first = 0;
    int32_t last = 0;
};

// KFCURTIME: the current frame.
struct KfCurTimeData3ds : ChunkRecord3ds<KfCurTimeData3ds> {
    int32_t currentFrame = 0;
};

// NODE_ID: the node's number, -1 until the node list numbers it.
struct NodeIdData3ds : ChunkRecord3ds<NodeIdData3ds> {
    int16_t id = 0;
};

// NODE_HDR: name, two flag words and the parent's number (-1 for none).
struct NodeHdrData3ds : ChunkRecord3ds<NodeHdrData3ds> {
    std::string objName;
    uint16_t flags1 = 0;
    uint16_t flags2 = 0;
    int16_t parentIndex = -1;
};

// PIVOT
struct PivotData3ds : ChunkRecord3ds<PivotData3ds> {
    Vertex3ds offset{};
};

// BOUNDBOX
struct BoundBoxData3ds : ChunkRecord3ds<BoundBoxData3ds> {
    Vertex3ds min{};
    Vertex3ds max{};
};

// MORPH_SMOOTH
struct MorphSmoothData3ds : ChunkRecord3ds<MorphSmoothData3ds> {
    float smoothGroupAngle = 0.0f;
};

// Rotation key value: the angle, then the axis.
struct RotKey3ds {
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Three floats of a scale or colour key.
struct Float3Key3ds {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A morph key's target name: a 13-byte slot holding at most 12 characters and a terminator. Longer names in a
// file are cut to 12 characters.
struct MorphName3ds {
    static constexpr size_t kMaxLength = 12;
    std::array<char, kMaxLength + 1> name{};
};

// Puts the name into the slot, cut to 12 characters; the rest of the slot is zero.
void SetMorphName3ds(MorphName3ds& slot, const char* name);

// A key track: its header, one key header per key, and one value per key (the arrays always hold exactly the
// header's key count entries).
template <class Value>
struct KeyTrackData3ds : ChunkRecord3ds<KeyTrackData3ds<Value>> {
    TrackHeader3ds trackHdr{};
    std::vector<KeyHeader3ds> keyHdrList;
    std::vector<Value> values;
};

using PosTrackData3ds = KeyTrackData3ds<Vertex3ds>;      // POS_TRACK_TAG
using RotTrackData3ds = KeyTrackData3ds<RotKey3ds>;      // ROT_TRACK_TAG
using SclTrackData3ds = KeyTrackData3ds<Float3Key3ds>;   // SCL_TRACK_TAG
using ColTrackData3ds = KeyTrackData3ds<Float3Key3ds>;   // COL_TRACK_TAG (same layout as scale)
using FloatTrackData3ds = KeyTrackData3ds<float>;        // FOV_, ROLL_, HOT_ and FALL_TRACK_TAG
using MorphTrackData3ds = KeyTrackData3ds<MorphName3ds>; // MORPH_TRACK_TAG

// HIDE_TRACK_TAG: keys without values.
struct HideTrackData3ds : ChunkRecord3ds<HideTrackData3ds> {
    TrackHeader3ds trackHdr{};
    std::vector<KeyHeader3ds> keyHdrList;
};

// Whether the tag is one of the ten key track tags.
bool IsTrackTag3ds(uint32_t tag);

// The keyframer records' codecs, used by the chunk data operations (ChunkData3ds.h): whether the tag has a
// keyframer record (INSTANCE_NAME is a plain text record), a fresh record for it, its decoding from the chunk's
// own data (null when the data does not fit the chunk) and its encoding.
bool IsKeyframerDataTag3ds(uint32_t tag);
std::unique_ptr<ChunkDataRecord3ds> NewKeyframerData3ds(uint32_t tag);
std::unique_ptr<ChunkDataRecord3ds> FetchKeyframerData3ds(Toolkit3ds& tk, const ChunkNode3ds& node,
                                                          OwnDataReader3ds& own);
void StoreKeyframerData3ds(Toolkit3ds& tk, const ChunkNode3ds& node);

// Builders. Each created chunk is inserted in canonical order and carries data that lives only in memory.

// The first KFDATA among the root's direct children, created when there is none; null when stopped by an error.
ChunkNode3ds* GetOrAddKfData3ds(Toolkit3ds& tk, ChunkNode3ds* root, ChunkNode3ds** out);
// A new chunk with the tag inserted under the parent; null when stopped by an error.
ChunkNode3ds* AddChildWithTag3ds(Toolkit3ds& tk, uint32_t tag, ChunkNode3ds* parent);
// A NODE_ID of -1 under the node chunk.
void AddNodeIdChunk3ds(Toolkit3ds& tk, ChunkNode3ds* node);
// A NODE_HDR with the name, flag words and parent id -1 under the node chunk, and a PARENT_NAME holding the parent
// name under it when one is given.
void AddNodeHeader3ds(Toolkit3ds& tk, const char* name, uint16_t flags1, uint16_t flags2, const char* parentName,
                      ChunkNode3ds* node);
// A PARENT_NAME holding the text under the chunk; nothing for a null text.
void AddParentName3ds(Toolkit3ds& tk, ChunkNode3ds* chunk, const char* text);
// POS_TRACK_TAG with copies of count keys and points; nothing for a zero count or missing arrays.
void AddPositionTrack3ds(Toolkit3ds& tk, uint32_t count, uint16_t flags, const KeyHeader3ds* keys,
                         const Vertex3ds* points, ChunkNode3ds* parent);
// COL_TRACK_TAG with copies of count keys and colours; nothing for a zero count or missing arrays.
void AddColorTrack3ds(Toolkit3ds& tk, uint32_t count, uint16_t flags, const KeyHeader3ds* keys,
                      const Float3Key3ds* colors, ChunkNode3ds* parent);
// ROLL_TRACK_TAG with copies of count keys and angles; a zero count still adds an empty track.
void AddRollTrack3ds(Toolkit3ds& tk, uint32_t count, uint16_t flags, const KeyHeader3ds* keys,
                     const float* angles, ChunkNode3ds* parent);
// A TARGET_NODE_TAG (camera flag set) or L_TARGET_NODE_TAG node under KFDATA with its NODE_ID, NODE_HDR and
// position track; null when stopped by an error.
ChunkNode3ds* AddTargetNode3ds(Toolkit3ds& tk, const char* parentName, uint32_t count, uint16_t trackFlags,
                               const KeyHeader3ds* keys, const Vertex3ds* points, const char* name, uint16_t flags1,
                               uint16_t flags2, int cameraFlag, ChunkNode3ds* kfData);
// The text of the first PARENT_NAME below the chunk, or "" when there is none.
std::string GetParentName3ds(Toolkit3ds& tk, ChunkNode3ds* chunk);
// The first keyframer node with the tag whose NODE_HDR name equals the name (exact, case-sensitive), or null.
ChunkNode3ds* FindNodeByName3ds(Toolkit3ds& tk, Database3ds* db, const char* name, uint32_t tag,
                                ChunkNode3ds** out);

}  // namespace Tessarine::fbx
