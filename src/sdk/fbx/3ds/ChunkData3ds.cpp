/*
 * Converts the own data of a 3ds chunk, the bytes after its header, between the file and typed
 * records that a node owns. Every entry that handles a tag first asks LayoutOf which record layout
 * it has, and that layout then picks the record type, the reader and the writer, so the three must
 * agree. Loading is lazy: LoadChunkData3ds checks the chunk against the file, seeks past the
 * header and lets FetchRecord decode it through an OwnDataReader3ds, which counts down the bytes
 * left. Saving runs the same layouts in reverse, without writing the header. Errors collect in the
 * toolkit, and Stopped3ds is asked between fields so that reading and writing end early once it
 * reports a stop.
 */
#include "sdk/fbx/3ds/ChunkData3ds.h"

#include <algorithm>

#include "sdk/fbx/3ds/ChunkNames3ds.h"
#include "sdk/fbx/3ds/KeyframerData3ds.h"
#include "sdk/fbx/core/FbxErrorState.h"

namespace Tessarine::fbx {

using namespace Tag3ds;

namespace {

// Which record layout a tag's own data has.
enum class Layout {
    // Not the same as Raw, although NewRecord returns null for both: a None node never gets a
    // record here, while a Raw node gets its bytes in a RawData3ds made by the loader or the
    // allocator.
    None,  // containers: no record
    ColorF,
    Color24,
    Long,
    Float,
    Short,
    UShort,
    UByte,
    Point,
    Fog,
    LayerFog,
    View,
    ViewUser,
    ViewportLayout,
    ViewportData,
    ViewportSize,
    PointArray,
    PointFlagArray,
    FaceArray,
    MshMatGroup,
    SmoothGroup,
    TexVerts,
    MeshMatrix,
    MeshTextureInfo,
    MshBoxmap,
    Text,       // a NUL-terminated text of at most 63 characters
    XdataText,  // a NUL-terminated text that may fill its chunk
    DlSpotlight,
    DlLocalShadow2,
    NCamera,
    CamRanges,
    MatAcubic,
    Opaque,      // sized opaque bytes
    XdataEntry,  // sized opaque bytes read with the entry; its sub-chunks are written by the tree writer
    ParentName,  // lives only in memory
    Keyframer,   // the keyframer records (KeyframerData3ds)
    Raw          // every other tag: the own bytes as they are
};

// Counts characters without the terminator, so a name takes up to 64 bytes in the file. The padded
// camera name of the viewport data relies on this and stores exactly kMaxName3ds + 1 bytes.
constexpr uint32_t kMaxName3ds = 63;

// The only place where a tag is tied to a layout. Allocating, loading and saving each call it
// again instead of storing the result, so a node's tag must keep matching the record it holds: the
// savers cast the record by this answer.
Layout LayoutOf(uint32_t tag)
{
    switch (tag) {
    case COLOR_F:
    case LIN_COLOR_F:
        return Layout::ColorF;
    case COLOR_24:
    case LIN_COLOR_24:
    case MAT_MAP_COL1:
    case MAT_MAP_COL2:
    case MAT_MAP_RCOL:
    case MAT_MAP_GCOL:
    case MAT_MAP_BCOL:
        return Layout::Color24;
    case M3D_VERSION:
    case MESH_VERSION:
    case SHADOW_RANGE:
        return Layout::Long;
    case FLOAT_PERCENTAGE:
    case MASTER_SCALE:
    case V_GRADIENT:
    case LO_SHADOW_BIAS:
    case HI_SHADOW_BIAS:
    case SHADOW_FILTER:
    case RAY_BIAS:
    case DL_SPOT_ROLL:
    case DL_SPOT_ASPECT:
    case DL_RAY_BIAS:
    case DL_INNER_RANGE:
    case DL_OUTER_RANGE:
    case DL_MULTIPLIER:
    case MAT_WIRESIZE:
    case MAT_MAP_TEXBLUR:
    case MAT_MAP_USCALE:
    case MAT_MAP_VSCALE:
    case MAT_MAP_UOFFSET:
    case MAT_MAP_VOFFSET:
    case MAT_MAP_ANG:
        return Layout::Float;
    case INT_PERCENTAGE:
    case SHADOW_MAP_SIZE:
    case SHADOW_SAMPLES:
    case MAT_SHADING:
    case MAT_BUMP_PERCENT:
        return Layout::Short;
    case MAT_MAP_TILING:
        return Layout::UShort;
    case MESH_COLOR:
        return Layout::UByte;
    case O_CONSTS:
    case N_DIRECT_LIGHT:
        return Layout::Point;
    case FOG:
    case DISTANCE_CUE:
        return Layout::Fog;
    case LAYER_FOG:
        return Layout::LayerFog;
    case VIEW_TOP:
    case VIEW_BOTTOM:
    case VIEW_LEFT:
    case VIEW_RIGHT:
    case VIEW_FRONT:
    case VIEW_BACK:
        return Layout::View;
    case VIEW_USER:
        return Layout::ViewUser;
    case VIEWPORT_LAYOUT:
        return Layout::ViewportLayout;
    case VIEWPORT_DATA:
    case VIEWPORT_DATA_3:
        return Layout::ViewportData;
    case VIEWPORT_SIZE:
        return Layout::ViewportSize;
    case POINT_ARRAY:
        return Layout::PointArray;
    case POINT_FLAG_ARRAY:
        return Layout::PointFlagArray;
    case FACE_ARRAY:
        return Layout::FaceArray;
    case MSH_MAT_GROUP:
        return Layout::MshMatGroup;
    case SMOOTH_GROUP:
        return Layout::SmoothGroup;
    case TEX_VERTS:
        return Layout::TexVerts;
    case MESH_MATRIX:
        return Layout::MeshMatrix;
    case MESH_TEXTURE_INFO:
        return Layout::MeshTextureInfo;
    case MSH_BOXMAP:
        return Layout::MshBoxmap;
    case BIT_MAP:
    case VIEW_CAMERA:
    case NAMED_OBJECT:
    case PROC_NAME:
    case DL_SPOT_PROJECTOR:
    case DL_EXCLUDE:
    case MAT_NAME:
    case MAT_MAPNAME:
    case INSTANCE_NAME:
        return Layout::Text;
    case XDATA_APPNAME:
    case XDATA_STRING:
        return Layout::XdataText;
    case DL_SPOTLIGHT:
        return Layout::DlSpotlight;
    case DL_LOCAL_SHADOW2:
        return Layout::DlLocalShadow2;
    case N_CAMERA:
        return Layout::NCamera;
    case CAM_RANGES:
        return Layout::CamRanges;
    case MAT_ACUBIC:
        return Layout::MatAcubic;
    // The own data of these tags is kept whole as a size and a block of bytes, without looking
    // inside.
    case PROC_DATA:
    case MAT_SXP_TEXT_DATA:
    case MAT_SXP_TEXT2_DATA:
    case MAT_SXP_OPAC_DATA:
    case MAT_SXP_BUMP_DATA:
    case MAT_SXP_SPEC_DATA:
    case MAT_SXP_SHIN_DATA:
    case MAT_SXP_SELFI_DATA:
    case MAT_SXP_TEXT_MASKDATA:
    case MAT_SXP_TEXT2_MASKDATA:
    case MAT_SXP_OPAC_MASKDATA:
    case MAT_SXP_BUMP_MASKDATA:
    case MAT_SXP_SPEC_MASKDATA:
    case MAT_SXP_SHIN_MASKDATA:
    case MAT_SXP_SELFI_MASKDATA:
    case MAT_SXP_REFL_MASKDATA:
        return Layout::Opaque;
    // Shares OpaqueData3ds with the opaque tags but has its own layout, because SaveChunkData3ds
    // must leave it out while it writes the others.
    case XDATA_ENTRY:
        return Layout::XdataEntry;
    // Gets a text record when allocated, yet is neither loaded nor saved, as the loader and the
    // saver both return early for it.
    case PARENT_NAME:
        return Layout::ParentName;
    // Containers are listed one by one because a tag missing from this switch falls to the default
    // and would be treated as Raw, which takes everything after the header, sub-chunks included,
    // as plain bytes.
    case M3DMAGIC:
    case CMAGIC:
    case MLIBMAGIC:
    case MDATA:
    case SOLID_BGND:
    case AMBIENT_LIGHT:
    case DEFAULT_VIEW:
    case N_TRI_OBJECT:
    case XDATA_SECTION:
    case XDATA_GROUP:
    case MAT_ENTRY:
    case MAT_AMBIENT:
    case MAT_DIFFUSE:
    case MAT_SPECULAR:
    case MAT_SHININESS:
    case MAT_SHIN2PCT:
    case MAT_SHIN3PCT:
    case MAT_TRANSPARENCY:
    case MAT_XPFALL:
    case MAT_REFBLUR:
    case MAT_SELF_ILPCT:
    case MAT_TEXMAP:
    case MAT_TEX2MAP:
    case MAT_SPECMAP:
    case MAT_OPACMAP:
    case MAT_REFLMAP:
    case MAT_BUMPMAP:
    case MAT_SHINMAP:
    case MAT_SELFIMAP:
    case MAT_TEXMASK:
    case MAT_TEX2MASK:
    case MAT_OPACMASK:
    case MAT_BUMPMASK:
    case MAT_SHINMASK:
    case MAT_SPECMASK:
    case MAT_SELFIMASK:
    case MAT_REFLMASK:
    case KFDATA:
    case AMBIENT_NODE_TAG:
    case OBJECT_NODE_TAG:
    case CAMERA_NODE_TAG:
    case TARGET_NODE_TAG:
    case LIGHT_NODE_TAG:
    case L_TARGET_NODE_TAG:
    case SPOTLIGHT_NODE_TAG:
        return Layout::None;
    default:
        // Keyframer tags are recognised by a test instead of by cases. What is left becomes Raw,
        // so a tag unknown here still keeps its bytes from load to save.
        return IsKeyframerDataTag3ds(tag) ? Layout::Keyframer : Layout::Raw;
    }
}

// Makes an empty record of the type the layout calls for. FetchFixed and StoreFixed cast to these
// same types without a check, so a pairing changed here has to change in both of them. The tag
// matters only for keyframer layouts, where it selects the record.
std::unique_ptr<ChunkDataRecord3ds> NewRecord(Layout layout, uint32_t tag)
{
    switch (layout) {
    case Layout::None:
    // Raw has no record here because its size comes from the node's length, which this function
    // does not receive; AllocChunkData3ds and FetchRecord build it themselves.
    case Layout::Raw:
        return nullptr;
    case Layout::ColorF: return std::make_unique<ColorF3ds>();
    case Layout::Color24: return std::make_unique<Color24Data3ds>();
    case Layout::Long: return std::make_unique<LongValue3ds>();
    case Layout::Float: return std::make_unique<FloatValue3ds>();
    case Layout::Short: return std::make_unique<ShortValue3ds>();
    case Layout::UShort: return std::make_unique<UShortValue3ds>();
    case Layout::UByte: return std::make_unique<UByteValue3ds>();
    case Layout::Point: return std::make_unique<PointValue3ds>();
    case Layout::Fog: return std::make_unique<FogData3ds>();
    case Layout::LayerFog: return std::make_unique<LayerFogData3ds>();
    case Layout::View: return std::make_unique<ViewData3ds>();
    case Layout::ViewUser: return std::make_unique<ViewUserData3ds>();
    case Layout::ViewportLayout: return std::make_unique<ViewportLayoutData3ds>();
    case Layout::ViewportData: return std::make_unique<ViewportData3ds>();
    case Layout::ViewportSize: return std::make_unique<ViewportSizeData3ds>();
    case Layout::PointArray: return std::make_unique<PointArrayData3ds>();
    case Layout::PointFlagArray: return std::make_unique<PointFlagArrayData3ds>();
    case Layout::FaceArray: return std::make_unique<FaceArrayData3ds>();
    case Layout::MshMatGroup: return std::make_unique<MshMatGroupData3ds>();
    case Layout::SmoothGroup: return std::make_unique<SmoothGroupData3ds>();
    case Layout::TexVerts: return std::make_unique<TexVertsData3ds>();
    case Layout::MeshMatrix: return std::make_unique<MeshMatrixData3ds>();
    case Layout::MeshTextureInfo: return std::make_unique<MeshTextureInfoData3ds>();
    case Layout::MshBoxmap: return std::make_unique<MshBoxmapData3ds>();
    case Layout::Text:
    case Layout::XdataText:
    case Layout::ParentName:
        return std::make_unique<TextData3ds>();
    case Layout::DlSpotlight: return std::make_unique<DlSpotlightData3ds>();
    case Layout::DlLocalShadow2: return std::make_unique<DlLocalShadow2Data3ds>();
    case Layout::NCamera: return std::make_unique<NCameraData3ds>();
    case Layout::CamRanges: return std::make_unique<CamRangesData3ds>();
    case Layout::MatAcubic: return std::make_unique<MatAcubicData3ds>();
    case Layout::Opaque:
    case Layout::XdataEntry:
        return std::make_unique<OpaqueData3ds>();
    case Layout::Keyframer: return NewKeyframerData3ds(tag);
    }
    // Reached only for a value outside the enumeration, since each layout has a case above. With
    // no default in the switch, a compiler that checks enum switches can report a newly added
    // layout that was forgotten.
    return nullptr;
}

// Bytes of a fixed layout's own data in the file; 0 for layouts that are not fixed.
uint32_t FixedSize(Layout layout)
{
    // Each size is the sum of the fields that FetchFixed reads and must change with it.
    // MeshTextureInfo, for example, is a 2-byte type, two tilings (8), a position (12), a scaling
    // (4), twelve matrix floats (48) and three icon sizes (12), which makes 86.
    switch (layout) {
    case Layout::ColorF: return 12;
    case Layout::Color24: return 3;
    case Layout::Long: return 4;
    case Layout::Float: return 4;
    case Layout::Short: return 2;
    case Layout::UShort: return 2;
    case Layout::UByte: return 1;
    case Layout::Point: return 12;
    case Layout::Fog: return 16;
    case Layout::LayerFog: return 16;
    case Layout::View: return 16;
    case Layout::ViewUser: return 28;
    case Layout::ViewportLayout: return 14;
    case Layout::ViewportData: return 102;
    case Layout::ViewportSize: return 8;
    case Layout::MeshMatrix: return 48;
    case Layout::MeshTextureInfo: return 86;
    case Layout::DlSpotlight: return 20;
    case Layout::DlLocalShadow2: return 10;
    case Layout::NCamera: return 32;
    case Layout::CamRanges: return 8;
    case Layout::MatAcubic: return 12;
    // Zero doubles as the sign that FetchRecord has no fixed reader for the layout, so a fixed
    // layout left out of this table would load as null.
    default: return 0;
    }
}

// Stops at the first element for which the toolkit reports a stop and leaves the rest of the array
// as it was, so the caller decides what unread values hold, either by zeroing a local array first
// or by passing the record's own array.
void FetchFloats(Toolkit3ds& tk, float* values, size_t count)
{
    for (size_t i = 0; i < count && !Stopped3ds(tk); ++i) values[i] = FetchFloat3ds(tk);
}

// May write fewer than count floats when the toolkit stops, without telling the caller; the
// callers test Stopped3ds again before their next field.
void StoreFloats(Toolkit3ds& tk, const float* values, size_t count)
{
    for (size_t i = 0; i < count && !Stopped3ds(tk); ++i) StoreFloat3ds(tk, values[i]);
}

// Counted entries to save: never more than the array holds.
template <class T>
uint16_t SavedCount(uint16_t count, const std::vector<T>& list)
{
    // The result always fits 16 bits because one side of the minimum is already a 16-bit count. A
    // count of 10 over a list of 4 gives 4, and a count of 2 over a list of 5 gives 2, so entries
    // beyond the count are not saved.
    return static_cast<uint16_t>(std::min<size_t>(count, list.size()));
}

// Reads one record of a fixed layout (its own data is known to be large enough).
void FetchFixed(Toolkit3ds& tk, Layout layout, ChunkDataRecord3ds& record)
{
    // Does no size check of its own: FetchRecord has taken FixedSize bytes from the chunk before
    // calling. The order of the reads is the order in the file. Once the toolkit stops, the fields
    // not yet read keep the values the new record started with.
    switch (layout) {
    case Layout::ColorF: {
        auto& r = static_cast<ColorF3ds&>(record);
        r.red = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.green = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.blue = FetchFloat3ds(tk);
        break;
    }
    case Layout::Color24: {
        auto& r = static_cast<Color24Data3ds&>(record);
        r.red = FetchUByte3ds(tk);
        if (!Stopped3ds(tk)) r.green = FetchUByte3ds(tk);
        if (!Stopped3ds(tk)) r.blue = FetchUByte3ds(tk);
        break;
    }
    case Layout::Long: static_cast<LongValue3ds&>(record).value = FetchLong3ds(tk); break;
    case Layout::Float: static_cast<FloatValue3ds&>(record).value = FetchFloat3ds(tk); break;
    case Layout::Short: static_cast<ShortValue3ds&>(record).value = FetchShort3ds(tk); break;
    case Layout::UShort: static_cast<UShortValue3ds&>(record).value = FetchUShort3ds(tk); break;
    case Layout::UByte: static_cast<UByteValue3ds&>(record).value = FetchUByte3ds(tk); break;
    case Layout::Point: FetchVertex3ds(tk, static_cast<PointValue3ds&>(record).value); break;
    case Layout::Fog: {
        auto& r = static_cast<FogData3ds&>(record);
        // The zeroed local array means that all four fields are assigned even after a stop, with 0
        // for the floats that were not read.
        float v[4] = {};
        FetchFloats(tk, v, 4);
        r.nearPlane = v[0];
        r.nearDensity = v[1];
        r.farPlane = v[2];
        r.farDensity = v[3];
        break;
    }
    case Layout::LayerFog: {
        auto& r = static_cast<LayerFogData3ds&>(record);
        float v[3] = {};
        FetchFloats(tk, v, 3);
        r.zMin = v[0];
        r.zMax = v[1];
        r.density = v[2];
        // The type is an unsigned 32-bit integer, not a fourth float, so it cannot be read
        // together with the three before it, though both make up the 16 bytes of the layout.
        if (!Stopped3ds(tk)) r.type = FetchULong3ds(tk);
        break;
    }
    case Layout::View: {
        // The file holds the width before the target.
        auto& r = static_cast<ViewData3ds&>(record);
        r.width = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) FetchVertex3ds(tk, r.target);
        break;
    }
    case Layout::ViewUser: {
        auto& r = static_cast<ViewUserData3ds&>(record);
        float v[4] = {};
        FetchFloats(tk, v, 4);
        r.width = v[0];
        r.horizontalAngle = v[1];
        r.verticalAngle = v[2];
        r.bankAngle = v[3];
        if (!Stopped3ds(tk)) FetchVertex3ds(tk, r.target);
        break;
    }
    case Layout::ViewportLayout: {
        auto& r = static_cast<ViewportLayoutData3ds&>(record);
        // The pointer table sets the file order of the seven shorts, 14 bytes in total. StoreFixed
        // lists the same fields by value and must keep the same order.
        int16_t* fields[] = {&r.form, &r.top, &r.ready, &r.wstate, &r.swapWs, &r.swapPort, &r.swapCur};
        for (int16_t* field : fields) {
            if (Stopped3ds(tk)) break;
            *field = FetchShort3ds(tk);
        }
        break;
    }
    case Layout::ViewportData: {
        auto& r = static_cast<ViewportData3ds&>(record);
        // Seven shorts (14 bytes), the zoom (4), the centre (12), two angles (8) and the 64-byte
        // name add up to the 102 bytes of this layout.
        int16_t* fields[] = {&r.flags, &r.axisLockout, &r.winX, &r.winY, &r.winWidth, &r.winHeight, &r.winView};
        for (int16_t* field : fields) {
            if (Stopped3ds(tk)) break;
            *field = FetchShort3ds(tk);
        }
        if (!Stopped3ds(tk)) r.zoom = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) FetchVertex3ds(tk, r.worldCenter);
        if (!Stopped3ds(tk)) r.horizontalAngle = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.verticalAngle = FetchFloat3ds(tk);
        // The name is a padded field and not a text that ends the chunk early, so it takes the
        // same room whatever its length. That is why this layout can be fixed in size and needs no
        // FetchText.
        if (!Stopped3ds(tk)) FetchPaddedTextCopy3ds(tk, r.camName, kMaxName3ds);
        break;
    }
    case Layout::ViewportSize: {
        auto& r = static_cast<ViewportSizeData3ds&>(record);
        uint16_t* fields[] = {&r.x, &r.y, &r.width, &r.height};
        for (uint16_t* field : fields) {
            if (Stopped3ds(tk)) break;
            *field = FetchUShort3ds(tk);
        }
        break;
    }
    case Layout::MeshMatrix:
        // Reads straight into the record, so a stopped read leaves the remaining matrix elements
        // at their initial values.
        FetchFloats(tk, static_cast<MeshMatrixData3ds&>(record).xMatrix.data(), 12);
        break;
    case Layout::MeshTextureInfo: {
        auto& r = static_cast<MeshTextureInfoData3ds&>(record);
        r.mapType = FetchUShort3ds(tk);
        if (!Stopped3ds(tk)) r.xTiling = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.yTiling = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) FetchVertex3ds(tk, r.iconPos);
        if (!Stopped3ds(tk)) r.iconScaling = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) FetchFloats(tk, r.xMatrix.data(), 12);
        if (!Stopped3ds(tk)) r.iconWidth = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.iconHeight = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.cylIconHeight = FetchFloat3ds(tk);
        break;
    }
    case Layout::DlSpotlight: {
        auto& r = static_cast<DlSpotlightData3ds&>(record);
        FetchVertex3ds(tk, r.spotlightTarg);
        if (!Stopped3ds(tk)) r.hotspotAngle = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.falloffAngle = FetchFloat3ds(tk);
        break;
    }
    case Layout::DlLocalShadow2: {
        auto& r = static_cast<DlLocalShadow2Data3ds&>(record);
        r.localShadowLowBias = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.localShadowFilter = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.localShadowMapSize = FetchShort3ds(tk);
        break;
    }
    case Layout::NCamera: {
        auto& r = static_cast<NCameraData3ds&>(record);
        FetchVertex3ds(tk, r.camera);
        if (!Stopped3ds(tk)) FetchVertex3ds(tk, r.target);
        if (!Stopped3ds(tk)) r.cameraRoll = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.cameraFocalLength = FetchFloat3ds(tk);
        break;
    }
    case Layout::CamRanges: {
        auto& r = static_cast<CamRangesData3ds&>(record);
        r.nearPlane = FetchFloat3ds(tk);
        if (!Stopped3ds(tk)) r.farPlane = FetchFloat3ds(tk);
        break;
    }
    case Layout::MatAcubic: {
        auto& r = static_cast<MatAcubicData3ds&>(record);
        // Two single bytes, a short and two 32-bit values give 1 + 1 + 2 + 4 + 4 = 12 bytes;
        // reading either byte as a short would shift all that follows.
        r.shadeLevel = FetchByte3ds(tk);
        if (!Stopped3ds(tk)) r.antiAlias = FetchByte3ds(tk);
        if (!Stopped3ds(tk)) r.flags = FetchShort3ds(tk);
        if (!Stopped3ds(tk)) r.mapSize = FetchULong3ds(tk);
        if (!Stopped3ds(tk)) r.frameInterval = FetchULong3ds(tk);
        break;
    }
    default:
        break;
    }
}

// Reads a counted array: the u16 count, then count entries, after checking that the chunk's own bytes hold them.
template <class T, class Fetch>
bool FetchCounted(OwnDataReader3ds& own, uint16_t& count, std::vector<T>& list, uint32_t entrySize, Fetch fetch)
{
    Toolkit3ds& tk = own.tk;
    // Take only does the accounting and moves nothing in the file. It comes before each read, so
    // that a count or an array can never be read from the bytes of the next chunk.
    if (!own.Take(2)) return false;
    const uint16_t n = FetchUShort3ds(tk);
    // A stop is not a misfit: true is returned so that the caller keeps the record, with its count
    // and list still untouched, and the toolkit carries the error.
    if (Stopped3ds(tk)) return true;
    // The entries are paid for before the list is sized. With 12-byte entries a count of 100 needs
    // 1200 bytes; if only 600 are left, an invalid chunk is reported and nothing is allocated.
    // Bytes left over after the last entry are ignored.
    if (!own.Take(uint64_t(n) * entrySize)) return false;
    count = n;
    // The list gets its full length at once, so count and list size agree even if the loop below
    // stops early; entries not read stay value-initialized.
    list.assign(n, T{});
    for (uint16_t i = 0; i < n && !Stopped3ds(tk); ++i) fetch(tk, list[i]);
    return true;
}

// Reads the record of a node whose layout is known; null when its own data does not fit the layout.
std::unique_ptr<ChunkDataRecord3ds> FetchRecord(Toolkit3ds& tk, const ChunkNode3ds& node, Layout layout)
{
    // The caller must have checked that the length is at least the header size, because the
    // unsigned subtraction would otherwise wrap to a huge number of remaining bytes.
    OwnDataReader3ds own{tk, node.length - kChunkHeaderSize3ds};
    std::unique_ptr<ChunkDataRecord3ds> record;
    bool fits = true;
    switch (layout) {
    case Layout::PointArray: {
        auto r = std::make_unique<PointArrayData3ds>();
        fits = FetchCounted(own, r->vertices, r->pointList, 12, [](Toolkit3ds& t, Vertex3ds& v) {
            FetchVertex3ds(t, v);
        });
        record = std::move(r);
        break;
    }
    case Layout::PointFlagArray: {
        auto r = std::make_unique<PointFlagArrayData3ds>();
        fits = FetchCounted(own, r->flags, r->flagList, 2, [](Toolkit3ds& t, int16_t& v) { v = FetchShort3ds(t); });
        record = std::move(r);
        break;
    }
    case Layout::FaceArray: {
        auto r = std::make_unique<FaceArrayData3ds>();
        fits = FetchCounted(own, r->faces, r->faceList, 8, [](Toolkit3ds& t, Face3ds& f) { FetchFace3ds(t, f); });
        record = std::move(r);
        break;
    }
    case Layout::TexVerts: {
        auto r = std::make_unique<TexVertsData3ds>();
        fits = FetchCounted(own, r->numCoords, r->textVertList, 8, [](Toolkit3ds& t, TexCoord3ds& c) {
            FetchTexCoord3ds(t, c);
        });
        record = std::move(r);
        break;
    }
    case Layout::MshMatGroup: {
        auto r = std::make_unique<MshMatGroupData3ds>();
        // The name is of variable length and comes first, so the count is found only after it.
        // FetchText takes the name and its terminator off the remaining bytes: a 4-letter name
        // with 3 faces uses 5 + 2 + 6 = 13 bytes.
        fits = own.FetchText(r->matName, kMaxName3ds);
        if (fits && !Stopped3ds(tk)) {
            fits = FetchCounted(own, r->faces, r->faceList, 2, [](Toolkit3ds& t, uint16_t& v) {
                v = FetchUShort3ds(t);
            });
        }
        record = std::move(r);
        break;
    }
    case Layout::SmoothGroup: {
        // No count in the file: one mask per 4 bytes of own data. A mesh has at most 65,535 faces, so the count
        // is capped there rather than wrapped.
        auto r = std::make_unique<SmoothGroupData3ds>();
        // The number of masks is derived from the bytes left, so no Take is needed. 42 bytes give
        // 10 masks and the last 2 bytes stay unread.
        const uint32_t n = std::min<uint32_t>(own.remaining / 4, 0xFFFF);
        r->groups = static_cast<uint16_t>(n);
        r->groupList.assign(n, 0);
        for (uint32_t i = 0; i < n && !Stopped3ds(tk); ++i) r->groupList[i] = FetchULong3ds(tk);
        record = std::move(r);
        break;
    }
    case Layout::MshBoxmap: {
        auto r = std::make_unique<MshBoxmapData3ds>();
        // The names follow one another, each with its own terminator and without a count. The
        // first one that does not fit ends the loop, and the whole record is then dropped below.
        for (std::string& name : r->matNames) {
            if (!fits || Stopped3ds(tk)) break;
            fits = own.FetchText(name, kMaxName3ds);
        }
        record = std::move(r);
        break;
    }
    case Layout::Text:
    case Layout::XdataText: {
        auto r = std::make_unique<TextData3ds>();
        if (layout == Layout::XdataText && own.remaining == 0) {
            // An empty extension string chunk: no bytes, an empty text.
        } else {
            // An extension text is bounded by its chunk alone, while the other texts are also held
            // to 63 characters. A plain text chunk with no bytes is an error here, unlike the
            // empty extension string above.
            fits = own.FetchText(r->text, layout == Layout::Text ? kMaxName3ds : own.remaining);
        }
        record = std::move(r);
        break;
    }
    case Layout::Opaque:
    case Layout::XdataEntry: {
        auto r = std::make_unique<OpaqueData3ds>();
        // Takes the whole own data without calling Take. That is enough because LoadChunkData3ds
        // has already checked that the chunk lies inside the file, which also limits this
        // allocation by the file size.
        r->size = own.remaining;
        r->data.assign(r->size, 0);
        if (r->size > 0) FetchBytes3ds(tk, r->size, r->data.data());
        record = std::move(r);
        break;
    }
    case Layout::Raw: {
        // A chunk with an unknown tag and nothing after its header gets no record; null is not an
        // error in this case.
        if (own.remaining == 0) return nullptr;
        auto r = std::make_unique<RawData3ds>();
        r->bytes.assign(own.remaining, 0);
        FetchBytes3ds(tk, own.remaining, r->bytes.data());
        record = std::move(r);
        break;
    }
    case Layout::Keyframer:
        // Passes on the same byte counter, so the keyframer reader works within the limits of this
        // chunk.
        return FetchKeyframerData3ds(tk, node, own);
    default: {
        const uint32_t size = FixedSize(layout);
        // Layouts without own data to decode end here, with null and without an error.
        if (size == 0) return nullptr;
        if (!own.Take(size)) return nullptr;
        record = NewRecord(layout, node.tag);
        FetchFixed(tk, layout, *record);
        break;
    }
    }
    // A record that does not fit is discarded whole, and its error is already with the toolkit. A
    // read that merely stopped keeps fits true and returns the record partly filled, so a caller
    // has to look at the error state and not only at the pointer.
    if (!fits) return nullptr;
    return record;
}

// The mirror of FetchFixed: same fields, same order, same widths. The bytes written must add up to
// FixedSize, or a saved chunk could not be read back. The record is cast without a check and has
// to be of the type NewRecord makes for this layout.
void StoreFixed(Toolkit3ds& tk, Layout layout, const ChunkDataRecord3ds& record)
{
    switch (layout) {
    case Layout::ColorF: {
        const auto& r = static_cast<const ColorF3ds&>(record);
        const float v[3] = {r.red, r.green, r.blue};
        StoreFloats(tk, v, 3);
        break;
    }
    case Layout::Color24: {
        const auto& r = static_cast<const Color24Data3ds&>(record);
        StoreUByte3ds(tk, r.red);
        if (!Stopped3ds(tk)) StoreUByte3ds(tk, r.green);
        if (!Stopped3ds(tk)) StoreUByte3ds(tk, r.blue);
        break;
    }
    case Layout::Long: StoreLong3ds(tk, static_cast<const LongValue3ds&>(record).value); break;
    case Layout::Float: StoreFloat3ds(tk, static_cast<const FloatValue3ds&>(record).value); break;
    case Layout::Short: StoreShort3ds(tk, static_cast<const ShortValue3ds&>(record).value); break;
    case Layout::UShort: StoreUShort3ds(tk, static_cast<const UShortValue3ds&>(record).value); break;
    case Layout::UByte: StoreUByte3ds(tk, static_cast<const UByteValue3ds&>(record).value); break;
    case Layout::Point: StoreVertex3ds(tk, static_cast<const PointValue3ds&>(record).value); break;
    case Layout::Fog: {
        const auto& r = static_cast<const FogData3ds&>(record);
        const float v[4] = {r.nearPlane, r.nearDensity, r.farPlane, r.farDensity};
        StoreFloats(tk, v, 4);
        break;
    }
    case Layout::LayerFog: {
        const auto& r = static_cast<const LayerFogData3ds&>(record);
        const float v[3] = {r.zMin, r.zMax, r.density};
        StoreFloats(tk, v, 3);
        if (!Stopped3ds(tk)) StoreULong3ds(tk, r.type);
        break;
    }
    case Layout::View: {
        const auto& r = static_cast<const ViewData3ds&>(record);
        // The width goes before the target, as the reader expects.
        StoreFloat3ds(tk, r.width);
        if (!Stopped3ds(tk)) StoreVertex3ds(tk, r.target);
        break;
    }
    case Layout::ViewUser: {
        const auto& r = static_cast<const ViewUserData3ds&>(record);
        const float v[4] = {r.width, r.horizontalAngle, r.verticalAngle, r.bankAngle};
        StoreFloats(tk, v, 4);
        if (!Stopped3ds(tk)) StoreVertex3ds(tk, r.target);
        break;
    }
    case Layout::ViewportLayout: {
        const auto& r = static_cast<const ViewportLayoutData3ds&>(record);
        const int16_t fields[] = {r.form, r.top, r.ready, r.wstate, r.swapWs, r.swapPort, r.swapCur};
        for (int16_t field : fields) {
            if (Stopped3ds(tk)) break;
            StoreShort3ds(tk, field);
        }
        break;
    }
    case Layout::ViewportData: {
        const auto& r = static_cast<const ViewportData3ds&>(record);
        const int16_t fields[] = {r.flags, r.axisLockout, r.winX, r.winY, r.winWidth, r.winHeight, r.winView};
        for (int16_t field : fields) {
            if (Stopped3ds(tk)) break;
            StoreShort3ds(tk, field);
        }
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.zoom);
        if (!Stopped3ds(tk)) StoreVertex3ds(tk, r.worldCenter);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.horizontalAngle);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.verticalAngle);
        // The name field is 64 bytes whatever the name: a longer name is cut so the layout stays 102 bytes.
        if (!Stopped3ds(tk)) StorePaddedText3ds(tk, r.camName.substr(0, kMaxName3ds).c_str(), kMaxName3ds + 1);
        break;
    }
    case Layout::ViewportSize: {
        const auto& r = static_cast<const ViewportSizeData3ds&>(record);
        const uint16_t fields[] = {r.x, r.y, r.width, r.height};
        for (uint16_t field : fields) {
            if (Stopped3ds(tk)) break;
            StoreUShort3ds(tk, field);
        }
        break;
    }
    case Layout::MeshMatrix:
        StoreFloats(tk, static_cast<const MeshMatrixData3ds&>(record).xMatrix.data(), 12);
        break;
    case Layout::MeshTextureInfo: {
        const auto& r = static_cast<const MeshTextureInfoData3ds&>(record);
        StoreUShort3ds(tk, r.mapType);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.xTiling);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.yTiling);
        if (!Stopped3ds(tk)) StoreVertex3ds(tk, r.iconPos);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.iconScaling);
        if (!Stopped3ds(tk)) StoreFloats(tk, r.xMatrix.data(), 12);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.iconWidth);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.iconHeight);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.cylIconHeight);
        break;
    }
    case Layout::DlSpotlight: {
        const auto& r = static_cast<const DlSpotlightData3ds&>(record);
        StoreVertex3ds(tk, r.spotlightTarg);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.hotspotAngle);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.falloffAngle);
        break;
    }
    case Layout::DlLocalShadow2: {
        const auto& r = static_cast<const DlLocalShadow2Data3ds&>(record);
        StoreFloat3ds(tk, r.localShadowLowBias);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.localShadowFilter);
        if (!Stopped3ds(tk)) StoreShort3ds(tk, r.localShadowMapSize);
        break;
    }
    case Layout::NCamera: {
        const auto& r = static_cast<const NCameraData3ds&>(record);
        StoreVertex3ds(tk, r.camera);
        if (!Stopped3ds(tk)) StoreVertex3ds(tk, r.target);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.cameraRoll);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.cameraFocalLength);
        break;
    }
    case Layout::CamRanges: {
        const auto& r = static_cast<const CamRangesData3ds&>(record);
        StoreFloat3ds(tk, r.nearPlane);
        if (!Stopped3ds(tk)) StoreFloat3ds(tk, r.farPlane);
        break;
    }
    case Layout::MatAcubic: {
        const auto& r = static_cast<const MatAcubicData3ds&>(record);
        StoreByte3ds(tk, r.shadeLevel);
        if (!Stopped3ds(tk)) StoreByte3ds(tk, r.antiAlias);
        if (!Stopped3ds(tk)) StoreShort3ds(tk, r.flags);
        if (!Stopped3ds(tk)) StoreULong3ds(tk, r.mapSize);
        if (!Stopped3ds(tk)) StoreULong3ds(tk, r.frameInterval);
        break;
    }
    default:
        break;
    }
}

template <class T, class Store>
void StoreCounted(Toolkit3ds& tk, uint16_t count, const std::vector<T>& list, Store store)
{
    // The clamped count is both written and used for the loop, so the number in the file matches
    // the entries that follow. With a count of 5 and a list of 3, the file gets 3 and three
    // entries.
    const uint16_t n = SavedCount(count, list);
    StoreUShort3ds(tk, n);
    for (uint16_t i = 0; i < n && !Stopped3ds(tk); ++i) store(tk, list[i]);
}

}  // namespace

// The parameter is 64 bits wide so that callers can pass a product or a size plus one without it
// wrapping. On failure remaining is left alone, and on success it cannot drop below zero, as bytes
// is at most remaining.
bool OwnDataReader3ds::Take(uint64_t bytes)
{
    if (bytes > remaining) {
        // A reason noted earlier is kept, so the message still tells about the first thing that
        // went wrong.
        if (tk.mErrorWhy.empty())
            tk.mErrorWhy = "its data needs " + FbxErrorState::Grouped(bytes) + " bytes more where "
                           + FbxErrorState::Grouped(remaining) + " are left";
        PushError3ds(tk, ERR_INVALID_CHUNK);
        return false;
    }
    remaining -= static_cast<uint32_t>(bytes);
    return true;
}

bool OwnDataReader3ds::FetchText(std::string& out, uint32_t maxCharacters)
{
    out.clear();
    // Has to come before the bound is worked out: remaining - 1 on an unsigned zero would wrap and
    // lift the limit.
    if (remaining == 0) {
        if (tk.mErrorWhy.empty()) tk.mErrorWhy = "its data ends where a text is expected";
        PushError3ds(tk, ERR_INVALID_CHUNK);
        return false;
    }
    // The text and its terminator must lie inside the chunk: a text that does not end before the chunk does is
    // an invalid chunk, one longer than its field allows a read error.
    const uint32_t bound = std::min(maxCharacters, remaining - 1);
    // Remembers whether an error was pending before the read, since only a new one means that this
    // text failed. The bound passed on leaves room for the terminator: with 10 bytes left and a
    // limit of 63 it is 9.
    const bool pending = tk.mErrorPending != 0;
    FetchTextCopy3ds(tk, out, bound);
    if (!pending && tk.mErrorPending != 0) {
        // A bound below the caller's limit means the chunk was the tighter of the two, so the text
        // ran to the end of the chunk and the chunk is invalid. Otherwise the text was too long
        // for its field, and the read error stands alone.
        if (bound < maxCharacters) PushError3ds(tk, ERR_INVALID_CHUNK);
        return false;
    }
    // Accounts for the text after it was read, because its length is not known before; the extra
    // byte is the terminator.
    return Take(uint64_t(out.size()) + 1);
}

// Gives a node a fresh record to fill in, without touching a file. For most layouts a record
// already there is replaced, so pointers to the old one become invalid. The node owns the result.
// Null is also the normal answer for containers.
ChunkDataRecord3ds* AllocChunkData3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (node == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return nullptr;
    }
    const Layout layout = LayoutOf(node->tag);
    if (layout == Layout::None) {
        node->data.reset();
        return nullptr;
    }
    if (layout == Layout::Raw) {
        // The tag and length must be set before the call, as the length decides how many zero
        // bytes the raw record gets. Without own bytes, whatever record the node already holds is
        // kept and returned.
        if (node->length <= kChunkHeaderSize3ds) return node->data.get();
        auto raw = std::make_unique<RawData3ds>();
        raw->bytes.assign(node->length - kChunkHeaderSize3ds, 0);
        node->data = std::move(raw);
        return node->data.get();
    }
    node->data = NewRecord(layout, node->tag);
    return node->data.get();
}

// Decodes a node's own data on first use and keeps it in the node. Null can mean an error or
// simply nothing to decode: a container, a name that lives in memory, a node not read from a file,
// or an empty raw chunk.
ChunkDataRecord3ds* LoadChunkData3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (node == nullptr) {
        // Reported directly to the status object, if there is one, instead of through PushError3ds
        // as the later failures are.
        if (tk.mStatus != nullptr) tk.mStatus->SetError(3, "%s", ErrorText3ds(ERR_INVALID_CHUNK));
        return nullptr;
    }
    // A record already present wins, so repeated calls cost no file access and changes made to the
    // record are not overwritten from the file.
    if (node->data) return node->data.get();
    const Layout layout = LayoutOf(node->tag);
    if (layout == Layout::None || layout == Layout::ParentName) return nullptr;
    // Only a chunk read from a file has data to decode, and only while that file is open.
    if (node->readFile == kNoFile3ds) return nullptr;
    if (!IsFileIndexValid3ds(tk, node->readFile)) {
        PushError3ds(tk, ERR_READING_FILE);
        return nullptr;
    }
    // Notes which chunk is being worked on before the first check, so that it is known when one of
    // the checks below reports an error.
    NoteChunk3ds(tk, node->tag, node->position, node->length);
    // Guards the subtraction in FetchRecord. A length equal to the header size passes and means a
    // chunk with no own data.
    if (node->length < kChunkHeaderSize3ds) {
        tk.mErrorWhy = "its length is shorter than its header";
        PushError3ds(tk, ERR_INVALID_CHUNK);
        return nullptr;
    }
    // Selecting the file comes before asking for its size, since that call names no file. The end
    // of the chunk is then added up in 64 bits, so a large position plus a large length cannot
    // wrap to a small number and pass. A negative file size counts as 0 and refuses the chunk.
    SelectFile3ds(tk, node->readFile);
    // The whole chunk must lie in the file before anything is allocated for it.
    if (uint64_t(node->position) + node->length > uint64_t(std::max<int64_t>(Ftk3dsFileSize(tk), 0))) {
        tk.mErrorWhy =
                "it runs past the end of the file (" + FbxErrorState::Grouped(uint64_t(Ftk3dsFileSize(tk))) + " bytes)";
        PushError3ds(tk, ERR_INVALID_CHUNK);
        return nullptr;
    }
    // The position is that of the header, so the own data begins one header size later. The
    // readers go on from here in sequence and do no seeking in this code.
    SeekFile3ds(tk, int64_t(node->position) + kChunkHeaderSize3ds);
    if (Stopped3ds(tk)) return nullptr;
    node->data = FetchRecord(tk, *node, layout);
    // The note is cleared only after an undisturbed read; after a stop it stays, so the chunk can
    // still be named.
    if (!Stopped3ds(tk)) NoteChunk3ds(tk, 0, -1, 0);
    return node->data.get();
}

// Writes only the own data, at the current place in the file; header and sub-chunks are not
// handled here. A node without a loaded record writes nothing and is not loaded first, so data
// that is still only in the source file has to be loaded before.
void SaveChunkData3ds(Toolkit3ds& tk, ChunkNode3ds* node)
{
    if (node == nullptr || !node->data) return;
    const Layout layout = LayoutOf(node->tag);
    // An extension entry is skipped although it has a record, because its sub-chunks are written
    // by the tree writer and its bytes would otherwise appear twice.
    if (layout == Layout::None || layout == Layout::ParentName || layout == Layout::XdataEntry ||
        node->tag == NULL_CHUNK) {
        return;
    }
    // With no valid write file in the node, the file that is selected at the moment is used.
    if (IsFileIndexValid3ds(tk, node->writeFile)) SelectFile3ds(tk, node->writeFile);
    const ChunkDataRecord3ds& record = *node->data;
    switch (layout) {
    case Layout::PointArray: {
        const auto& r = static_cast<const PointArrayData3ds&>(record);
        StoreCounted(tk, r.vertices, r.pointList, [](Toolkit3ds& t, const Vertex3ds& v) { StoreVertex3ds(t, v); });
        break;
    }
    case Layout::PointFlagArray: {
        const auto& r = static_cast<const PointFlagArrayData3ds&>(record);
        StoreCounted(tk, r.flags, r.flagList, [](Toolkit3ds& t, int16_t v) { StoreShort3ds(t, v); });
        break;
    }
    case Layout::FaceArray: {
        const auto& r = static_cast<const FaceArrayData3ds&>(record);
        StoreCounted(tk, r.faces, r.faceList, [](Toolkit3ds& t, const Face3ds& f) { StoreFace3ds(t, f); });
        break;
    }
    case Layout::TexVerts: {
        const auto& r = static_cast<const TexVertsData3ds&>(record);
        StoreCounted(tk, r.numCoords, r.textVertList, [](Toolkit3ds& t, const TexCoord3ds& c) {
            StoreTexCoord3ds(t, c);
        });
        break;
    }
    case Layout::MshMatGroup: {
        const auto& r = static_cast<const MshMatGroupData3ds&>(record);
        StoreText3ds(tk, r.matName);
        if (!Stopped3ds(tk)) {
            StoreCounted(tk, r.faces, r.faceList, [](Toolkit3ds& t, uint16_t v) { StoreUShort3ds(t, v); });
        }
        break;
    }
    case Layout::SmoothGroup: {
        const auto& r = static_cast<const SmoothGroupData3ds&>(record);
        const uint16_t n = SavedCount(r.groups, r.groupList);
        // No count is written, as the reader works out the number of masks from the chunk's
        // length. 10 masks make 40 bytes.
        for (uint16_t i = 0; i < n && !Stopped3ds(tk); ++i) StoreULong3ds(tk, r.groupList[i]);
        break;
    }
    case Layout::MshBoxmap: {
        const auto& r = static_cast<const MshBoxmapData3ds&>(record);
        for (const std::string& name : r.matNames) {
            if (Stopped3ds(tk)) break;
            StoreText3ds(tk, name);
        }
        break;
    }
    case Layout::Text:
    case Layout::XdataText:
        StoreText3ds(tk, static_cast<const TextData3ds&>(record).text);
        break;
    case Layout::Opaque: {
        const auto& r = static_cast<const OpaqueData3ds&>(record);
        // Takes the smaller of the stated size and the bytes really held, so a size set too high
        // cannot make the write run past the buffer. The size itself is not stored, since the
        // reader derives it from the chunk length.
        const uint32_t size = static_cast<uint32_t>(std::min<size_t>(r.size, r.data.size()));
        if (size > 0) StoreBytes3ds(tk, size, r.data.data());
        break;
    }
    case Layout::Raw: {
        // The one layout whose cast is checked: if the node holds some other kind of record,
        // nothing is written for it.
        const auto* r = dynamic_cast<const RawData3ds*>(&record);
        if (r != nullptr && !r->bytes.empty()) {
            StoreBytes3ds(tk, static_cast<uint32_t>(r->bytes.size()), r->bytes.data());
        }
        break;
    }
    case Layout::Keyframer:
        StoreKeyframerData3ds(tk, *node);
        break;
    default:
        StoreFixed(tk, layout, record);
        break;
    }
}

// Frees the record, together with any changes made to it. A node that still has a valid read file
// can be decoded again by the next LoadChunkData3ds.
void DiscardChunkData3ds(Toolkit3ds&, ChunkNode3ds* node)
{
    if (node != nullptr) node->data.reset();
}

void CloneChunkData3ds(Toolkit3ds& tk, const ChunkNode3ds* source, ChunkNode3ds* destination)
{
    if (source == nullptr || destination == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    // A source that was never loaded has nothing to copy and is not loaded here, and a destination
    // that already has a record keeps it. Both cases return without an error.
    if (!source->data || destination->data) return;
    // Copying depends on the record offering the CopyableChunkData3ds interface. For one that does
    // not, the destination is left without data and no error is raised.
    if (const auto* copyable = dynamic_cast<const CopyableChunkData3ds*>(source->data.get())) {
        destination->data = copyable->Clone();
    }
}

}  // namespace Tessarine::fbx
