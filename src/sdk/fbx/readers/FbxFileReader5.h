#pragma once
// The reader of FBX 5 files (binary and ASCII) into FBX scenes.
//
// FBX 5 files come in two object layouts, decided once per file and kept in the container (IsLegacyLayout):
// files before 5.8, and 5.8.0 files without "Definitions", keep their models one by one at the top level with
// their geometry inside ("legacy"); later files have "Definitions", "Objects" and "Connections" sections.
//
// The reader keeps an FbxReaderContext6 (container, options, name maps) that the shared FBX 6/5 record readers
// receive. The same read runs nested, on the outer file's container, for the pose scenes of character poses
// (ReadEmbeddedFbx5Scene, declared with the pose readers).
//
// Files:
//   FbxFileReader5.cpp     open, close, the read sequence, layout decision, producer cameras and fix-ups
//   FbxReader5Header.cpp   the header pre-read: summary, content counts, take list
//   FbxReader5Models.cpp   "Model" records: flags, children, attribute by "Type", cameras, lights, limits, pivots
//   FbxReader5Mesh.cpp     mesh geometry of both layouts

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"

#include <vector>

namespace Tessarine::fbx {

class FbxCamera;
class FbxDocument;
class FbxDocumentInfo;
class FbxFieldFile;
class FbxFileTexture;
class FbxImporter;
class FbxMesh;
class FbxNode;
class FbxScene;
class FbxTakeRecord;

class FbxFileReader5 : public FbxFileReader {
public:
    // The status record is the caller's and outlives the reader (null: the reader's own); the importer (may be
    // null) gives its settings and receives the header fields at open.
    FbxFileReader5(FbxManager& manager, FbxImporter* importer, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReader5() override;

    // ---- The reader interface ----
    void QueryFileVersion(int& major, int& minor, int& revision) override;
    bool OpenFileObject(FbxFileAccess* file) override;
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFileName(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    bool GetReadOptions(bool parse) override;
    bool Read(FbxObject* document) override;
    FbxObject* HeaderSceneInfo() override;
    FbxDynArray<FbxTakeRecord*>* HeaderTakeList() override;
    void SetIOSettingsObject(FbxIOSettings* settings) override;
    void SetProgressTracker(FbxProgressTracker*) override {}
    void SetMediaFolder(const char* folder) override;
    bool AcceptsStreams() const override { return true; }

    bool OpenFileNameWithFlags(const char* fileName, int flag);
    // The header pre-read with a caller's container (null: the reader's own).
    bool GetReadOptions(FbxFieldFile* container, bool parse);
    // The full read; with a container it is an embedded read on the caller's container (no password check, the
    // container's layout flag used as it stands, the container left as it was).
    bool Read(FbxScene* scene, FbxFieldFile* container);

    // ---- Steps, public for the tests and the nested reads ----
    // Sets the container's layout flag from the file version ("Definitions" decides 5.8.0; the main section must
    // be open when openSection is false).
    void DecideLegacyLayout(bool openSection);
    bool CheckPassword(const char* password);
    bool ReadSummary();
    void ScanFileContents();
    void ReadTakeList();
    void ReadHeaderSceneInfo();

    // One "Model" record (current block) into the node; true.
    bool ReadModel(FbxNode& node);
    // The camera fields of the current block; true.
    bool ReadCamera(FbxCamera& camera);
    // The mesh of the current model block; false when the container reported a corrupted file (code 7).
    bool ReadMesh(FbxMesh& mesh);

    FbxReaderContext6& Context() { return mContext; }
    FbxFieldFile* Container() const { return mContext.container; }
    // Texture name -> camera naming it as background (legacy cameras before version 200).
    FbxSortedNameTable& CameraBackgroundTable() { return mCameraBackgrounds; }
    FbxSortedNameTable& LookAtTable() { return mLookAt; }
    FbxSortedNameTable& UpVectorTable() { return mUpVector; }
    // The file textures of the model being read, in file order (legacy texture ids index it).
    std::vector<FbxFileTexture*>& ModelTextures() { return mTextures; }

private:
    bool OpenWith(int how, const char* path, FbxFileAccess* file, FbxStream* stream, void* streamData);
    bool ReadLegacyModels(FbxScene* scene);
    void ReadModelType(FbxNode& node);
    void ReadModelLimits(FbxNode& node);
    void ReadModelPivots(FbxNode& node);
    void ReadModelChannelDefaults(FbxNode& node);
    void ReadObjectsSection(FbxScene* scene);
    void MoveProducerCameras(FbxScene* scene);
    void ConnectCameraBackgroundTextures(FbxScene* scene);
    void ReadGenericPersistence(FbxScene* scene);
    void ApplyFixUps(FbxScene* scene);
    void MergeDuplicateTextures(FbxScene* scene);
    void MergeDuplicateMaterials(FbxScene* scene);
    // Connects an object the model records made to the scene being read.
    void KeepInScene(FbxObject* object);
    void ClearTakes();

    FbxFieldFile* mOwnContainer = nullptr;
    FbxImporter* mImporter;
    FbxReaderContext6 mContext;
    FbxSortedNameTable mLookAt{20};
    FbxSortedNameTable mUpVector{20};
    FbxSortedNameTable mCameraBackgrounds{20};
    FbxDynArray<FbxTakeRecord*> mTakes;
    FbxDocumentInfo* mHeaderSceneInfo = nullptr;
    std::vector<FbxFileTexture*> mTextures;
    std::vector<FbxText> mObjectTypes;
    // The scene being read; null outside a read.
    FbxScene* mScene = nullptr;
};

// The FBX 5 reader for the format registry's creation routine.
FbxFileReader* NewFbxFileReader5(FbxManager& manager, FbxImporter* importer, int readerId);

// The FBX 5 layer-element texts (exact compare): mapping "ByVertice" 1, "ByPolygonVertex" 2, "ByPolygon" 3,
// "AllSame" 5, anything else ("ByEdge" too) 0; blend "Add" 1, "Modulate" 2, "Modulate2" 3, "Over" 4, "MaxBlend" 31,
// anything else 0. The reference texts are those of FBX 6 (ReferenceModeFromText).
int32_t MappingModeFromText5(const char* text);
int32_t BlendModeFromText5(const char* text);

// "Definitions" decides the layout of 5.8.0 only: below 5.8 legacy, above 5.8.0 current.
bool IsLegacyFbx5Layout(int major, int minor, int revision, bool hasDefinitions);

} // namespace Tessarine::fbx
