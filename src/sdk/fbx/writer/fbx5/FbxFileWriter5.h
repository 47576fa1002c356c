#pragma once
// FbxFileWriter5: writes a scene in the flat FBX 5 layout (export version "FBX53_MB55", container version 5800):
// one top-level record per node, take, character and settings group, objects referring to each other by their
// prefixed names ("Model::name"), no object definitions, identifiers or connection section.
//
// The writer is in no registry. It serves two uses: a file of its own (OpenFile/OpenStream, WriteDocument,
// CloseFile), and the nested write of a character pose's scene into another writer's open container
// (FbxExporter::WriteNestedFbx5 calls WriteBody with that container).
//
// A write never leaves the caller's scene changed: what the FBX 5 form needs differently is computed aside or
// undone before the write returns. Numbers are formatted by the container without the process's locale.
//
// Files:
//   FbxFileWriter5.cpp            open, close, document write, the write sequence
//   FbxWriter5Takes.cpp           takes and animation channels
//   FbxWriter5Settings.cpp        scene information, summary, global settings
//   FbxWriter5Characters.cpp      characters, constraints, poses, character poses
//   FbxWriter5Models.cpp          model records
//   FbxWriter5Media.cpp           media, camera switcher, gobos
//   (node attribute, geometry, texture, material, link, shape and property records: their own files)

#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/io/FbxFileWriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxCamera;
class FbxCameraSwitcher;
class FbxCharacter;
class FbxCharacterPose;
class FbxChannelNode;
class FbxCluster;
class FbxCharacterControlSet;
class FbxDocument;
class FbxDocumentInfo;
class FbxExporter;
class FbxFieldFile;
class FbxGeometry;
class FbxLight;
class FbxMarker;
class FbxMesh;
class FbxNode;
class FbxNodeAttribute;
class FbxNull;
class FbxNurbs;
class FbxObject;
class FbxObjectProperty;
class FbxPatch;
class FbxPose;
class FbxScene;
class FbxShape;
struct FbxShadowPlane;
class FbxSkeleton;
class FbxStream;

class FbxSurfaceMaterial;
class FbxTexture;
class FbxUVChannel;

class FbxFileWriter5 : public FbxFileWriter {
public:
    // The export version text this writer answers to, and the container version it writes.
    static constexpr const char* kExportVersion = "FBX53_MB55";
    static constexpr int kFileVersion = 5800;

    // The options object is the exporter's (may be null: then every option reads as its default).
    FbxFileWriter5(FbxManager& manager, FbxExporter* exporter, int writerId, FbxErrorState* status = nullptr);
    ~FbxFileWriter5() override;

    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override { return mContainer != nullptr; }
    void ApplyDefaultOptions() override {}
    bool WriteDocument(FbxObject* document) override;
    bool PrepareScene(FbxObject* scene) override;
    bool RestoreScene(FbxObject* scene) override;
    void SetProgressTracker(FbxProgressTracker*) override {}
    bool AcceptsStreams() const override { return true; }
    // The write itself: into the given container (a nested write; the writer's own is put aside meanwhile), or
    // into the writer's own container when null. False with "File not created" when there is neither.
    virtual bool WriteBody(FbxObject* scene, FbxFieldFile* container);

    // 1 binary, 2 encrypted binary, anything else ASCII.
    void SetWriteMode(int mode) { mWriteMode = mode; }
    int WriteMode() const { return mWriteMode; }
    FbxFieldFile* Container() const { return mContainer; }

    // The bool option at the path, read from the options object at the moment of the call. In a pose-scene write
    // the parts a pose scene does not carry read false even when the options object lacks them.
    bool BoolOption(const char* path, bool defaultValue) const;
    // The options "Export|AdvOptGrp|Fbx|" + "Model", "Material", "Texture", "Shape", "Gobo", "Pivot", "Animation",
    // "Global_Settings" and "EMBEDDED", which a pose-scene write switches off.
    static constexpr int kPoseSceneOptionCount = 9;
    static const char* const kPoseSceneOptions[kPoseSceneOptionCount];
    void SetPoseSceneWrite(bool on) { mPoseSceneWrite = on; }
    // The curve key format of channel blocks: 4004 in the legacy layout, else 4005.
    int ChannelKeyFormat() const;

    // ---- takes and animation channels ----
    bool WriteTakes(FbxScene& scene);
    // The records of every node below the node in one take (the take stack's first layer).
    void WriteNodeTakeChannels(FbxNode& node, FbxAnimLayer* layer);
    // One object's record in a take: "Model", "Texture" or "Material" with its animated properties' channels.
    void WriteObjectTakeChannels(FbxObject& object, const char* recordName, FbxAnimLayer* layer, bool material);
    // The channel block of one record: "Version" 1.1 and each child of the temporary root as a "Channel".
    void WriteChannelBlock(FbxChannelNode& root, bool material);
    // The names of the document's animation stacks in connection order.
    static std::vector<std::string> AnimStackNames(const FbxScene& scene);
    // The spans a take is written with: the take record's, with unset ones computed from the animation (with
    // compute) and kept for the rest of the write. False for a take whose record is not selected, and (without
    // compute) for a take without record or spans computed in this write.
    bool TakeSpansOf(FbxScene& scene, const char* name, FbxTickTimeSpan& local, FbxTickTimeSpan& reference,
                     bool compute);

    // ---- scene information, summary, global settings ----
    // "SceneInfo" of the document information; nothing for null.
    void WriteSceneInfo(FbxDocumentInfo* info);
    // "Thumbnail" of the information's scene thumbnail; nothing without one of a set size.
    void WriteThumbnail(FbxDocumentInfo& info);
    // The "Summary" section after the body of a binary file; false (nothing written) for ASCII files.
    bool WriteSummary(FbxScene& scene, int mediaCount);
    void WriteAmbient(FbxScene& scene);
    void WriteFog(FbxScene& scene);
    // The fields of the "ShadowPlanes" block.
    void WriteShadowPlanes(FbxScene& scene);
    void WriteShadowPlaneFields(const FbxShadowPlane& plane);
    void WriteRendererSettings(FbxScene& scene);
    // "AmbientRenderSettings", "FogOptions" and (with planes) "ShadowPlanes".
    void WriteSceneSettings(FbxScene& scene);

    // ---- characters, constraints, poses ----
    void WriteCharacters(FbxScene& scene);
    // The block of the index-th character's "CHARACTER" record.
    void WriteCharacter(FbxScene& scene, int32_t index);
    // Links of one body group; with legacy, also the entries of the first catalogue version that have no link.
    void WriteCharacterGroup(FbxCharacter& character, int32_t group, FbxScene& scene, bool legacy);
    void WriteCharacterLinkFields(FbxCharacter& character, int32_t id, FbxScene& scene, bool legacy);
    void WriteCharacterParameters(FbxCharacter& character);
    void WriteControlSet(FbxCharacterControlSet& controlSet, FbxScene& scene, bool legacy);
    void WriteControlSetGroup(FbxCharacterControlSet& controlSet, int32_t group, FbxScene& scene, bool legacy);
    void WriteControlSetLinkFields(FbxCharacterControlSet& controlSet, int32_t id, FbxScene& scene);
    void WriteEffector(FbxCharacterControlSet& controlSet, int32_t id, FbxScene& scene);
    void WriteEffectorAux(FbxCharacterControlSet& controlSet, int32_t id, FbxScene& scene);
    void WriteConstraints(FbxScene& scene);
    void WritePoses(FbxScene& scene);
    // 1 when the scene has character poses, else 0.
    int WriteCharacterPoses(FbxScene& scene);

    // ---- model records ----
    void WriteModelSection(FbxNode& node);
    void WriteModelBody(FbxNode& node);
    void WriteShadingFields(FbxNode& node);
    void WriteCulling(FbxNode& node);
    void WriteLimits(FbxNode& node);
    void WriteLookAt(FbxNode& node);
    void WriteAnimatedLists(FbxNode& node);
    void WriteNodeAttribute(FbxNode& node);
    void WriteNodeChannels(FbxNode& node);
    void WriteChildren(FbxNode& node);
    // "Version", "MultiLayer", "MultiTake", "Hidden" (when hidden), "Shading", "Culling" and "Limits".
    void WriteModelHeader(FbxNode& node, bool hidden, int shadingMode);
    void WriteShadingMode(int mode);
    // The node's "Properties" block (containers not in the legacy layout).
    void WriteNodeProperties(FbxNode& node);

    // ---- media, camera switcher, gobos ----
    // The number of media clips written.
    int WriteMedia(FbxScene& scene, bool embed);
    // "Filename", "RelativeFilename" and, when embedding into a binary file, the file's bytes; false when they
    // could not be embedded.
    bool WriteMediaFileFields(const char* path, bool embed);
    // A live-video clip record (no scene holds one).
    void WriteLiveVideo();
    void WriteSwitcherSection(FbxScene& scene);
    void WriteGoboManager(FbxScene& scene);
    void WriteGobos(FbxScene& scene);
    // One light's gobo: its file and draw flags.
    struct Gobo {
        std::string name;
        std::string path;
        bool ground = false;
        bool volumetric = false;
        bool frontFacing = false;
    };
    void WriteGoboFields(const Gobo& gobo);

    // --- FBX 5 node attribute, geometry, texture, material, link, shape and property records ---
    // (FbxWriter5Attributes.cpp, FbxWriter5Geometry.cpp, FbxWriter5Shading.cpp)
    // The material summary a "Material" record holds.
    struct MaterialValues {
        FbxText shadingModel;
        double ambient[3] = {0.0, 0.0, 0.0};
        double diffuse[3] = {0.0, 0.0, 0.0};
        double specular[3] = {0.0, 0.0, 0.0};
        double emissive[3] = {0.0, 0.0, 0.0};
        double shininess = 0.0;
        double alpha = 1.0;
        double reflectivity = 0.0;
    };

    // Attribute writers selected by WriteNodeAttribute; each writes its records into the open "Model" block.
    // A null record without attribute has "Size" 100; the skeleton writer is false for a kind outside 0 to 3.
    bool WriteNull(const FbxNull* null);
    bool WriteMarker(FbxNode& node);
    bool WriteCamera(const FbxCamera& camera, bool producer);
    bool WriteCameraSwitcher(const FbxCameraSwitcher& switcher);
    bool WriteLight(const FbxLight& light);
    bool WriteSkeleton(const FbxSkeleton& skeleton);
    bool WriteSkeletonRoot(const FbxSkeleton& skeleton);
    bool WriteSkeletonLimb(const FbxSkeleton& skeleton);
    bool WriteSkeletonLimbNode(const FbxSkeleton& skeleton);
    bool WriteOpticalReference(const FbxNodeAttribute& reference);
    // Bits 0 to 3: "BackPlateFitImage", "BackPlateCenter", "BackPlateKeepRatio", "BackPlateCrop".
    int32_t CameraDisplayMode(const FbxCamera& camera) const;
    // True when a property of the object with that data type name has a first curve node with a curve.
    bool IsTypeAnimated(const FbxObject& object, const char* typeName) const;

    // Geometry: materials, textures, links, shapes and texture layers first, then the geometry's own fields.
    bool WriteMesh(FbxMesh& mesh);
    bool WriteNurbs(FbxNurbs& nurbs);
    bool WritePatch(FbxPatch& patch);
    bool WriteGeometryCommon(FbxGeometry& geometry);
    bool WriteGeometryLayers(FbxGeometry& geometry);
    bool WriteGeometryLayer(FbxGeometry& geometry, int32_t n);
    bool WriteMeshVertices(FbxMesh& mesh);
    bool WriteMeshNormals(FbxMesh& mesh);
    bool WriteMaterialAssignation(FbxMesh& mesh);
    bool WriteTextureAssignation(FbxMesh& mesh);
    bool WritePolygonVertexIndex(FbxMesh& mesh);
    bool WritePolygonGroups(FbxMesh& mesh);
    bool WriteGeometryUVInfo(FbxMesh& mesh);
    bool WriteVertexColorInfo(FbxMesh& mesh);
    // One patch type name into the open field; nothing for a type outside 0 to 4.
    void WritePatchTypeName(int32_t type);

    // Textures, materials, links, shapes and the "Properties" block.
    bool WriteTexture(const FbxTexture& texture);
    bool WriteMaterial(const FbxSurfaceMaterial& material);
    MaterialValues GetMaterialValues(const FbxSurfaceMaterial& material) const;
    // False, nothing written, for a cluster without link node.
    bool WriteLink(const FbxCluster& cluster);
    bool WriteShape(const FbxShape& shape, const FbxText& name, const FbxGeometry& geometry);
    // Appends the indices below count where the two point lists differ in x, y or z.
    void CollectChangedPoints(const FbxVec4d* geometryPoints, const FbxVec4d* shapePoints, int32_t count,
                              std::vector<int32_t>& out) const;
    bool WriteProperties(const FbxObject& object);

    // Whole-scene passes.
    void FillAnimationFlagMaps(FbxScene& scene);
    void FreeAnimationFlagMaps();
    void PrepareShapeNames(FbxNode& root);
    void RestoreShapeNames(FbxNode& root);
    void ApplyPassword();
    bool WriteSceneGenericPersistence(FbxScene& scene);
    // The scene preparation's passes keep what they change: DestroyCreatedCurveNodes and RestorePivotStates
    // give the scene back as it was (for RestoreScene).
    void CreateTransformCurveNodes(FbxNode& root);
    void DestroyCreatedCurveNodes();
    void ResetPivotStates(FbxNode& root);
    void RestorePivotStates();

    // Removes one " (Bool)", " (Number)", " (Color)", " (Integer)" or " (Vector)" from the end of the text.
    static void StripTypeSuffix(FbxText& text);
    // The position of the first item equal to the text (byte-wise), or -1.
    static int IndexOfText(const char* text, const FbxStringList& list);

    // What the records could not write as the scene holds it (a value missing from its array written as 0, a
    // singular link matrix written as identity), one text each, for the caller of the write.
    const std::vector<std::string>& RecordWarnings() const { return mRecordWarnings; }
    // Writes the records into the given container instead of the writer's own (null: the writer's own again).
    void UseRecordFile(FbxFieldFile* file) { mRecordFile = file; }

private:
    FbxFieldFile& RecordFile();
    void WriteLayerUVs(const FbxGeometry& geometry, const FbxUVChannel& uvs);
    void WritePropertyField(const FbxObjectProperty& property);
    void WarnRecord(const char* what, const char* objectName);

    struct SavedPivotState {
        FbxNode* node;
        int set;
        int32_t state;
    };
    std::vector<FbxObject*> mCreatedCurveNodes;
    std::vector<SavedPivotState> mSavedPivotStates;
    std::vector<std::string> mRecordWarnings;
    FbxFieldFile* mRecordFile = nullptr;
    // Without any container the records go to this unopened one, whose refusals land in the writer's status.
    std::unique_ptr<FbxFieldFile> mUnopenedFile;

public:
    // --- end of FBX 5 node attribute, geometry, texture, material, link, shape and property records ---

private:
    // Reports "Out of disk space" when the status holds a failure after a step; false then.
    bool CheckStep();
    // Puts back the media names the media section gave to textures and video clips.
    void RestoreMediaNames();

    // The spans written for a take whose record left them unset, by take name: the takes section computes them,
    // the summary repeats them; the document's take records stay as they are.
    struct TakeSpans {
        FbxTickTimeSpan local;
        FbxTickTimeSpan reference;
    };
    std::map<std::string, TakeSpans> mTakeSpans;
    // Objects whose media name the media section replaced, with the name they had.
    std::vector<std::pair<FbxObject*, FbxText>> mReplacedMediaNames;

    FbxFieldFile* mContainer = nullptr;
    FbxExporter* mExporter = nullptr;
    bool mPoseSceneWrite = false;
    int mWriteMode = 1;
    // Per texture: translation, rotation, scaling, alpha animated. Filled and emptied within one write.
    std::unordered_map<const FbxTexture*, std::array<bool, 4>> mTextureAnimFlags;
    // Per material: ambient, diffuse, specular, emissive, opacity, shininess, reflectivity animated.
    std::unordered_map<const FbxSurfaceMaterial*, std::array<bool, 7>> mMaterialAnimFlags;
};

} // namespace Tessarine::fbx
