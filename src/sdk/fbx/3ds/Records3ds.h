#pragma once
// Plain records of the 3D Studio toolkit and their conversions to and from the chunk database: the mesh-section
// settings and background, materials with their texture maps, triangle meshes, omni lights and spotlights,
// cameras, the keyframer settings and one motion record per animated node (object, camera, omni light,
// spotlight).
//
// Records own their memory (strings and vectors); a record's array sizes are its counts. Names are cut to the
// width the file format gives them (the k...NameMax constants) when read and when stored. Getters fill a record
// from the database; putters build the matching chunks from a record and leave the caller's record untouched.
// Every operation reports its failures through the toolkit's error list and returns at the first error; callers
// test the toolkit's pending flag afterwards.

#include "sdk/fbx/3ds/ChunkIo3ds.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class Toolkit3ds;
struct Ftk3dsDatabase;
struct ChunkNode3ds;

// Widths of the names kept in records (characters, terminator excluded).
constexpr std::size_t kFtk3dsObjectNameMax = 10;   // named objects and keyframer nodes
constexpr std::size_t kFtk3dsMaterialNameMax = 16; // materials, material groups and box-map names
constexpr std::size_t kFtk3dsMapNameMax = 12;      // texture-map bitmap names and procedure names
constexpr std::size_t kFtk3dsMorphNameMax = 12;    // morph-key target names (a 13-byte slot in the file's tool)

// A colour of a record: three floats 0..1.
struct Ftk3dsColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// ---------------------------------------------------------------------------------------------------------------
// Scene settings and background

struct Ftk3dsMeshSettings {
    float masterScale = 1.0f;
    float lowShadowBias = 1.0f;
    float rayBias = 1.0f;
    int16_t shadowMapSize = 512;
    float shadowFilter = 3.0f;
    Ftk3dsColor ambientLight{100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f};
    Vertex3ds constructionOrigin{0.0f, 0.0f, 0.0f};
};

// Active background kinds.
enum : int32_t { kFtk3dsBackgroundNone = 0, kFtk3dsBackgroundSolid = 1, kFtk3dsBackgroundGradient = 2, kFtk3dsBackgroundBitmap = 3 };

struct Ftk3dsBackground {
    std::string bitmapName;
    Ftk3dsColor solid;
    float gradientMidpoint = 0.5f;
    Ftk3dsColor gradientTop;
    Ftk3dsColor gradientMiddle;
    Ftk3dsColor gradientBottom;
    int32_t activeKind = kFtk3dsBackgroundNone;
};

// ---------------------------------------------------------------------------------------------------------------
// Materials

struct Ftk3dsTextureMap {
    std::string name;          // bitmap name, at most kFtk3dsMapNameMax; empty: the map is absent
    float percent = 0.0f;      // fraction 0..1
    int32_t tiling = 1;        // 1 tile, 2 no tiling, 3 decal
    uint8_t ignoreAlpha = 0;
    int32_t filtering = 0;     // 1: summed-area filtering
    float blur = 0.0f;
    uint8_t mirror = 0;
    uint8_t negative = 0;
    float uScale = 1.0f;
    float vScale = 1.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float rotation = 0.0f;
    int32_t tintKind = 0;      // 0 none, 1 alpha source, 2 and 3 two-colour tint, 4 RGB tint
    Ftk3dsColor tint1{0.0f, 0.0f, 0.0f};
    Ftk3dsColor tint2{1.0f, 1.0f, 1.0f};
    Ftk3dsColor redTint{1.0f, 0.0f, 0.0f};
    Ftk3dsColor greenTint{0.0f, 1.0f, 0.0f};
    Ftk3dsColor blueTint{0.0f, 0.0f, 1.0f};
    std::vector<uint8_t> sxpData; // raw SXP block stored beside the map chunk; its size is the SXP data size
};

struct Ftk3dsMaterial {
    std::string name; // at most kFtk3dsMaterialNameMax
    Ftk3dsColor ambient;
    Ftk3dsColor diffuse;
    Ftk3dsColor specular;
    float shininess = 0.0f;
    float shininessStrength = 0.0f;
    float reflectionBlur = 0.0f;
    float transparency = 0.0f;
    float transparencyFalloff = 0.0f; // negative: falloff inwards
    float selfIllumination = 0.0f;
    float wireSize = 1.0f;
    int32_t shading = 3;
    uint8_t useReflectionBlur = 0;
    uint8_t useTransparencyFalloff = 0;
    uint8_t twoSided = 0;
    uint8_t selfIlluminated = 0;
    uint8_t additive = 0;
    uint8_t wire = 0;
    uint8_t wireInUnits = 0;
    uint8_t faceMap = 0;
    uint8_t soft = 0;
    Ftk3dsTextureMap texture;
    Ftk3dsTextureMap textureMask;
    Ftk3dsTextureMap texture2;
    Ftk3dsTextureMap texture2Mask;
    Ftk3dsTextureMap opacity;
    Ftk3dsTextureMap opacityMask;
    Ftk3dsTextureMap bump;
    Ftk3dsTextureMap bumpMask;
    Ftk3dsTextureMap specularMap;
    Ftk3dsTextureMap specularMask;
    Ftk3dsTextureMap shininessMap;
    Ftk3dsTextureMap shininessMask;
    Ftk3dsTextureMap selfIlluminationMap;
    Ftk3dsTextureMap selfIlluminationMask;
    Ftk3dsTextureMap reflection;
    uint8_t autoCubic = 0;
    uint8_t autoCubicFirstFrameOnly = 0;
    uint8_t autoCubicFlatMirror = 0;
    int32_t autoCubicMapSize = 100;
    int32_t autoCubicNthFrame = 1;
    Ftk3dsTextureMap reflectionMask;
};

// ---------------------------------------------------------------------------------------------------------------
// Meshes

struct Ftk3dsMaterialGroup {
    std::string name;           // material name, at most kFtk3dsMaterialNameMax
    std::vector<uint16_t> faces; // indices into the mesh's faces
};

// Array choices of Ftk3dsInitMesh, Ftk3dsAllocMeshArrays and Ftk3dsFreeMeshArrays.
enum : uint32_t {
    kFtk3dsMeshVertices = 0x01,
    kFtk3dsMeshTexVertices = 0x02,
    kFtk3dsMeshFaces = 0x04,
    kFtk3dsMeshMaterialGroups = 0x08,
    kFtk3dsMeshSmoothing = 0x10,
    kFtk3dsMeshProcData = 0x20,
    kFtk3dsMeshVertexFlags = 0x40,
    kFtk3dsMeshAllArrays = 0x7F,
};

struct Ftk3dsMesh {
    std::string name; // at most kFtk3dsObjectNameMax
    uint8_t hidden = 0;
    uint8_t visibleInLofter = 0;
    uint8_t matte = 0;
    uint8_t noCastShadows = 0;
    uint8_t fast = 0;
    uint8_t noReceiveShadows = 0;
    uint8_t frozen = 0;
    std::vector<Vertex3ds> vertices;
    std::vector<uint16_t> vertexFlags;
    std::vector<TexCoord3ds> texVertices; // one per vertex when the mesh is mapped; a file may hold fewer
    uint8_t hasMappingInfo = 0;
    uint16_t mapType = 0;
    float tileX = 1.0f;
    float tileY = 1.0f;
    Vertex3ds iconPosition{0.0f, 0.0f, 0.0f};
    float iconScale = 1.0f;
    std::array<float, 12> mapMatrix{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float planarWidth = 1.0f;
    float planarHeight = 1.0f;
    float cylinderHeight = 1.0f;
    std::array<float, 12> localMatrix{}; // X axis, Y axis, Z axis, origin
    std::vector<Face3ds> faces;
    std::vector<uint32_t> smoothing; // empty, or one smoothing-group mask per face
    uint8_t hasBoxMap = 0;
    std::array<std::string, 6> boxMap; // material names, at most kFtk3dsMaterialNameMax each
    uint8_t meshColor = 0;
    std::vector<Ftk3dsMaterialGroup> materialGroups;
    uint8_t procedural = 0;
    std::string procName; // at most kFtk3dsMapNameMax
    std::vector<uint8_t> procData;
};

// Array sizes for Ftk3dsAllocMeshArrays.
struct Ftk3dsMeshCounts {
    uint16_t vertices = 0;
    uint16_t texVertices = 0;
    uint16_t faces = 0;
    uint16_t materialGroups = 0;
    uint32_t procData = 0;
    uint16_t vertexFlags = 0;
};

// The texture vertex of a vertex, (0, 0) when the mesh holds none for it.
TexCoord3ds Ftk3dsMeshTexVertex(const Ftk3dsMesh& mesh, std::size_t vertex);
// The smoothing-group mask of a face, 0 when the mesh holds none for it.
uint32_t Ftk3dsMeshSmoothing(const Ftk3dsMesh& mesh, std::size_t face);

// ---------------------------------------------------------------------------------------------------------------
// Lights and cameras

struct Ftk3dsSpotlight {
    Vertex3ds target{1.0f, 1.0f, 1.0f};
    float hotspot = 44.0f; // degrees
    float falloff = 45.0f; // degrees
    float roll = 0.0f;
    float aspect = 1.0f;
    uint8_t shadowed = 0;
    int32_t rayTracedShadows = 0;
    uint8_t localShadow = 0;
    float localShadowBias = 1.0f;
    float localShadowFilter = 3.0f;
    int16_t localShadowMapSize = 512;
    float rayBias = 1.0f;
    int32_t rectangular = 0;
    uint8_t seeCone = 0;
    uint8_t overshoot = 0;
    uint8_t projector = 0;
    std::string projectorName;
};

struct Ftk3dsLight {
    std::string name; // at most kFtk3dsObjectNameMax
    Vertex3ds position{0.0f, 0.0f, 0.0f};
    Ftk3dsColor color{0.708852f, 0.708852f, 0.708852f};
    float multiplier = 1.0f;
    uint8_t off = 0;
    uint8_t attenuate = 0;
    float innerRange = 10.0f;
    float outerRange = 100.0f;
    std::vector<std::string> excludes;
    std::unique_ptr<Ftk3dsSpotlight> spot; // null for an omni light
};

struct Ftk3dsCamera {
    std::string name; // at most kFtk3dsObjectNameMax
    Vertex3ds position{0.0f, 0.0f, 0.0f};
    Vertex3ds target{1.0f, 1.0f, 1.0f};
    float roll = 0.0f;
    float fov = 45.0f; // degrees
    uint8_t showCone = 0;
    float nearRange = 10.0f;
    float farRange = 1000.0f;
};

// ---------------------------------------------------------------------------------------------------------------
// Keyframer

struct Ftk3dsKeyframeSettings {
    int32_t animationLength = 30;
    int32_t currentFrame = 0;
    int32_t segmentInUse = 0;
    int32_t segmentBegin = 0;
    int32_t segmentEnd = 30;
};

// A rotation key value: angle (radians) about an axis.
struct Ftk3dsRotation {
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 1.0f;
};

// A track of a motion record: one key header per key and, parallel to it, one value per key.
template <typename Value>
struct Ftk3dsTrack {
    uint32_t flags = 0;
    std::vector<KeyHeader3ds> keys;
    std::vector<Value> values;
    std::size_t Count() const { return keys.size() < values.size() ? keys.size() : values.size(); }
};

// A track whose keys carry no value (hide toggles).
struct Ftk3dsKeyTrack {
    uint32_t flags = 0;
    std::vector<KeyHeader3ds> keys;
    std::size_t Count() const { return keys.size(); }
};

// The hierarchy part of a keyframer node: the two header flag words and the parent's full name ("name" or
// "name.instance"; empty for a node without parent).
struct Ftk3dsNodeLink {
    uint16_t flags1 = 0;
    uint16_t flags2 = 0;
    std::string parent;
};

// The target node of a camera or spotlight: same name as its owner, its own hierarchy part and position track.
struct Ftk3dsTargetMotion {
    Ftk3dsNodeLink link;
    Ftk3dsTrack<Vertex3ds> position;
};

struct Ftk3dsCameraMotion {
    std::string name; // at most kFtk3dsObjectNameMax
    Ftk3dsNodeLink link;
    Ftk3dsTrack<Vertex3ds> position;
    Ftk3dsTrack<float> fov;
    Ftk3dsTrack<float> roll;
    Ftk3dsTargetMotion target;
};

struct Ftk3dsObjectMotion {
    std::string name; // at most kFtk3dsObjectNameMax
    Ftk3dsNodeLink link;
    Vertex3ds pivot{0.0f, 0.0f, 0.0f};
    std::string instance; // at most kFtk3dsObjectNameMax
    Vertex3ds boundMin{0.0f, 0.0f, 0.0f};
    Vertex3ds boundMax{0.0f, 0.0f, 0.0f};
    Ftk3dsTrack<Vertex3ds> position;
    Ftk3dsTrack<Ftk3dsRotation> rotation;
    Ftk3dsTrack<Vertex3ds> scale;
    Ftk3dsTrack<std::string> morph; // target object names, at most kFtk3dsMorphNameMax
    Ftk3dsKeyTrack hide;
    float morphSmooth = 24.0f;
};

struct Ftk3dsOmniMotion {
    std::string name; // at most kFtk3dsObjectNameMax
    Ftk3dsNodeLink link;
    Ftk3dsTrack<Vertex3ds> position;
    Ftk3dsTrack<Ftk3dsColor> color;
};

struct Ftk3dsSpotMotion {
    std::string name; // at most kFtk3dsObjectNameMax
    Ftk3dsNodeLink link;
    Ftk3dsTrack<Vertex3ds> position;
    Ftk3dsTrack<Ftk3dsColor> color;
    Ftk3dsTrack<float> hotspot;
    Ftk3dsTrack<float> falloff;
    Ftk3dsTrack<float> roll;
    Ftk3dsTargetMotion target;
};

// ---------------------------------------------------------------------------------------------------------------
// Releasing any record: the record is freed and the pointer nulled.
template <typename Record>
void Ftk3dsReleaseRecord(Toolkit3ds&, std::unique_ptr<Record>& record)
{
    record.reset();
}

// Scene settings. A getter on a database without a mesh section leaves the record untouched.
void Ftk3dsInitMeshSettings(Toolkit3ds& tk, std::unique_ptr<Ftk3dsMeshSettings>& settings);
void Ftk3dsGetMeshSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, std::unique_ptr<Ftk3dsMeshSettings>& settings);
void Ftk3dsPutMeshSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsMeshSettings& settings);
void Ftk3dsCopyMeshSettings(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source);

void Ftk3dsInitBackground(Toolkit3ds& tk, std::unique_ptr<Ftk3dsBackground>& background);
void Ftk3dsReleaseBackground(Toolkit3ds& tk, std::unique_ptr<Ftk3dsBackground>& background);
void Ftk3dsGetBackground(Toolkit3ds& tk, Ftk3dsDatabase& db, std::unique_ptr<Ftk3dsBackground>& background);
void Ftk3dsPutBackground(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsBackground& background);
void Ftk3dsCopyBackground(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source);

// Materials (under the mesh section, or the root of a material library).
void Ftk3dsInitTextureMap(Toolkit3ds& tk, Ftk3dsTextureMap& map);
void Ftk3dsInitMaterial(Toolkit3ds& tk, std::unique_ptr<Ftk3dsMaterial>& material);
void Ftk3dsReleaseMaterial(Toolkit3ds& tk, std::unique_ptr<Ftk3dsMaterial>& material);
uint32_t Ftk3dsMaterialCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsMaterialNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                              std::unique_ptr<Ftk3dsMaterial>& material);
void Ftk3dsGetMaterialByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                             std::unique_ptr<Ftk3dsMaterial>& material);
void Ftk3dsPutMaterial(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsMaterial& material);
void Ftk3dsCopyMaterialByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, const std::string& name);
void Ftk3dsCopyMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteMaterialByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);
// Inner codecs: a MAT_ENTRY chunk, a map chunk, a percentage container.
void Ftk3dsReadMaterial(Toolkit3ds& tk, ChunkNode3ds& entry, std::unique_ptr<Ftk3dsMaterial>& material);
void Ftk3dsReadTextureMap(Toolkit3ds& tk, ChunkNode3ds& mapChunk, Ftk3dsTextureMap& map);
void Ftk3dsWriteTextureMap(Toolkit3ds& tk, ChunkNode3ds& mapChunk, const Ftk3dsTextureMap& map);
float Ftk3dsReadPercentage(Toolkit3ds& tk, ChunkNode3ds& container);

// Meshes. Stored meshes hold at most 65,535 vertices, texture vertices and faces (larger ones are refused with
// code 3: the writer splits them).
void Ftk3dsInitMesh(Toolkit3ds& tk, std::unique_ptr<Ftk3dsMesh>& mesh, uint16_t vertexCount, uint16_t faceCount,
                    uint32_t arrays);
void Ftk3dsAllocMeshArrays(Toolkit3ds& tk, Ftk3dsMesh& mesh, uint32_t arrays, const Ftk3dsMeshCounts& counts);
void Ftk3dsAllocMaterialGroupFaces(Toolkit3ds& tk, Ftk3dsMesh& mesh, uint16_t group, uint16_t faceCount);
void Ftk3dsFreeMeshArrays(Toolkit3ds& tk, Ftk3dsMesh& mesh, uint32_t arrays);
void Ftk3dsReleaseMesh(Toolkit3ds& tk, std::unique_ptr<Ftk3dsMesh>& mesh);
uint32_t Ftk3dsMeshCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsMeshNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetMeshByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index, std::unique_ptr<Ftk3dsMesh>& mesh);
void Ftk3dsGetMeshByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                         std::unique_ptr<Ftk3dsMesh>& mesh);
void Ftk3dsPutMesh(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsMesh& mesh);
void Ftk3dsReadMesh(Toolkit3ds& tk, ChunkNode3ds& object, std::unique_ptr<Ftk3dsMesh>& mesh);
uint32_t Ftk3dsCountMaterialGroups(Toolkit3ds& tk, ChunkNode3ds& faceArray);
void Ftk3dsCopyMeshByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, const std::string& name);
void Ftk3dsCopyMeshByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteMeshByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteMeshByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);

// Lights. Omni-light indexes for copy and delete count every light, spotlights included.
void Ftk3dsInitLight(Toolkit3ds& tk, std::unique_ptr<Ftk3dsLight>& light);
void Ftk3dsInitSpotlight(Toolkit3ds& tk, std::unique_ptr<Ftk3dsLight>& light);
void Ftk3dsReleaseLight(Toolkit3ds& tk, std::unique_ptr<Ftk3dsLight>& light);
uint32_t Ftk3dsOmnilightCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
uint32_t Ftk3dsSpotlightCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsOmnilightNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsSpotlightNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetOmnilightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                               std::unique_ptr<Ftk3dsLight>& light);
void Ftk3dsGetSpotlightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                               std::unique_ptr<Ftk3dsLight>& light);
void Ftk3dsGetOmnilightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                              std::unique_ptr<Ftk3dsLight>& light);
void Ftk3dsGetSpotlightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                              std::unique_ptr<Ftk3dsLight>& light);
void Ftk3dsPutOmnilight(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsLight& light);
void Ftk3dsPutSpotlight(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsLight& light);
void Ftk3dsReadLight(Toolkit3ds& tk, ChunkNode3ds& object, std::unique_ptr<Ftk3dsLight>& light);
void Ftk3dsWriteLight(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsLight& light);
void Ftk3dsAddValueChunk(Toolkit3ds& tk, ChunkNode3ds& parent, uint16_t tag, float value);
void Ftk3dsCopyOmnilightByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                               const std::string& name);
void Ftk3dsCopyOmnilightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsCopySpotlightByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                               const std::string& name);
void Ftk3dsCopySpotlightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteOmnilightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteOmnilightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);
void Ftk3dsDeleteSpotlightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteSpotlightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);

// Cameras. A lens of 0 (no field of view to derive) reads as 45 degrees; a field of view of 0 stores the lens of
// 45 degrees.
void Ftk3dsInitCamera(Toolkit3ds& tk, std::unique_ptr<Ftk3dsCamera>& camera);
void Ftk3dsReleaseCamera(Toolkit3ds& tk, std::unique_ptr<Ftk3dsCamera>& camera);
uint32_t Ftk3dsCameraCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsCameraNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetCameraByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index, std::unique_ptr<Ftk3dsCamera>& camera);
void GetCameraByName3ds(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                        std::unique_ptr<Ftk3dsCamera>& camera);
void Ftk3dsPutCamera(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsCamera& camera);
void Ftk3dsReadCamera(Toolkit3ds& tk, ChunkNode3ds& object, std::unique_ptr<Ftk3dsCamera>& camera);
void Ftk3dsCopyCameraByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, const std::string& name);
void Ftk3dsCopyCameraByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteCameraByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteCameraByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);

// Keyframer settings.
void Ftk3dsInitKeyframeSettings(Toolkit3ds& tk, std::unique_ptr<Ftk3dsKeyframeSettings>& settings);
void Ftk3dsReleaseKeyframeSettings(Toolkit3ds& tk, std::unique_ptr<Ftk3dsKeyframeSettings>& settings);
void Ftk3dsGetKeyframeSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, std::unique_ptr<Ftk3dsKeyframeSettings>& settings);
void Ftk3dsPutKeyframeSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsKeyframeSettings& settings);
void Ftk3dsCopyKeyframeSettings(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source);
void Ftk3dsPutAnimationLength(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsKeyframeSettings& settings);
void Ftk3dsPutSegment(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsKeyframeSettings& settings);
void Ftk3dsGetAnimationLength(Toolkit3ds& tk, Ftk3dsDatabase& db, Ftk3dsKeyframeSettings& settings);
void Ftk3dsGetSegment(Toolkit3ds& tk, Ftk3dsDatabase& db, Ftk3dsKeyframeSettings& settings);

// Motion records. Init sizes every track to the given key count (new key headers zeroed, new values at the track's
// default) and may be called again to resize; a null pointer gets a fresh record.
void Ftk3dsInitCameraMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsCameraMotion>& motion, uint32_t positionKeys,
                            uint32_t fovKeys, uint32_t rollKeys, uint32_t targetKeys);
void Ftk3dsReleaseCameraMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsCameraMotion>& motion);
uint32_t Ftk3dsCameraMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsCameraMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetCameraMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                  std::unique_ptr<Ftk3dsCameraMotion>& motion);
void Ftk3dsGetCameraMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                                 std::unique_ptr<Ftk3dsCameraMotion>& motion);
void Ftk3dsPutCameraMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsCameraMotion& motion);
void Ftk3dsReadCameraMotion(Toolkit3ds& tk, ChunkNode3ds& cameraNode, ChunkNode3ds* targetNode,
                            std::unique_ptr<Ftk3dsCameraMotion>& motion);
void Ftk3dsCopyCameraMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                  const std::string& name);
void Ftk3dsCopyCameraMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteCameraMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteCameraMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);

void Ftk3dsInitObjectMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsObjectMotion>& motion, uint32_t positionKeys,
                            uint32_t rotationKeys, uint32_t scaleKeys, uint32_t morphKeys, uint32_t hideKeys);
void Ftk3dsReleaseObjectMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsObjectMotion>& motion);
uint32_t Ftk3dsObjectMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsObjectMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetObjectMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                  std::unique_ptr<Ftk3dsObjectMotion>& motion);
void Ftk3dsGetObjectMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                                 std::unique_ptr<Ftk3dsObjectMotion>& motion);
void Ftk3dsPutObjectMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsObjectMotion& motion);
void Ftk3dsReadObjectMotion(Toolkit3ds& tk, ChunkNode3ds& node, std::unique_ptr<Ftk3dsObjectMotion>& motion);
void Ftk3dsCopyObjectMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                  const std::string& name);
void Ftk3dsCopyObjectMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteObjectMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteObjectMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);

void Ftk3dsInitOmniMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsOmniMotion>& motion, uint32_t positionKeys,
                          uint32_t colorKeys);
void Ftk3dsReleaseOmniMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsOmniMotion>& motion);
uint32_t Ftk3dsOmniMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsOmniMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetOmniMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                std::unique_ptr<Ftk3dsOmniMotion>& motion);
void Ftk3dsGetOmniMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                               std::unique_ptr<Ftk3dsOmniMotion>& motion);
void Ftk3dsPutOmniMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsOmniMotion& motion);
void Ftk3dsReadOmniMotion(Toolkit3ds& tk, ChunkNode3ds& node, std::unique_ptr<Ftk3dsOmniMotion>& motion);
void Ftk3dsCopyOmniMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                const std::string& name);
void Ftk3dsCopyOmniMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteOmniMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteOmniMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);

void Ftk3dsInitSpotMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsSpotMotion>& motion, uint32_t positionKeys,
                          uint32_t colorKeys, uint32_t hotspotKeys, uint32_t falloffKeys, uint32_t rollKeys,
                          uint32_t targetKeys);
void Ftk3dsReleaseSpotMotion(Toolkit3ds& tk, std::unique_ptr<Ftk3dsSpotMotion>& motion);
uint32_t Ftk3dsSpotMotionCount(Toolkit3ds& tk, Ftk3dsDatabase& db);
void Ftk3dsSpotMotionNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names);
void Ftk3dsGetSpotMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                                std::unique_ptr<Ftk3dsSpotMotion>& motion);
void Ftk3dsGetSpotMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                               std::unique_ptr<Ftk3dsSpotMotion>& motion);
void Ftk3dsPutSpotMotion(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsSpotMotion& motion);
void Ftk3dsReadSpotMotion(Toolkit3ds& tk, ChunkNode3ds& spotNode, ChunkNode3ds* targetNode,
                          std::unique_ptr<Ftk3dsSpotMotion>& motion);
void Ftk3dsCopySpotMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                                const std::string& name);
void Ftk3dsCopySpotMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index);
void Ftk3dsDeleteSpotMotionByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name);
void Ftk3dsDeleteSpotMotionByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index);

} // namespace Tessarine::fbx
