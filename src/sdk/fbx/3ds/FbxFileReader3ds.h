#pragma once
// The 3D Studio (.3ds) reader: loads the whole file into a 3DS toolkit database (from a path, a file object, a
// stream or memory), takes the toolkit's plain records out of it (mesh settings, background, materials, meshes,
// omni lights, spotlights, cameras and their keyframer records) and builds an FBX scene from them: one Phong
// material per material with up to two file textures, one mesh per mesh, one light per light, one camera with a
// marker target per camera, one node per keyframer node with its parent, the global ambient colour, and, when
// animation is wanted, the stack "Take 001" with the layer "Base Layer" holding the keyframer tracks as curves.
//
// The file is Z-up, the scene Y-up: positions, pivots and vertices go through (x, y, z) -> (x, z, -y), scale
// triples through (x, y, z) -> (x, z, y).
//
// What a file holds is trusted only as far as its bytes go: the toolkit bounds every chunk by its parent and every
// counted array by its chunk; here every face and material-group index is checked against the arrays it
// addresses, texture vertices and smoothing masks that a mesh lacks read as 0, and a zero-area face adds nothing
// to the normals (a point without any normal keeps a zero normal).

#include "sdk/fbx/3ds/Records3ds.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileReader.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimLayer;
class FbxAnimStack;
class FbxCamera;
class FbxExporter;
class FbxFileTexture;
class FbxFormatRegistry;
class FbxImporter;
class FbxIOSettings;
class FbxLight;
class FbxMarker;
class FbxMesh;
class FbxNode;
class FbxObjectProperty;
class FbxScene;
class FbxSurfacePhong;
class Toolkit3ds;
struct Ftk3dsDatabase;
struct Ftk3dsFile;

// The option paths of the reader, in the order of the reader's flags.
inline constexpr const char* k3dsImportGroup = "Import|AdvOptGrp|FileFormat|Max_3ds";
inline constexpr const char* k3dsOptionTexture = "Import|AdvOptGrp|FileFormat|Max_3ds|Texture";
inline constexpr const char* k3dsOptionMaterial = "Import|AdvOptGrp|FileFormat|Max_3ds|Material";
inline constexpr const char* k3dsOptionAnimation = "Import|AdvOptGrp|FileFormat|Max_3ds|Animation";
inline constexpr const char* k3dsOptionMesh = "Import|AdvOptGrp|FileFormat|Max_3ds|Mesh";
inline constexpr const char* k3dsOptionLight = "Import|AdvOptGrp|FileFormat|Max_3ds|Light";
inline constexpr const char* k3dsOptionCamera = "Import|AdvOptGrp|FileFormat|Max_3ds|Camera";
inline constexpr const char* k3dsOptionFilter = "Import|AdvOptGrp|FileFormat|Max_3ds|Filter";
inline constexpr const char* k3dsOptionAmbientLight = "Import|AdvOptGrp|FileFormat|Max_3ds|AmbientLight";
inline constexpr const char* k3dsOptionSmoothgroup = "Import|AdvOptGrp|FileFormat|Max_3ds|Smoothgroup";
inline constexpr const char* k3dsOptionReferenceNode = "Import|AdvOptGrp|FileFormat|Max_3ds|ReferenceNode";
inline constexpr const char* k3dsOptionRescaling = "Import|AdvOptGrp|FileFormat|Max_3ds|Rescaling";

// The "Max_3ds" group (label "3ds Max") with its eleven options, each true by default; options already declared
// are left alone. The reader reads an option that is not declared as on.
void Fill3dsReaderSettings(FbxIOSettings& settings);

// A 3DS reader reporting into the importer's status (its own without an importer); null without a manager.
FbxFileReader* Create3dsReader(FbxManager* manager, FbxImporter* importer, int subIndex, int formatIndex);
// The registry entries of extension "3ds", description "3D Studio 3DS (*.3ds)".
bool Register3dsReader(FbxFormatRegistry& registry, int& outFirst, int& outCount);
// False (nothing registered) while no 3DS writer is built into the library.
bool Register3dsWriter(FbxFormatRegistry& registry, int& outFirst, int& outCount);

// One entry of the splitting of a mesh's points by smoothing group: the control point, the file's point it comes
// from and the smoothing groups gathered on it (-1 source: not used by any face yet). The entries of one file point
// are chained in table order, from the entry at the point's own index on (-1 ends the chain), so a corner finds
// its control point among the entries of its point only.
struct Fbx3dsSplitPoint {
    int32_t controlPoint = 0;
    int32_t source = -1;
    uint32_t mask = 0;
    int32_t next = -1;
};

// The texture pair of a material: the objects made from its first and second map (either may be null).
struct Fbx3dsTexturePair {
    FbxFileTexture* first = nullptr;
    FbxFileTexture* second = nullptr;
};

class FbxFileReader3ds : public FbxFileReader {
public:
    // The status record is the caller's and outlives the reader (null: the reader's own).
    FbxFileReader3ds(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReader3ds() override;

    // ---- The reader interface ----
    // Opens the file by path; a file that cannot be opened is an error of the read.
    bool OpenFileName(const char* fileName) override { return OpenFile(fileName); }
    // Reads the object's (or the stream's) bytes to their end and reads them as the file.
    bool OpenFileObject(FbxFileAccess* file) override;
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    bool GetReadOptions(bool) override { return true; }
    bool Read(FbxObject* document) override;
    bool AcceptsStreams() const override { return true; }

    // ---- Opening ----
    // Stores the name and opens the toolkit file for reading; true whenever a name is given (a file that cannot
    // be opened shows up as a toolkit error when Read loads it).
    bool OpenFile(const char* path);
    // Reads a file held in memory (the bytes are copied). The file name, when given, is the base of texture paths.
    bool OpenMemory(const void* bytes, size_t size, const char* fileName = nullptr);

    // ---- The steps of a read (public for the tests) ----
    bool BuildScene(FbxScene* scene);
    bool CreateAttributes();
    bool ImportMaterials();
    bool ImportMesh(const Ftk3dsMesh& record, FbxMesh* mesh, std::size_t meshIndex);
    void SetupCamera(const Ftk3dsCamera& record, FbxCamera* camera);
    void CreateNodes();
    // Nodes for the meshes whose entry of `keyed` is false.
    void KeepUnkeyedMeshes(const std::vector<bool>& keyed);
    bool ParentMeshNodes();
    bool ParentOmniNodes();
    bool ParentSpotNodes();
    bool ParentCameraNodes();
    // Attaches the node under the scene's first node of that name, or the default parent.
    void ParentByName(FbxNode* node, const std::string& parentName);
    bool AnimateMeshNodes();
    bool AnimateOmniNodes();
    bool AnimateSpotNodes();
    bool AnimateCameraNodes();
    bool ReleaseDatabase();

    // The points of a mesh split by smoothing group (one entry per control point); the file's points as they are
    // when the mesh has no smoothing masks or the option is off. False for a face naming a point past the points.
    static bool SplitBySmoothingGroups(const Ftk3dsMesh& record, std::vector<Fbx3dsSplitPoint>& table);
    // The control point of a corner: the first entry of the source point sharing a group with the face's mask (or
    // both masks 0); the source point itself when none does.
    static int32_t ControlPointOf(const std::vector<Fbx3dsSplitPoint>& table, int32_t source, uint32_t mask);
    // The texture "Translation" of a map's placement (u scale, v scale, u offset, v offset, rotation in degrees).
    static void MapTranslation(const Ftk3dsTextureMap& map, double& u, double& v);

    // ---- State (read by the tests) ----
    FbxScene* GetScene() const { return mScene; }
    double GetScale() const { return mScale; }
    FbxAnimStack* GetAnimStack() const { return mAnimStack; }
    FbxAnimLayer* GetAnimLayer() const { return mAnimLayer; }
    const FbxText& GetFileName() const { return mFileName; }

protected:
    // The eleven options, in the order of the option paths.
    bool mTexture = true;
    bool mMaterial = true;
    bool mAnimation = true;
    bool mMesh = true;
    bool mLight = true;
    bool mCamera = true;
    bool mFilter = false;
    bool mAmbientLight = true;
    bool mSmoothgroup = true;
    bool mReferenceNode = false;
    bool mRescaling = true;

    std::unique_ptr<Toolkit3ds> mToolkit;
    Ftk3dsFile* mFile = nullptr;
    std::unique_ptr<Ftk3dsDatabase> mDatabase;
    std::unique_ptr<Ftk3dsMeshSettings> mMeshSettings;
    double mScale = 1.0;
    float mAmbient[3] = {0.0f, 0.0f, 0.0f};

    // Records of the file, and the objects made from them (parallel arrays).
    std::vector<std::unique_ptr<Ftk3dsMesh>> mMeshes;
    std::vector<std::unique_ptr<Ftk3dsObjectMotion>> mMeshMotions;
    std::vector<std::unique_ptr<Ftk3dsLight>> mOmniLights;
    std::vector<std::unique_ptr<Ftk3dsLight>> mSpotLights;
    std::vector<std::unique_ptr<Ftk3dsOmniMotion>> mOmniMotions;
    std::vector<std::unique_ptr<Ftk3dsSpotMotion>> mSpotMotions;
    std::vector<std::unique_ptr<Ftk3dsCamera>> mCameras;
    std::vector<std::unique_ptr<Ftk3dsCameraMotion>> mCameraMotions;
    std::vector<std::unique_ptr<Ftk3dsMaterial>> mMaterials;

    std::vector<FbxMesh*> mFbxMeshes;
    // The materials each mesh's groups use, in order of first use, until the mesh's node takes them.
    std::vector<std::vector<FbxSurfacePhong*>> mMeshMaterials;
    std::vector<FbxLight*> mFbxOmniLights;
    std::vector<FbxLight*> mFbxSpotLights;
    std::vector<FbxMarker*> mFbxSpotTargets;
    std::vector<FbxCamera*> mFbxCameras;
    std::vector<FbxMarker*> mFbxCameraTargets;
    std::vector<FbxNode*> mMeshNodes;
    // Nodes of the meshes no keyframer record names (their names damaged,
    // say): each keeps its mesh where the file placed it, unanimated.
    std::vector<FbxNode*> mUnkeyedMeshNodes;
    std::vector<FbxNode*> mOmniNodes;
    std::vector<FbxNode*> mSpotNodes;
    std::vector<FbxNode*> mSpotTargetNodes;
    std::vector<FbxNode*> mCameraNodes;
    std::vector<FbxNode*> mCameraTargetNodes;

    // One pair per material index, and the pairs by material name (compared without case).
    std::vector<Fbx3dsTexturePair> mTextures;
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, Fbx3dsTexturePair, NoCaseLess> mTexturesByName;

    FbxScene* mScene = nullptr;
    FbxNode* mReferenceRoot = nullptr;
    FbxAnimStack* mAnimStack = nullptr;
    FbxAnimLayer* mAnimLayer = nullptr;
    FbxText mFileName;
    bool mOpen = false;

private:
    // A toolkit error is pending: copies its text into the status (code 1) when the status holds none yet.
    bool ToolkitFailed();
    void ReadOptions();
    void ClearRecords();
    // Length conversion (scaled unless the reference node carries the scale) and the axis change.
    double Length(double value) const;
    void SetBackgroundColor(FbxCamera* camera);

    // ---- keyframer tracks (FbxFileReader3dsKeys.cpp) ----
    // The curves "X", "Y", "Z" (three) or the property's own curve (one) of the property on the layer.
    bool TrackCurves(const FbxObjectProperty& property, int components, FbxAnimCurve** curves);
    // The key loop shared by every track: values are `components` doubles per key, already converted.
    bool WriteTrack(const FbxObjectProperty& property, int components, const std::vector<KeyHeader3ds>& keys,
                    const std::vector<double>& values, bool unroll);
    bool ImportPositionTrack(const Ftk3dsTrack<Vertex3ds>& track, FbxNode* node);
    bool ImportRotationTrack(const Ftk3dsTrack<Ftk3dsRotation>& track, FbxNode* node);
    bool ImportScaleTrack(const Ftk3dsTrack<Vertex3ds>& track, FbxNode* node);
    bool ImportColorTrack(const Ftk3dsTrack<Ftk3dsColor>& track, FbxNode* node);
    bool ImportAngleTrack(const Ftk3dsTrack<float>& track, const FbxObjectProperty& property, double fallback);
    // The light of that name among the omni lights (spotlights with `spot`), or null.
    const Ftk3dsLight* FindLight(const std::string& name, bool spot) const;
};

} // namespace Tessarine::fbx
