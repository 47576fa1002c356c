#pragma once
// The writer of FBX 7 files (versions 7100 to 7500; binary, ASCII or encrypted binary).
//
// FbxFileWriter7 implements the exporter's writer interface. Its whole working state lives in one object,
// FbxFileWriter7Impl, on which every section and record writer of the FBX 7 write operates: the open container, the
// manager, exporter and status, the options, the definitions table, the reference list, the object identifiers of
// the write and the externals bookkeeping. The record writers of each area live in their own source files and are
// declared below in their area's block.
//
// Object identifiers are numbers of one write (the written scene's root node is 0, the others count from 1 in the
// order the write first references them), so two writes of one scene are byte-identical when the header's time
// stamp is the same (see FbxFileWriter7::SetTimeStamp). Numbers are formatted by the container without the C
// library's locale: a write changes no process-wide state.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxEscape.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTreeMap.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/io/FbxFileWriter.h"
#include "sdk/fbx/writer/records/FbxScenePrep7.h"
#include "sdk/fbx/writer/support/FbxWriterTables.h"
#include "sdk/fbx/writer/records/FbxGeomRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxAudio;
class FbxAudioLayer;
class FbxBindingOperator;
class FbxBindingTable;
class FbxBlendShape;
class FbxBlendShapeChannel;
class FbxCluster;
class FbxContainer;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxGenericNode;
class FbxGlobalSettings;
class FbxImplementation;
class FbxLayeredTexture;
class FbxNode;
class FbxNodeAttribute;
class FbxPose;
class FbxProceduralTexture;
class FbxSceneReference;
class FbxSkin;
class FbxSurfaceMaterial;
class FbxThumbnail;
class FbxVertexCacheDeformer;
class FbxClassHandle;
class FbxDocument;
class FbxExporter;
class FbxFieldFile;
class FbxFileWriter7;
class FbxFormatRegistry;
class FbxIOSettings;
class FbxManager;
class FbxObject;
class FbxObjectProperty;
class FbxProgressTracker;
// The reference list (FbxReaderDefinitions.h): the readers' list of "Reference" entries, which the writers fill with
// the objects of other documents and their "Reference_N" names.
class FbxReferenceList;
class FbxScene;
class FbxStream;

// A property hidden from the file by a scene preparation, found again by its restoration.
struct FbxExcludedProperty {
    FbxObject* owner = nullptr;
    FbxText name;
};

// The events sent through the document's manager around a write: before anything is written and once the write has
// ended (whatever its result). Both carry the document.
class FbxEventPreExport : public FbxEventBase {
public:
    explicit FbxEventPreExport(FbxDocument* document) : mDocument(document) {}
    static int StaticTypeId();
    int GetTypeId() const override { return StaticTypeId(); }
    const char* GetEventName() const override { return "FbxEventPreExport"; }
    FbxDocument* GetDocument() const { return mDocument; }

private:
    FbxDocument* mDocument;
};

class FbxEventPostExport : public FbxEventBase {
public:
    explicit FbxEventPostExport(FbxDocument* document) : mDocument(document) {}
    static int StaticTypeId();
    int GetTypeId() const override { return StaticTypeId(); }
    const char* GetEventName() const override { return "FbxEventPostExport"; }
    FbxDocument* GetDocument() const { return mDocument; }

private:
    FbxDocument* mDocument;
};

// The file version an FBX 7 writer writes for a version identifier: "FBX201100" 7100, "FBX201200" 7200,
// "FBX201300" 7300, "FBX201400" 7400, anything else 7500.
int FbxWriter7FileVersion(const char* versionText);

// Registers the FBX 7 writers ("FBX binary (*.fbx)", "FBX ascii (*.fbx)", "FBX encrypted (*.fbx)") as one plug-in of
// the registry; outFirst and outCount as FbxFormatRegistry::RegisterWriters gives them.
bool RegisterFbxWriter7(FbxFormatRegistry& registry, int& outFirst, int& outCount);
// Registers the FBX 6 writers ("FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)", "FBX 6.0 encrypted (*.fbx)"); defined
// with the FBX 6 writer.
bool RegisterFbxWriter6(FbxFormatRegistry& registry, int& outFirst, int& outCount);

// The state of one FBX 7 writer, handed to every section and record writer.
class FbxFileWriter7Impl {
public:
    FbxFileWriter7Impl(FbxManager& manager, FbxExporter* exporter, FbxFileWriter7& writer, FbxErrorState& status);
    ~FbxFileWriter7Impl();
    FbxFileWriter7Impl(const FbxFileWriter7Impl&) = delete;
    FbxFileWriter7Impl& operator=(const FbxFileWriter7Impl&) = delete;

    // The open file (owned); null until the writer opens one. During WriteBody(document, container) a caller's
    // container stands in for it.
    FbxFieldFile* fieldFile = nullptr;
    FbxManager* manager;
    FbxErrorState* status;
    // The exporter that created the writer; may be null.
    FbxExporter* exporter;
    FbxFileWriter7* writer;
    // The objects of other documents and their "Reference_N" names; made anew by every write.
    std::unique_ptr<FbxReferenceList> references;
    // 0 ASCII, 1 binary, 2 encrypted binary.
    int32_t writeMode = 1;
    // The export options (not owned); may be null, then every option reads as its default.
    FbxIOSettings* options = nullptr;
    // The "Externals" document of a write that collapsed externals; null otherwise.
    FbxDocument* externalsDocument = nullptr;
    // One record per written object type, with the total counted.
    FbxDefinitionTable definitions;
    // The document being written, and the same when it is a scene; null outside a write. (Named apart from the
    // record writers' parameters.)
    FbxScene* writtenScene = nullptr;
    FbxDocument* writtenDocument = nullptr;
    FbxProgressTracker* progress = nullptr;
    // Set while the definitions are counted: property blocks then do not advance the progress.
    bool progressSuppressed = true;
    // Copied from the tracker after every progress step; once set, the remaining object kinds are skipped.
    bool cancelled = false;
    // For every object moved into the externals document, the document it came from.
    FbxTreeMap<FbxObject*, FbxDocument*> externalsMap;
    // The keys of externalsMap in the order the objects were moved: gathering and restoring walk this order, never
    // the addresses, so that every write of a scene moves and restores alike.
    FbxDynArray<FbxObject*> externalsOrder;
    // For every source document, its counterpart inside the externals document.
    FbxTreeMap<FbxDocument*, FbxDocument*> externalsDocumentsMap;
    // The identifiers of the objects of the current write.
    FbxObjectIdTable objectIds;

    // ---- Helpers for every section and record writer ----
    // The options by "|"-separated path, the default when there are no options or no such option.
    bool BoolOption(const char* path, bool defaultValue) const;
    int IntOption(const char* path, int defaultValue) const;
    FbxText TextOption(const char* path, const char* defaultValue) const;
    // The file version being written (section 0's), 7500 before the file is open.
    int FileVersion() const;
    // The four comment lines that open a section in ASCII files: an empty comment, the title, 66 '-', an empty comment.
    void WriteSectionBanner(const char* title);
    // One progress step (unless suppressed) with the object's name; copies the tracker's cancel flag.
    void AdvanceProgress(const FbxObject* object);
    // Status code 1 with the message when the status holds an error; false then.
    bool CheckStatus(const char* message);

    // ==== Sections and identifiers (FbxWriter7Sections.cpp, FbxWriter7Objects.cpp) ====
    bool WriteHeader(FbxDocument* document);
    bool CollapseExternals(FbxDocument* document);
    bool RestoreExternals();
    bool WriteDocumentsSection(FbxDocument* document);
    void CollectDocuments(std::vector<FbxDocument*>& list, FbxDocument* document);
    bool WriteDocumentRecord(FbxDocument* document, bool isNotFirst);
    bool WriteReferencesSection(FbxDocument* document, FbxReferenceList& list);
    void WriteDefinitionsSection(FbxDocument* document);
    void CountDefinitionObjects(FbxDocument* document);
    void CountDocumentObjects(FbxDocument* document, std::vector<FbxDocument*>& walked);
    void SelectTemplateTypes();
    void WriteObjectsSection(FbxDocument* document);
    // The 64-bit identifier of the object in this write: 0 for the written scene's root node.
    int64_t ObjectReference(const FbxObject* object);
    // Opens the object's record: identifier, written name, sub-type and, for instances and objects of other
    // documents, "ReferenceTo" and "Doc" values. The field stays open. False with nothing written for a null name.
    bool WriteObjectHeader(FbxObject* object, const char* recordName, const char* subType);
    // The objects of the class (and derived classes) among the sources of the document and its sub-documents, sorted
    // by instance depth (stable). skip is left out.
    void CollectObjectsOfClass(FbxDocument* document, const FbxClassHandle& classId,
                               std::vector<FbxObject*>& list, const FbxObject* skip = nullptr);
    bool WriteGlobalSettingsInObjects(FbxDocument* document);
    // One pass: the savable objects of class T gathered by CollectObjectsOfClass, each written by the record writer;
    // false when the write is cancelled or there is no document.
    template <typename T>
    bool WriteObjectsOfClass(FbxDocument* document, bool (FbxFileWriter7Impl::*write)(T*));
    // Animation stacks, curves, curve nodes, layers, audio layers and audio, each pass after the one before
    // succeeded.
    bool WriteAnimationObjects(FbxDocument* document);
    bool WriteCaches(FbxDocument* document);

    // ==== Property records and templates (FbxWriter7Properties.cpp) ====
    // One "P" record into the open block; nothing for an invalid or not-saved property.
    void WritePropertyRecord(const FbxObjectProperty& property);
    // "PropertyTemplate" of a class inside the open "ObjectType" block.
    void WritePropertyTemplate(const FbxClassHandle& classId);
    void ApplyArrayCompressionOptions();
    void ApplyPassword();

    // ==== Connections (FbxWriter7Connections.cpp) ====
    void WriteConnectionsSection(FbxDocument* document);
    void WriteObjectConnections(FbxDocument* document, FbxObject* object);
    bool WriteDocumentConnection(FbxDocument* document, FbxDocument* subDocument);
    bool WriteObjectObjectConnection(FbxDocument* document, FbxObject* source, FbxObject* destination);
    bool WriteObjectPropertyConnection(FbxDocument* document, FbxObject* source, const FbxObjectProperty& destination);
    bool WritePropertyObjectConnection(FbxDocument* document, const FbxObjectProperty& source, FbxObject* destination);
    bool WritePropertyPropertyConnection(FbxDocument* document, const FbxObjectProperty& source,
                                         const FbxObjectProperty& destination);
    void WriteConnectionComment(const char* first, const char* second);

    // ==== Record writers the sections call, defined by the record areas in their own files under writer/records. ====
    // takes, animation and scene-wide records
    bool WriteAnimationStack(FbxAnimStack* stack);
    bool WriteAnimationCurve(FbxAnimCurve* curve);
    bool WriteAnimationCurveNode(FbxAnimCurveNode* curveNode);
    bool WriteAnimationLayer(FbxAnimLayer* layer);
    bool WriteGlobalSettings(FbxGlobalSettings* settings);
    bool WriteSceneInfo(FbxDocumentInfo* info);
    bool WriteTakes(FbxDocument* document);
    // geometry, layer element and deformer records
    bool WriteSkin(FbxSkin* skin);
    bool WriteCluster(FbxCluster* cluster);
    bool WriteVertexCacheDeformer(FbxVertexCacheDeformer* deformer);
    bool WriteBlendShape(FbxBlendShape* blendShape);
    bool WriteBlendShapeChannel(FbxBlendShapeChannel* channel);
    bool WriteGeometryWeightedMaps(FbxDocument* document);
    // model, attribute, pose, constraint, character, camera and light records; property block
    bool WritePropertyBlock(FbxObject* object);
    bool WriteNodeAttribute(FbxNodeAttribute* attribute);
    bool WriteModels(FbxScene* scene);
    bool WriteModel(FbxNode* node);
    bool WritePose(FbxPose* pose);
    bool WriteCharacterPoses(FbxScene* scene);
    bool WriteControlSetPlugs(FbxScene* scene);
    bool WriteSelectionNodes(FbxDocument* document);
    bool WriteSelectionSets(FbxDocument* document);
    bool WriteConstraints(FbxDocument* document);
    bool WriteGenericObjects(FbxDocument* document);
    // material, texture, media and other object records
    bool WriteMaterial(FbxSurfaceMaterial* material);
    bool WriteVideos(FbxDocument* document);
    bool WriteFileTexture(FbxFileTexture* texture);
    bool WriteLayeredTexture(FbxLayeredTexture* texture);
    bool WriteProceduralTexture(FbxProceduralTexture* texture);
    bool WriteCache(FbxObject* cache);
    bool WriteImplementation(FbxImplementation* implementation);
    bool WriteBindingTable(FbxBindingTable* table);
    bool WriteBindingOperator(FbxBindingOperator* op);
    bool WriteContainer(FbxContainer* container);
    bool WriteCollections(FbxDocument* document);
    bool WriteSceneReference(FbxSceneReference* reference);
    bool WriteGenericNode(FbxGenericNode* node);
    bool WriteAudioLayer(FbxAudioLayer* layer);
    bool WriteAudio(FbxAudio* audio);
    bool WriteThumbnail(FbxThumbnail* thumbnail);
    bool GatherExternals(FbxDocument* document);

    // --- takes, animation and scene-wide records ---
    // The "Thumbnail" record of the scene information, of each take and (up to "FBX201400") of each animation
    // stack; nothing for a thumbnail without a size.
    bool WriteThumbnailRecord(FbxThumbnail* thumbnail);
    // The keys of an "AnimationCurve" record, in the key format the file version holds.
    void WriteAnimationCurveKeys(FbxAnimCurve* curve);
    // --- end of takes, animation and scene-wide records ---

    // --- geometry, layer element and deformer records ---
    // Geometry bodies inside the "Geometry" record that the attribute writer opened (FbxGeomRecords.h holds the
    // shared bodies, the layer elements and the "Layer" records). False only where nothing could be written: a
    // trimmed surface without its surface or a first boundary curve, a boundary without curves, a shape without
    // base geometry.
    bool WriteMesh(FbxMesh* mesh);
    bool WriteNurbs(FbxNurbs* nurbs);
    bool WriteNurbsSurface(FbxNurbsSurface* surface);
    bool WriteNurbsCurve(FbxNurbsCurve* curve);
    bool WriteTrimNurbsSurface(FbxTrimNurbsSurface* trim);
    bool WriteBoundary(FbxBoundary* boundary);
    bool WriteLine(FbxLine* line);
    bool WritePatch(FbxPatch* patch);
    bool WriteGeometryCommon(FbxGeometryBase* geometry);
    // The records of a geometry attribute of the type (4 mesh, 5 NURBS, 6 patch, 13 curve, 14 trimmed surface,
    // 15 boundary, 16 NURBS surface, 17 shape, 21 line); nothing for other types.
    bool WriteGeometryBody(FbxNodeAttribute* attribute, int32_t type);
    // The shape's arrays inside its "Geometry" record (a nested "Shape" field in FBX 7.1 files).
    bool WriteShape(FbxShape* shape);
    bool WriteGeometryWeightedMapBody(FbxGeometryWeightedMap* map);
    // The numeric form of the version being written (201100 for 7100 ... 201400 for 7400).
    int32_t GeomFileVersion() const;
    FbxGeomRecordWriter GeomRecords();
    // --- end of geometry, layer element and deformer records ---

    // --- model, attribute, pose, constraint, character, camera and light records; property block ---
    // The content of a "Model" block, its shading and culling fields.
    bool WriteModelBody(FbxNode* node);
    bool WriteShading(FbxNode* node);
    bool WriteCulling(FbxNode* node);
    // The type records of an attribute inside its "NodeAttribute" or "Geometry" block.
    bool WriteNodeAttributeBody(FbxNodeAttribute* attribute);
    // "TypeFlags" of a node, of a null attribute ("Null" without one) and of a skeleton (its first node's).
    bool WriteTypeFlags(FbxNode* node);
    bool WriteNullTypeFlags(FbxNodeAttribute* attribute);
    bool WriteSkeletonTypeFlags(class FbxSkeleton* skeleton);
    // The geometry and shape records of an attribute type (the geometry area's writers).
    bool WriteGeometryAttributeBody(FbxNodeAttribute* attribute, int32_t type);
    bool WritePoseNodes(FbxPose* pose);
    bool WriteSelectionNodeBody(class FbxSelectionNode* node);
    bool WriteSelectionSetBody(class FbxSelectionSet* set);
    // One "Constraint" record; the scene decides which character links are written (their nodes must be in it).
    bool WriteConstraint(class FbxConstraint* constraint, FbxObject* scene);
    bool WriteCharacterBody(class FbxCharacter* character, FbxObject* scene);
    bool WriteCharacterPoseBody(class FbxCharacterPose* pose, FbxScene* scene);
    bool WritePoseSceneNode(FbxNode* node, FbxNode* parent);
    // Bodies of the camera, stereo camera, camera switcher and light attributes.
    bool WriteCameraBody(class FbxCamera* camera);
    bool WriteStereoCameraBody(class FbxCameraStereo* camera);
    bool WriteCameraSwitcherBody(class FbxCameraSwitcher* switcher);
    bool WriteLightBody(class FbxLight* light);
    // --- end of model, attribute, pose, constraint, character, camera and light records; property block ---

    // --- material, texture, media and other object records ---
    // The content of a "Video" block: the clip's names as the file carries them (the absolute name given, the
    // relative one computed against the written file's folder) and, with embed, the file's bytes. False only when
    // embedding finds no file or the container refuses it.
    bool WriteVideoBody(class FbxVideo* video, const char* fileName, bool embed);
    // One "Collection" record (the collection pass calls it for objects of exactly the collection class).
    bool WriteCollection(FbxObject* collection);
    // Header with the object's type name, "Version" 100 when asked, progress step and property block.
    bool WriteSimpleRecord(FbxObject* object, const char* recordName, const char* subType, bool version);
    // "BindingTable" and "BindingOperator": version, property block and the entries.
    bool WriteBindingRecord(class FbxBindingTableBase* table, const char* recordName);
    // Externals gathering: the instance sources of the document's objects (sub-documents included) that lie
    // outside it; each object reachable from them is moved once, whatever cycles its source connections form.
    bool GatherExternalSources(FbxDocument* document, FbxTreeMap<const FbxDocument*>& documents);
    // The document standing for the source document inside the externals document (made on first use); null when
    // there is no externals document or it cannot be made.
    FbxDocument* ExternalsCounterpart(FbxDocument* document);
    // Moves the object and everything reachable from it through instance sources and source connections into the
    // target, recording each object's former document in the externals map.
    void MoveIntoDocument(FbxObject* object, FbxDocument* target);
    // The implementations of the gathered objects that lie outside the document, moved beside them.
    bool GatherExternalImplementations(FbxDocument* document);
    // The objects the gathering running now has reached.
    FbxTreeMap<const FbxObject*> gatherVisited;
    // --- end of material, texture, media and other object records ---

    // --- scene preparation ---
    // What the preparation of the current write changed, undone by RestoreScene.
    FbxScenePrep7 scenePrep;
    // --- end of scene preparation ---
};

class FbxFileWriter7 : public FbxFileWriter {
public:
    // writeMode: 0 ASCII, 1 binary, 2 encrypted binary. The status is the exporter's (may be null: the writer's own).
    FbxFileWriter7(FbxManager& manager, FbxExporter* exporter, int writeMode, int writerId,
                   FbxErrorState* status = nullptr);
    ~FbxFileWriter7() override;

    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    void ApplyDefaultOptions() override;
    bool WriteDocument(FbxObject* document) override;
    // Defined with the scene preparation.
    bool PrepareScene(FbxObject* scene) override;
    bool RestoreScene(FbxObject* scene) override;
    bool WriteObjectProperties(FbxObject* object) override;
    void SetOptionsObject(FbxIOSettings* settings) override;
    void SetProgressTracker(FbxProgressTracker* tracker) override;
    bool AcceptsStreams() const override { return true; }
    // Writes the document into the open file, or into the given container for this one write.
    virtual bool WriteBody(FbxObject* document, FbxFieldFile* container = nullptr);

    // Takes effect at the next open.
    void SetWriteMode(int mode);
    int GetWriteMode() const;
    // Clears the object's save flag and remembers it for RestoreScene; nothing for null or an object without it.
    void ExcludeObject(FbxObject* object);

    // The creation time stamp written into the header. Without one the current UTC time is written; with one, two
    // writes of the same scene give the same bytes.
    void SetTimeStamp(const FbxFileHeaderRecord& stamp);
    void ClearTimeStamp() { mHasTimeStamp = false; }
    // The header fields of the file: version, creation time stamp, creator and, for a writer that is not one of the
    // library's own formats, "FlagIOPlugin". A time stamp set on the exporter's header record is used as well.
    void FillHeaderRecord(FbxFileHeaderRecord& header) const;

    FbxFileWriter7Impl& Impl() { return *mImpl; }

    // What the scene preparation keeps for its restoration (filled by PrepareScene, emptied by RestoreScene).
    FbxDynArray<FbxExcludedProperty*> mExcludedProperties;
    FbxDynArray<FbxObject*> mExcludedObjects;
    FbxDynArray<FbxObject*> mCreatedObjects;

private:
    friend class FbxFileWriter7Impl;
    bool Open(const char* path, FbxStream* stream, void* streamData);

    std::unique_ptr<FbxFileWriter7Impl> mImpl;
    FbxFileHeaderRecord mTimeStamp;
    bool mHasTimeStamp = false;
};

} // namespace Tessarine::fbx
