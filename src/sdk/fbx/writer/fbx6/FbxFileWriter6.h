#pragma once
// FbxFileWriter6: writes a document as an FBX 6 file (file version 6100), binary, ASCII or encrypted binary.
// The exporter drives it like the FBX 7 writer: creation through the writer registry, options, open, WriteDocument,
// close. All state of one write lives in the writer itself (no process-wide lists, no locale switch): the type
// table of the definitions, the reference list, the objects moved out of sub-documents for the write, and what the
// scene preparation changed so that the restoration puts the caller's scene back exactly as it was.
//
// Files:
//   FbxFileWriter6.cpp          opening, WriteDocument, the body and its sections, object header, sub-documents
//   FbxFileWriter6Support.cpp   type table, moved-objects list, instance depth, merged attributes
//   FbxScenePrep6.cpp           scene preparation and restoration, blend-shape weights
//   FbxPropertyExclusion6.cpp   property exclusion and the FBX 6 name tables
// Record writers of the FBX 6 forms live beside the FBX 7 ones in writer/records, one file per area.

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileWriter.h"
#include "sdk/fbx/writer/records/FbxGeomRecords.h"
#include "sdk/fbx/writer/support/FbxWriterTables.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::fbx {

class FbxDocument;
class FbxExporter;
class FbxFieldFile;
class FbxFormatRegistry;
class FbxNode;
class FbxObject;
class FbxProgressTracker;
class FbxScene;
class FbxStream;
class FbxReferenceList;
class FbxScenePrep6;
class FbxFileHeaderRecord;

// An object moved out of a sub-document into the written document for the write, with its names.
struct FbxMovedObject6 {
    FbxObject* object = nullptr;
    FbxDocument* subDocument = nullptr;
    FbxText oldName;
    FbxText newName;
};

// A property hidden from the file by the FBX 6 preparation: its owner and name, so that the restoration finds it.
struct FbxExcludedProperty6 {
    FbxObject* owner = nullptr;
    FbxText propertyName;
    // The property itself (child properties have no name of their own on the owner).
    FbxObjectProperty property;
};

class FbxFileWriter6 : public FbxFileWriter {
public:
    // Write modes (the registry's creation types 0, 1 and 2 map to binary, ASCII and encrypted binary).
    enum WriteMode : int32_t { ModeAscii = 0, ModeBinary = 1, ModeEncrypted = 2 };

    FbxFileWriter6(FbxManager& manager, FbxExporter* exporter, int writerId, FbxErrorState* status);
    ~FbxFileWriter6() override;

    void SetWriteMode(int mode) { m_writeMode = mode; }
    int WriteModeValue() const { return m_writeMode; }

    // ---- The exporter's calls ----
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    void ApplyDefaultOptions() override;
    bool WriteDocument(FbxObject* document) override;
    bool PrepareScene(FbxObject* scene) override;
    bool RestoreScene(FbxObject* scene) override;
    bool WriteObjectProperties(FbxObject* object) override;
    void SetProgressTracker(FbxProgressTracker* tracker) override { m_progress = tracker; }
    bool AcceptsStreams() const override { return true; }

    // ---- Body and sections ----
    bool WriteBody(FbxDocument* document, FbxFieldFile* container = nullptr);
    bool WriteDocumentDescription(FbxDocument* document);
    bool WriteReferencesSection(FbxDocument* document);
    void CountDefinitionObjects(FbxDocument* document, FbxDefinitionTable& table);
    void SelectGenericTypes(FbxDefinitionTable& table);
    bool WriteDefinitionsSection(FbxDocument* document);
    bool WriteObjectsSection(FbxDocument* document);
    // The object's header field: record name, written name and type name (and "ReferenceTo" with the reference
    // name for an instance whose source is referenced). The field stays open for the caller's block. False for a
    // null record name, or an instance whose source is not in the reference list.
    bool WriteObjectHeader(FbxObject* object, const char* recordName);

    // ---- Sub-documents (FBX 6 files have none: their objects are written as the document's) ----
    void FlattenSubDocuments(FbxDocument* document, std::vector<FbxMovedObject6>& list, bool top);
    void RestoreSubDocuments(FbxDocument* document, std::vector<FbxMovedObject6>& list);

    // ---- Blend-shape weights (preparation and restoration) ----
    void ConvertBlendShapeWeights(FbxScene* scene);
    void RemoveShapeWeightProperties(FbxScene* scene);

    // ---- Support ----
    // 0 for null or an object without an instance source, else its source's depth plus 1.
    static int GetInstanceDepth(const FbxObject* object);
    // Sorts (object, instance depth) pairs by ascending depth: instance sources before their instances, objects of one
    // depth in the order collected.
    static void SortByInstanceDepth(FbxPairArray& objects);
    // False only for a node attribute that hangs under a node and is not separate geometry: its properties are
    // written in its node's "Model" record. True otherwise, also for null.
    static bool IsNotMergedAttribute(const FbxObject* object);
    // A geometry that is neither a mesh, a patch nor a NURBS surface (written as an object of its own).
    static bool IsSeparateGeometry(const FbxObject* object);
    // A constraint of constraint type 7 (character).
    static bool IsCharacterConstraint(const FbxObject* object);

    // ---- Property exclusion and the FBX 6 name tables ----
    // Hides the property from the file (not-saved flag) and records it, unless it is hidden already.
    void ExcludeProperty(FbxObject* owner, const FbxObjectProperty& property);
    // With exclude set: hides the property types the version cannot hold, the class list and the global time
    // markers. Without: gives every recorded property back and the time markers their former flags.
    void ExcludeUnsupportedProperties(FbxScene* scene, bool exclude, int version);
    // True when the name contains one of the ":Leaf<limb>Roll<n>" patterns.
    static bool IsLeafRollNodeName(const char* name);
    // The names of the character properties that FBX 6 files do not hold (171) and the leaf-roll names (40).
    static const std::vector<std::string>& CharacterExclusionNames();
    static const std::vector<std::string>& LeafRollNames();
    // The legacy identifiers that select the property exclusion and the texture conversion.
    static bool IsLegacyVersion(const char* version);
    int ExcludedPropertyCount() const { return static_cast<int>(m_excludedProperties.size()); }

    // ---- State read by the record writers ----
    FbxFieldFile* Container() const { return m_container; }
    FbxScene* Scene() const { return m_scene; }
    FbxExporter* Exporter() const { return m_exporter; }
    bool Properties70() const { return m_properties70; }
    bool SkipInherited() const { return m_skipInherited; }
    FbxDefinitionTable& TypeTable() { return m_typeTable; }
    // The reference list of the write: the reference name given to an object of another document; false when the
    // object is not listed.
    bool FindReference(const FbxObject* object, FbxText& outName) const;
    void AddReference(FbxObject* object, const char* referenceName);
    const std::vector<FbxMovedObject6>& MovedObjects() const { return m_movedObjects; }
    FbxPointerMap& TimeWarpMap() { return m_timeWarpMap; }
    FbxProgressTracker* Progress() const { return m_progress; }
    bool ProgressSuppressed() const { return m_progressSuppressed; }

    // The record writers of the FBX 6 forms, one marked block per area. The entry points listed in a block are the
    // calls the body and the objects section make; each area defines them in its own file and adds what else it
    // needs inside its block. A write operation returns false when the container reports a failure.

    // --- connections (frame) ---
    bool WriteConnectionsSection(FbxDocument* document);
    // The property template of one type of the definitions (written only in the Properties70 form).
    bool WritePropertyTemplate(FbxDefinitionRecord& type);
    // The password step ("Export|AdvOptGrp|Fbx|Password_Enable", "Export|AdvOptGrp|Fbx|Password").
    bool ApplyPassword();
    // Every connection that ends at the object, and the records by kind ("OO", "OP"/"EP", "PO", "PP", "OD").
    void WriteObjectConnections(FbxDocument* document, FbxObject* object);
    bool WriteObjectObjectConnection(FbxDocument* document, FbxObject* source, FbxObject* destination);
    bool WriteObjectPropertyConnection(FbxDocument* document, FbxObject* source, const FbxObjectProperty& destination);
    bool WritePropertyObjectConnection(FbxDocument* document, const FbxObjectProperty& source, FbxObject* destination);
    bool WritePropertyPropertyConnection(FbxDocument* document, const FbxObjectProperty& source,
                                         const FbxObjectProperty& destination);
    bool WriteObjectDocumentConnection(FbxDocument* document, FbxObject* object, FbxDocument* objectDocument);
    // One "Property" record (the property block and the templates call it); the mark adds the letter "N" for
    // properties taken from a node's attribute.
    bool WritePropertyRecord(const FbxObjectProperty& property, bool nodeAttributeMark);
    // --- end connections ---

    // --- takes, animation and scene-wide records (anim) ---
    bool WriteTakes(FbxDocument* document);
    // The "SceneInfo" record of the objects section.
    bool WriteSceneInfo(FbxDocument* document);
    // The scene's "GlobalSettings" record at the end of the objects section.
    bool WriteGlobalSettings(FbxScene* scene);
    // The records inside the "Version5" block.
    bool WriteVersion5Settings(FbxScene* scene);
    // The summary pass after the project section.
    bool WriteSummary(FbxScene* scene);
    // The "Take" records of the animated nodes (the node's channels, then its default attribute's) on the layer;
    // false, writing nothing, for a null document.
    bool WriteTakeModels(FbxDocument* document, class FbxAnimLayer* layer);
    // The object's channels on the layer into the open record: its translation, rotation and scaling in one
    // "Transform" channel, then every other animated property's channel.
    bool WriteObjectChannels(FbxObject* object, class FbxAnimLayer* layer);
    // Whether one of the object's properties has a curve node in the layer with a keyed curve on a channel.
    static bool IsAnimatedOnLayer(const FbxObject* object, class FbxAnimLayer* layer);
    // The document information's "SceneInfo" record (nothing for null).
    bool WriteSceneInfoRecord(class FbxDocumentInfo* info);
    // The "Thumbnail" record of the scene information, the takes and the summary; nothing for a thumbnail without
    // a size.
    bool WriteThumbnailRecord(class FbxThumbnail* thumbnail);
    bool WriteRenderingSettings(FbxScene* scene);
    bool WriteTimeSettings(FbxScene* scene);
    bool WriteRendererSetting(FbxScene* scene);
    // The take records of the write: the document's, with the spans the takes section computed where the document's
    // were unset, and one for every take the document had no record of. The document's own records stay as they
    // were; the summary reads these.
    std::vector<FbxTakeRecord> m_animTakeRecords;
    const FbxTakeRecord* FindWrittenTakeRecord(const char* name) const;
    // --- end takes, animation and scene-wide records ---

    // --- geometry, layer element and deformer records (geom) ---
    // Geometry bodies inside the geometry's record (FbxGeomRecords.h holds the shared bodies, the layer elements
    // and the "Layer" records). False only where nothing could be written: a trimmed surface without its surface
    // or a first boundary curve, a boundary without curves, a shape without base geometry.
    bool WriteMesh(FbxMesh* mesh);
    bool WriteNurbs(FbxNurbs* nurbs);
    bool WriteNurbsSurface(FbxNurbsSurface* surface);
    bool WriteNurbsCurve(FbxNurbsCurve* curve);
    bool WriteTrimNurbsSurface(FbxTrimNurbsSurface* trim);
    bool WriteBoundary(FbxBoundary* boundary);
    bool WritePatch(FbxPatch* patch);
    bool WriteSubdiv(FbxSubDiv* subdiv);
    bool WriteGeometryCommon(FbxGeometryBase* geometry);
    // The records of a geometry attribute of the type (4 mesh, 5 NURBS, 6 patch, 13 curve, 14 trimmed surface,
    // 15 boundary, 16 NURBS surface, 19 subdivision); nothing for other types.
    bool WriteGeometryBody(FbxNodeAttribute* attribute, int32_t type);
    // Every skin, then every cluster, then every vertex-cache deformer of the document.
    bool WriteDeformers(FbxDocument* document);
    bool WriteClusterBody(FbxCluster* cluster);
    // The nested "Shape" field of a blend-shape target, relative to base.
    bool WriteShape(FbxShape* shape, const char* name, FbxGeometry* base);
    bool WriteGeometryWeightedMaps(FbxDocument* document);
    bool WriteGeometryWeightedMapBody(FbxGeometryWeightedMap* map);
    // The shared record bodies, indexing the materials and textures of the node holding the geometry.
    FbxGeomRecordWriter GeomRecords(FbxGeometryBase* geometry);
    // --- end geometry, layer element and deformer records ---

    // --- model, attribute, pose, constraint, character, camera and light records; property block (models) ---
    bool WriteSceneModels(FbxScene* scene);
    bool WriteDocumentModels(FbxDocument* document);
    bool WriteNodeAttributes(FbxDocument* document);
    bool WritePoses(FbxScene* scene);
    bool WriteSelectionNodes(FbxDocument* document);
    bool WriteSelectionSets(FbxDocument* document);
    bool WriteCharacterPoses(FbxDocument* document);
    bool WriteControlSetPlugs(FbxDocument* document);
    bool WriteConstraints(FbxDocument* document);
    // The object's "Properties60" (or "Properties70") block.
    bool WritePropertyBlock(FbxObject* object);
    // "Model" records: the content of one, its shading and culling fields.
    bool WriteModelBody(FbxNode* node);
    bool WriteShading(FbxNode* node);
    bool WriteCulling(FbxNode* node);
    // The type records of an attribute: inside its node's "Model" record, or in its own record for separate
    // geometry, attributes without a node and the attributes of subdivision nodes.
    bool WriteNodeAttributeBody(class FbxNodeAttribute* attribute);
    bool WriteTypeFlags(FbxNode* node);
    bool WriteNullTypeFlags(class FbxNodeAttribute* attribute);
    bool WriteSkeletonTypeFlags(class FbxSkeleton* skeleton);
    // The geometry records of an attribute type (the geometry area's FBX 6 writers).
    bool WriteGeometryAttributeBody6(class FbxNodeAttribute* attribute, int32_t type);
    bool WritePoseNodes(class FbxPose* pose);
    bool WriteSelectionNodeBody(class FbxSelectionNode* node);
    bool WriteSelectionSetBody(class FbxSelectionSet* set);
    bool WriteConstraint(class FbxConstraint* constraint, FbxDocument* scene);
    bool WriteCharacterPoseBody(class FbxCharacterPose* pose, FbxDocument* scene);
    bool WriteCameraBody(class FbxCamera* camera);
    bool WriteStereoCameraBody(class FbxCameraStereo* camera);
    bool WriteCameraSwitcherBody(class FbxCameraSwitcher* switcher);
    bool WriteLightBody(class FbxLight* light);
    // The model whose attribute records are being written inside its "Model" record, null otherwise (the material
    // and texture layer elements index that model's materials and textures).
    FbxNode* CurrentModel() const { return m_currentModel; }
    // Helpers of these records: a bool export option, one progress step, the property selection, one "Model".
    bool BoolOption6(const char* path, bool defaultValue) const;
    void AdvanceProgress6(const FbxObject* object);
    bool WritesProperty6(const class FbxObjectProperty& property, const FbxObject* instanceSource) const;
    void WriteModel6(FbxNode* node);
    FbxNode* m_currentModel = nullptr;
    // --- end model, attribute, pose, constraint, character, camera and light records; property block ---

    // --- material, texture, media and other object records (shade) ---
    // The "Document" records of the document's sub-documents.
    bool WriteDocuments(FbxDocument* document);
    bool WriteGenericNodes(FbxDocument* document);
    bool WriteContainers(FbxDocument* document);
    bool WriteMaterials(FbxDocument* document);
    bool WriteVideos(FbxDocument* document);
    bool WriteTextures(FbxDocument* document);
    bool WriteCaches(FbxDocument* document);
    bool WriteImplementations(FbxDocument* document);
    bool WriteBindingTables(FbxDocument* document);
    bool WriteBindingOperators(FbxDocument* document);
    bool WriteLayeredTextures(FbxDocument* document);
    bool WriteCollections(FbxDocument* document);
    bool WriteThumbnails(FbxDocument* document);
    // One record each (the passes above call them).
    bool WriteMaterial(class FbxSurfaceMaterial* material);
    bool WriteFileTexture(class FbxFileTexture* texture);
    bool WriteLayeredTexture(class FbxLayeredTexture* texture);
    // The content of a "Video" block: the clip's names as the file carries them (the absolute name given, the
    // relative one computed against the written file's folder) and, with embed, the file's bytes.
    bool WriteVideoBody(class FbxVideo* video, const char* fileName, bool embed);
    // False for a thumbnail without a size (nothing written).
    bool WriteThumbnail(class FbxThumbnail* thumbnail);
    // The AND of the embedded shader files' results (true without any).
    bool WriteBindingTable(class FbxBindingTable* table);
    bool WriteBindingOperator(class FbxBindingOperator* op);
    // Header, "Version" 100, progress step and property block.
    bool WriteSimpleRecord6(FbxObject* object, const char* recordName);
    // The "TimeWarps" block of the take of the stack (run by the takes section). Its channels stay in the writer's
    // time-warp table, which is the current one for the take's channel records that follow.
    bool WriteTimeWarps(FbxDocument* document, class FbxAnimStack* stack);
    const class FbxTimeWarpTable* CurrentTimeWarps() const { return m_shadeCurrentTimeWarps; }
    // The time-warp channels of the takes written (destroyed with the writer).
    struct ShadeTimeWarps {
        ShadeTimeWarps();
        ~ShadeTimeWarps();
        ShadeTimeWarps(const ShadeTimeWarps&) = delete;
        ShadeTimeWarps& operator=(const ShadeTimeWarps&) = delete;
        std::unique_ptr<class FbxTimeWarpTable> table;
    };
    ShadeTimeWarps m_shadeTimeWarps;
    const class FbxTimeWarpTable* m_shadeCurrentTimeWarps = nullptr;
    // The layered textures the texture pass wrote, so that the layered-texture pass writes each once.
    std::vector<const FbxObject*> m_shadeLayeredWritten;
    // --- end material, texture, media and other object records ---

private:
    // The container, created on first need with the cache size of the options.
    FbxFieldFile* PrepareContainer();
    // The exporter's header record (the writer's own without an exporter), with file version 6100.
    FbxFileHeaderRecord* HeaderRecord();
    // After a section: any status left set becomes "Out of disk space" and ok false; returns ok.
    bool CheckStatus(bool& ok);
    int PluginCount() const;

    FbxScene* m_scene = nullptr;
    FbxFieldFile* m_container = nullptr; // owned
    FbxExporter* m_exporter = nullptr;
    std::vector<FbxMovedObject6> m_movedObjects;
    std::unique_ptr<FbxReferenceList> m_references;
    FbxDefinitionTable m_typeTable;
    bool m_properties70 = false;
    bool m_skipInherited = false;
    int32_t m_writeMode = ModeBinary;
    std::vector<FbxExcludedProperty6> m_excludedProperties;
    FbxPointerMap m_objectMap{20};
    FbxPointerMap m_nameMap{20};
    FbxPointerMap m_timeWarpMap{20};
    FbxProgressTracker* m_progress = nullptr;
    bool m_progressSuppressed = true;
    // What the scene preparation changed, for the restoration.
    std::unique_ptr<FbxScenePrep6> m_prep;
    std::unique_ptr<FbxFileHeaderRecord> m_ownHeader;
    // The time-marker properties' flags before the exclusion.
    std::vector<std::pair<FbxObjectProperty, bool>> m_timeMarkerFlags;
};

// The FBX 6 file-version identifiers of the writer registry, in order ("FBX201000", "FBX200900", "FBX200611"),
// with their shown names and descriptions; each list null-terminated.
const char* const* FbxWriter6Versions();
const char* const* FbxWriter6VersionLabels();
const char* const* FbxWriter6VersionNotes();

// The creation callback of the FBX 6 entries: creation type 0 binary, 1 ASCII, 2 encrypted binary.
FbxFileWriter* CreateFbxWriter6(FbxManager* manager, FbxExporter* exporter, int creationType, int formatIndex);

// Registers the FBX 6 writers ("FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)", "FBX 6.0 encrypted (*.fbx)") as
// one plug-in of the registry, with the version table above (declared beside RegisterFbxWriter7 as well).
bool RegisterFbxWriter6(FbxFormatRegistry& registry, int& outFirst, int& outCount);

} // namespace Tessarine::fbx
