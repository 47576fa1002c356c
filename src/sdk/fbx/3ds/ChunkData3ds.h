// Decoded own data of a 3DS chunk: one record layout per chunk tag, and the operations that allocate, read, write,
// release and copy a chunk node's record. The bytes between a chunk's header and its first sub-chunk are decoded
// lazily: the tree reader records where a chunk lies and its record is read only when somebody asks for it.
//
// A record is owned by its chunk node. Every layout derives from ChunkDataRecord3ds; the tag decides which layout a
// node carries, and ChunkDataAs3ds<T> gives the typed view (null when the node carries another layout).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/fbx/3ds/ChunkIo3ds.h"
#include "sdk/fbx/3ds/ChunkTree3ds.h"

namespace Tessarine::fbx {

// A record that can copy itself with everything it owns (every layout below).
struct CopyableChunkData3ds : ChunkDataRecord3ds {
    virtual std::unique_ptr<ChunkDataRecord3ds> Clone() const = 0;
};

// Records are plain aggregates; copying one copies its texts and arrays, so the clone is the copy constructor.
template <class Derived>
struct ChunkRecord3ds : CopyableChunkData3ds {
    std::unique_ptr<ChunkDataRecord3ds> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// COLOR_F, LIN_COLOR_F
struct ColorF3ds : ChunkRecord3ds<ColorF3ds> {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

// COLOR_24, LIN_COLOR_24, MAT_MAP_COL1, MAT_MAP_COL2, MAT_MAP_RCOL, MAT_MAP_GCOL, MAT_MAP_BCOL
struct Color24Data3ds : ChunkRecord3ds<Color24Data3ds> {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// M3D_VERSION, MESH_VERSION, SHADOW_RANGE
struct LongValue3ds : ChunkRecord3ds<LongValue3ds> {
    int32_t value = 0;
};

// FLOAT_PERCENTAGE, MASTER_SCALE, V_GRADIENT, the shadow biases and filter, the spotlight and material floats
struct FloatValue3ds : ChunkRecord3ds<FloatValue3ds> {
    float value = 0.0f;
};

// INT_PERCENTAGE, SHADOW_MAP_SIZE, SHADOW_SAMPLES, MAT_SHADING, MAT_BUMP_PERCENT
struct ShortValue3ds : ChunkRecord3ds<ShortValue3ds> {
    int16_t value = 0;
};

// MAT_MAP_TILING
struct UShortValue3ds : ChunkRecord3ds<UShortValue3ds> {
    uint16_t value = 0;
};

// MESH_COLOR
struct UByteValue3ds : ChunkRecord3ds<UByteValue3ds> {
    uint8_t value = 0;
};

// O_CONSTS, N_DIRECT_LIGHT
struct PointValue3ds : ChunkRecord3ds<PointValue3ds> {
    Vertex3ds value{};
};

// FOG, DISTANCE_CUE
struct FogData3ds : ChunkRecord3ds<FogData3ds> {
    float nearPlane = 0.0f;
    float nearDensity = 0.0f;
    float farPlane = 0.0f;
    float farDensity = 0.0f;
};

// LAYER_FOG
struct LayerFogData3ds : ChunkRecord3ds<LayerFogData3ds> {
    float zMin = 0.0f;
    float zMax = 0.0f;
    float density = 0.0f;
    uint32_t type = 0;
};

// VIEW_TOP ... VIEW_BACK: the file holds the width first, memory the target first.
struct ViewData3ds : ChunkRecord3ds<ViewData3ds> {
    Vertex3ds target{};
    float width = 0.0f;
};

// VIEW_USER: the file holds the four floats first, memory the target first.
struct ViewUserData3ds : ChunkRecord3ds<ViewUserData3ds> {
    Vertex3ds target{};
    float width = 0.0f;
    float horizontalAngle = 0.0f;
    float verticalAngle = 0.0f;
    float bankAngle = 0.0f;
};

// VIEWPORT_LAYOUT
struct ViewportLayoutData3ds : ChunkRecord3ds<ViewportLayoutData3ds> {
    int16_t form = 0;
    int16_t top = 0;
    int16_t ready = 0;
    int16_t wstate = 0;
    int16_t swapWs = 0;
    int16_t swapPort = 0;
    int16_t swapCur = 0;
};

// VIEWPORT_DATA, VIEWPORT_DATA_3: 102 bytes, the camera name in a fixed 64-byte field.
struct ViewportData3ds : ChunkRecord3ds<ViewportData3ds> {
    int16_t flags = 0;
    int16_t axisLockout = 0;
    int16_t winX = 0;
    int16_t winY = 0;
    int16_t winWidth = 0;
    int16_t winHeight = 0;
    int16_t winView = 0;
    float zoom = 0.0f;
    Vertex3ds worldCenter{};
    float horizontalAngle = 0.0f;
    float verticalAngle = 0.0f;
    std::string camName;
};

// VIEWPORT_SIZE
struct ViewportSizeData3ds : ChunkRecord3ds<ViewportSizeData3ds> {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// POINT_ARRAY: u16 count, then the points.
struct PointArrayData3ds : ChunkRecord3ds<PointArrayData3ds> {
    uint16_t vertices = 0;
    std::vector<Vertex3ds> pointList;
};

// POINT_FLAG_ARRAY: u16 count, then one i16 per point.
struct PointFlagArrayData3ds : ChunkRecord3ds<PointFlagArrayData3ds> {
    uint16_t flags = 0;
    std::vector<int16_t> flagList;
};

// FACE_ARRAY: u16 count, then the faces; the material and smoothing groups follow as sub-chunks.
struct FaceArrayData3ds : ChunkRecord3ds<FaceArrayData3ds> {
    uint16_t faces = 0;
    std::vector<Face3ds> faceList;
};

// MSH_MAT_GROUP: material name, u16 count, then the face indices.
struct MshMatGroupData3ds : ChunkRecord3ds<MshMatGroupData3ds> {
    std::string matName;
    uint16_t faces = 0;
    std::vector<uint16_t> faceList;
};

// SMOOTH_GROUP: one u32 mask per face, no count in the file (it follows from the chunk's length).
struct SmoothGroupData3ds : ChunkRecord3ds<SmoothGroupData3ds> {
    uint16_t groups = 0;
    std::vector<uint32_t> groupList;
};

// TEX_VERTS: u16 count, then the texture coordinates.
struct TexVertsData3ds : ChunkRecord3ds<TexVertsData3ds> {
    uint16_t numCoords = 0;
    std::vector<TexCoord3ds> textVertList;
};

// MESH_MATRIX: a 4x3 matrix, rows of three.
struct MeshMatrixData3ds : ChunkRecord3ds<MeshMatrixData3ds> {
    std::array<float, 12> xMatrix{};
};

// MESH_TEXTURE_INFO, 86 bytes.
struct MeshTextureInfoData3ds : ChunkRecord3ds<MeshTextureInfoData3ds> {
    uint16_t mapType = 0;
    float xTiling = 0.0f;
    float yTiling = 0.0f;
    Vertex3ds iconPos{};
    float iconScaling = 0.0f;
    std::array<float, 12> xMatrix{};
    float iconWidth = 0.0f;
    float iconHeight = 0.0f;
    float cylIconHeight = 0.0f;
};

// MSH_BOXMAP: six material names.
struct MshBoxmapData3ds : ChunkRecord3ds<MshBoxmapData3ds> {
    std::array<std::string, 6> matNames;
};

// Text chunks: NAMED_OBJECT, BIT_MAP, VIEW_CAMERA, PROC_NAME, DL_SPOT_PROJECTOR, DL_EXCLUDE, MAT_NAME,
// MAT_MAPNAME, XDATA_APPNAME, XDATA_STRING, INSTANCE_NAME and the in-memory PARENT_NAME.
struct TextData3ds : ChunkRecord3ds<TextData3ds> {
    std::string text;
};

// DL_SPOTLIGHT
struct DlSpotlightData3ds : ChunkRecord3ds<DlSpotlightData3ds> {
    Vertex3ds spotlightTarg{};
    float hotspotAngle = 0.0f;
    float falloffAngle = 0.0f;
};

// DL_LOCAL_SHADOW2
struct DlLocalShadow2Data3ds : ChunkRecord3ds<DlLocalShadow2Data3ds> {
    float localShadowLowBias = 0.0f;
    float localShadowFilter = 0.0f;
    int16_t localShadowMapSize = 0;
};

// N_CAMERA
struct NCameraData3ds : ChunkRecord3ds<NCameraData3ds> {
    Vertex3ds camera{};
    Vertex3ds target{};
    float cameraRoll = 0.0f;
    float cameraFocalLength = 0.0f;
};

// CAM_RANGES
struct CamRangesData3ds : ChunkRecord3ds<CamRangesData3ds> {
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// MAT_ACUBIC
struct MatAcubicData3ds : ChunkRecord3ds<MatAcubicData3ds> {
    int8_t shadeLevel = 0;
    int8_t antiAlias = 0;
    int16_t flags = 0;
    uint32_t mapSize = 0;
    uint32_t frameInterval = 0;
};

// PROC_DATA, the MAT_SXP_ blocks and XDATA_ENTRY: opaque bytes with their size.
struct OpaqueData3ds : ChunkRecord3ds<OpaqueData3ds> {
    uint32_t size = 0;
    std::vector<uint8_t> data;
};

// Every tag without a layout of its own: the own data as raw bytes.
struct RawData3ds : ChunkRecord3ds<RawData3ds> {
    std::vector<uint8_t> bytes;
};

// Reads a chunk's own data while counting the bytes left in it. Anything that would run past the chunk is an
// invalid chunk (ERR_INVALID_CHUNK), refused before it is allocated or read.
struct OwnDataReader3ds {
    Toolkit3ds& tk;
    uint32_t remaining = 0;

    // Accounts for bytes about to be read; false (and the error) when the chunk does not hold them.
    bool Take(uint64_t bytes);
    // A NUL-terminated text of at most maxCharacters that ends inside the chunk.
    bool FetchText(std::string& out, uint32_t maxCharacters);
};

// The typed view of a node's record: null when the node has none or carries another layout.
template <class T>
T* ChunkDataAs3ds(const ChunkNode3ds* node)
{
    return node ? dynamic_cast<T*>(node->data.get()) : nullptr;
}

// Gives the node a fresh record of its tag's layout (fields zero), replacing any record it had, and returns it.
// Tags without a record get none (null); other tags get a raw block of length - 6 bytes when length > 6 and keep
// their data when not.
ChunkDataRecord3ds* AllocChunkData3ds(Toolkit3ds& tk, ChunkNode3ds* node);

// The node's record, read and decoded from the node's read file first when it has none. Counted arrays and texts
// are bounded by the chunk's own bytes: a count the chunk cannot hold is an invalid chunk, refused before anything
// is allocated.
ChunkDataRecord3ds* LoadChunkData3ds(Toolkit3ds& tk, ChunkNode3ds* node);

// Typed load: the record when it decodes to T, else null.
template <class T>
T* LoadChunkDataAs3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    return dynamic_cast<T*>(LoadChunkData3ds(tk, node));
}

// Writes the node's own data (not its header) to the node's write file. A node without data writes nothing.
void SaveChunkData3ds(Toolkit3ds& tk, ChunkNode3ds* node);

// Frees the node's record with everything it owns.
void DiscardChunkData3ds(Toolkit3ds& tk, ChunkNode3ds* node);

// Gives the destination a deep copy of the source's record when the source has one and the destination has none.
void CloneChunkData3ds(Toolkit3ds& tk, const ChunkNode3ds* source, ChunkNode3ds* destination);

// The same operations under the names the record conversions use.
inline ChunkDataRecord3ds* Ftk3dsAllocPayload(Toolkit3ds& tk, ChunkNode3ds* chunk) { return AllocChunkData3ds(tk, chunk); }
inline ChunkDataRecord3ds* Ftk3dsReadPayload(Toolkit3ds& tk, ChunkNode3ds* chunk) { return LoadChunkData3ds(tk, chunk); }
inline void Ftk3dsWritePayload(Toolkit3ds& tk, ChunkNode3ds* chunk) { SaveChunkData3ds(tk, chunk); }
inline void Ftk3dsReleasePayload(Toolkit3ds& tk, ChunkNode3ds* chunk) { DiscardChunkData3ds(tk, chunk); }

}  // namespace Tessarine::fbx
