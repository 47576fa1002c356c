#pragma once
// FbxFileWriter3ds: writes one FBX scene as a 3D Studio mesh file (.3ds). The writer fills a chunk database of
// the 3DS toolkit with plain records (mesh settings, meshes, materials, lights, cameras, keyframer nodes and
// keyframer settings) and lets the toolkit save it.
//
// The writer never changes the caller's scene: WriteDocument clones it and converts, renames and samples the
// clone, which it destroys afterwards. FBX is Y-up, 3DS is Z-up: positions (x, y, z) become (x, -z, y), scales
// (x, z, y). Names are kept inside the 3DS fields by FbxNameShortener3ds (objects 10 characters, materials 15).
//
// Meshes larger than one 3DS object can hold (65,535 vertices or faces) are written as several objects. Keyframer
// tracks are sampled at 30 frames per second, one key per frame, for at most kMaxSampleFrames frames. The file is
// written next to its destination under a temporary name and renamed over the destination once complete, so a
// failed save never damages an existing file (not even the one the scene was read from).
//
// Files:
//   FbxFileWriter3ds.cpp        creation, options, Write flow, node walk, saving
//   FbxFileWriter3dsMesh.cpp    meshes, triangulation, smoothing groups, materials and texture maps
//   FbxFileWriter3dsMotion.cpp  lights, cameras and the keyframer tracks
//   FbxFileWriter3dsSave.cpp    the collected records into the toolkit database, saved

#include "sdk/fbx/3ds/ChunkIo3ds.h"
#include "sdk/fbx/3ds/FbxNameShortener3ds.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/io/FbxFileWriter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimLayer;
class FbxAnimStack;
class FbxCamera;
class FbxExporter;
class FbxFormatRegistry;
class FbxIOSettings;
class FbxLight;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxObjectProperty;
class FbxScene;
class FbxTextureFileCopier;

// A material group of a mesh: the material's name and the faces (indices into the mesh's faces) that use it.
struct MaterialGroup3ds {
    std::string name;
    std::vector<uint16_t> faces;
};

// One 3DS mesh object as the writer builds it, before it becomes a toolkit record.
struct MeshPiece3ds {
    std::string name;
    std::vector<std::array<float, 3>> vertices;  // 3DS axes
    std::vector<std::array<float, 2>> uvs;       // empty, or one per vertex
    std::vector<Face3ds> faces;                  // edge flags 7: all edges visible
    std::vector<uint32_t> smoothing;             // one per face
    std::vector<MaterialGroup3ds> groups;
    std::array<float, 12> matrix{};              // X axis, Y axis, Z axis, origin
};

// One texture map of a material.
struct TextureMap3ds {
    std::string name;  // at most 12 characters
    float percent = 1.0f;
    uint16_t tiling = 1;
    float uScale = 1.0f, vScale = 1.0f, uOffset = 0.0f, vOffset = 0.0f, rotation = 0.0f;
};

// A material as the writer builds it.
struct Material3ds {
    std::string name;  // at most 15 characters
    std::array<float, 3> ambient{0.588f, 0.588f, 0.588f};
    std::array<float, 3> diffuse{0.588f, 0.588f, 0.588f};
    std::array<float, 3> specular{0.898f, 0.898f, 0.898f};
    float shininess = 0.1f, shininessStrength = 0.0f, transparency = 0.0f, selfIllumination = 0.0f;
    uint16_t shading = 3;
    bool twoSided = true;
    bool hasTexture = false, hasTexture2 = false;
    TextureMap3ds texture, texture2;
};

// A sampled keyframer track: one key per frame (frame = index).
template <typename Value>
struct Track3ds {
    std::vector<Value> keys;
};

// Rotation key: angle in radians and axis, as 3DS stores them (each key relative to the previous one).
struct RotationKey3ds {
    float angle = 0.0f;
    std::array<float, 3> axis{-1.0f, 0.0f, 0.0f};
};

struct Light3ds {
    std::string name;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> color{0.708852f, 0.708852f, 0.708852f};
    float multiplier = 1.0f;
    bool spot = false;
    std::array<float, 3> target{1, 1, 1};
    float hotspot = 44.0f, falloff = 45.0f;
};

struct Camera3ds {
    std::string name;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> target{1, 1, 1};
    float roll = 0.0f, fieldOfView = 45.0f, nearRange = 10.0f, farRange = 1000.0f;
};

// A keyframer node. Object nodes (meshes and dummies) have position, rotation and scale tracks; omni lights
// position and colour; spotlights position, colour, hotspot, falloff, roll and target; cameras position, field of
// view, roll and target.
struct Motion3ds {
    enum Kind { Object, Omni, Spot, Camera } kind = Object;
    std::string name, instance, parent, targetParent;
    bool dummy = false;
    std::array<float, 3> boxMin{0, 0, 0}, boxMax{0, 0, 0};
    std::vector<std::array<float, 3>> position, scale, color, target;
    std::vector<RotationKey3ds> rotation;
    std::vector<float> hotspot, falloff, roll, fieldOfView;
};

// Everything one export puts into the file, in the order it is put.
struct Export3ds {
    std::array<float, 3> ambient{0, 0, 0};
    float masterScale = 1.0f;
    int32_t animationLength = 100;
    bool hasBackground = false;
    std::array<float, 3> background{0, 0, 0};
    std::vector<MeshPiece3ds> meshes;
    std::vector<Material3ds> materials;
    std::vector<Light3ds> lights;
    std::vector<Camera3ds> cameras;
    std::vector<Motion3ds> motions;
};

class FbxFileWriter3ds : public FbxFileWriter {
public:
    // Option paths (booleans, default true).
    static constexpr const char* kOptionTexture = "Export|AdvOptGrp|FileFormat|Max_3ds|Texture";
    static constexpr const char* kOptionMaterial = "Export|AdvOptGrp|FileFormat|Max_3ds|Material";
    static constexpr const char* kOptionAnimation = "Export|AdvOptGrp|FileFormat|Max_3ds|Animation";
    static constexpr const char* kOptionMesh = "Export|AdvOptGrp|FileFormat|Max_3ds|Mesh";
    static constexpr const char* kOptionLight = "Export|AdvOptGrp|FileFormat|Max_3ds|Light";
    static constexpr const char* kOptionCamera = "Export|AdvOptGrp|FileFormat|Max_3ds|Camera";
    static constexpr const char* kOptionAmbientLight = "Export|AdvOptGrp|FileFormat|Max_3ds|AmbientLight";
    static constexpr const char* kOptionReferenceNode = "Export|AdvOptGrp|FileFormat|Max_3ds|ReferenceNode";
    static constexpr const char* kOptionRescaling = "Export|AdvOptGrp|FileFormat|Max_3ds|Rescaling";
    static constexpr const char* kOptionTexuvbyPoly = "Export|AdvOptGrp|FileFormat|Max_3ds|TexuvbyPoly";

    // Scale factor of the rescaling option (inches per centimetre).
    static constexpr double kRescaleFactor = 0.393700787;
    // Most vertices or faces one 3DS mesh object holds.
    static constexpr int32_t kMaxMeshElements = 65535;
    // Most frames a keyframer track is sampled for (ten minutes at 30 frames per second).
    static constexpr int32_t kMaxSampleFrames = 18000;

    FbxFileWriter3ds(FbxManager& manager, int writerId, FbxErrorState* status = nullptr);
    ~FbxFileWriter3ds() override;

    // ---- The exporter's calls ----
    // Remembers the path (the file itself is written by WriteDocument). Status 1 "File not opened" without one.
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    void ApplyDefaultOptions() override {}
    // Writes the document (an FbxScene). Status 1 "Invalid document handle" for null, "Document not supported"
    // for another document, the toolkit's message or "Could not write file" when the file cannot be written.
    bool WriteDocument(FbxObject* document) override;
    // Prepares the scene in place (names, textures as layer elements). The scene WriteDocument hands it is its
    // own clone.
    bool PrepareScene(FbxObject* scene) override;
    // Textures back to material connections; false (the exporter ignores the value).
    bool RestoreScene(FbxObject* scene) override;
    void SetOptionsObject(FbxIOSettings* settings) override;

    // ---- Export steps (public for tests) ----
    // Options, empty database, mesh settings, short names, animation interval. False on a toolkit error.
    bool ReadExportOptions();
    void ExportNode(FbxNode* node, int depth = 0);

    // The mesh objects of a mesh node: usually one, several when the mesh is too large for one 3DS object
    // (pieces after the first are named with a counter). Empty for a mesh without polygons or points.
    std::vector<MeshPiece3ds> ExportMesh(FbxMesh* mesh, FbxNode* node, const char* name, const FbxVec4d& t,
                                         const FbxVec4d& r, const FbxVec4d& s);
    Material3ds ExportMaterial(FbxMesh* mesh, FbxNode* node, int32_t material, int32_t texture1, int32_t texture2);
    // A copy of the mesh (in the same node) with one control point per polygon vertex carrying its UV.
    FbxMesh* SplitVerticesByUV(FbxMesh* mesh, FbxNode* node);

    // The same Euler rotation (degrees) expressed in 3DS axes.
    static FbxVec4d ConvertRotation(const FbxVec4d& r);
    // Corner positions (c0 .. c(n-1)) of the triangles of an n-gon, in the file's order.
    static std::vector<std::array<int32_t, 3>> TriangulationOrder(int32_t n);
    // Rotation keys from Euler samples (degrees, FBX axes): each key the rotation from the previous sample.
    static std::vector<RotationKey3ds> RotationKeys(const std::vector<FbxVec4d>& eulers);
    // Number of keyframer samples for an animation ending at that frame; warns when the span is cut.
    int32_t SampleCount(const FbxTickTime& stop);

    // ---- State seen by tests ----
    double ScaleFactor() const { return mScaleFactor; }
    int32_t MeshCounter() const { return mMeshCounter; }
    const FbxTickTimeSpan& AnimationInterval() const { return mInterval; }
    // What the last write put into the file.
    const Export3ds& Exported() const { return mExport; }
    FbxScene* ExportScene() const { return mScene; }

private:
    struct Options {
        bool texture = true, material = true, animation = true, mesh = true, light = true, camera = true,
             ambientLight = true, texuvByPoly = false, referenceNode = false, rescaling = true;
    };

    // Records of one node.
    void ExportMeshNode(FbxNode* node, const FbxVec4d& t, const FbxVec4d& r, const FbxVec4d& s);
    void ExportLightNode(FbxNode* node, const FbxVec4d& t, const FbxVec4d& r);
    void ExportCameraNode(FbxNode* node, const FbxVec4d& t);
    void ExportDummyNode(FbxNode* node);
public:
    // Records of lights and cameras, keyframer nodes (FbxFileWriter3dsMotion.cpp).
    Light3ds ExportPointLight(FbxLight* light, const char* name, const FbxVec4d& t);
    Light3ds ExportSpotLight(FbxLight* light, const char* name, const FbxVec4d& t);
    Camera3ds ExportCamera(FbxCamera* camera, FbxNode* node, const char* name, const FbxVec4d& t);
    Motion3ds ExportObjectMotion(FbxNode* node);
    Motion3ds ExportOmniMotion(FbxNode* node);
    Motion3ds ExportSpotMotion(FbxNode* node);
    Motion3ds ExportCameraMotion(FbxNode* node);

private:
    // The parent field of a keyframer node; rootException: the "Fbx_Roo" rule of object nodes.
    std::string ParentField(FbxNode* node, bool rootException) const;
    std::string TargetParentField(FbxNode* target) const;
    // Samples count values of the property's channel (0..2) at frames 0, 1, ...
    std::vector<double> SampleChannel(const FbxObjectProperty& property, int channel, int32_t count);
    std::vector<FbxVec4d> SampleVector(const FbxObjectProperty& property, int32_t count);
    int32_t NodeSampleCount(FbxNode* node);

    // Mesh and material helpers (FbxFileWriter3dsMesh.cpp).
    void PutMaterial(const Material3ds& material);
    bool FillTextureMap(TextureMap3ds& map, FbxObject* texture, bool second, const std::string& materialName);

    // The collected export into a toolkit database, saved to the path (FbxFileWriter3dsSave.cpp).
    bool WriteDatabase();
    void ReportWarning(const std::string& text);
    void ResetWriteState();

    FbxText mFileName;
    Options mOptions;
    Export3ds mExport;
    double mScaleFactor = 1.0;
    int32_t mMeshCounter = 0;
    FbxAnimStack* mStack = nullptr;
    FbxAnimLayer* mLayer = nullptr;
    FbxScene* mScene = nullptr;
    FbxNode* mRoot = nullptr;
    FbxTickTimeSpan mInterval;
    bool mExportAnimation = true;
    bool mWarnedSampling = false;  // the cut animation is announced once per write
    std::unique_ptr<FbxNameShortener3ds> mShortener;
    std::unique_ptr<FbxTextureFileCopier> mCopier;
    std::vector<std::string> mMaterialNames;  // materials put so far (each once)
};

// The registry's creation call for the "3ds" writer.
FbxFileWriter* Create3dsWriter(FbxManager* manager, FbxExporter* exporter, int subIndex, int formatIndex);
// Adds the writer's options (all true) under "Export|AdvOptGrp|FileFormat|Max_3ds" when missing.
void Fill3dsWriterSettings(FbxIOSettings& settings);

} // namespace Tessarine::fbx
