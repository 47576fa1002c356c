#pragma once
// The objects section of FBX 7, 6 and 5 files: the object records, their dispatch by type and subtype, and the
// interface between the dispatch and the readers of each kind of record.
//
// The dispatch (FbxReaderObjects.cpp) walks the "Objects" section, decodes each record's header into an
// FbxObjectRecord, creates the object of the record's class (FbxObjectCreation.h: typed creation with the property
// templates, reference objects cloned), hands the object to the content reader of its kind, enters it in the
// reader's index and connects it to its document. The walk visits only the types that "Definitions" lists; FBX 7
// reorders that list first (OrderObjectTypes), FBX 6 and FBX 5 keep the file's order.
//
// ---- How an area adds the readers of its record types ----
// Every content reader the dispatch calls is declared below, by version, with one fixed signature:
//
//     bool ReadXxx7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
//     bool ReadXxx6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
//
// The area that owns a kind of record defines its functions (same names, same signatures) in its own source files;
// nobody edits this file for that. Every declared reader has exactly one definition in the library (a reader with
// nothing of its own to read calls ReadPlainProperties7/6); because the library is static, the function must live
// in a source file of the library (any file: the dispatch's reference pulls it in).
//
// Contract of a content reader: the record's block is current (entered) on the call and must be current again on
// return (end every field begun, leave every block entered); it casts the object to the class the dispatch created
// (the class named next to each declaration, always that class or a subclass); it reads the object's property block
// itself (ReadProperties70 in FBX 7, the version's property reader otherwise) and advances the progress through the
// reader (AdvanceProgress). It answers true when the record was read; false is used only where the declaration
// says so (poses and constraints are destroyed on false). It may set status codes; an earlier code 7 is put back by
// the dispatch when a content reader clears the status.
//
// The creation functions (CreateXxx) make objects whose class the record itself decides (node attributes,
// materials); they answer null to skip the record.

#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTreeMap.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxDocument;
class FbxErrorState;
class FbxFieldFile;
class FbxFileReader;
class FbxIOSettings;
class FbxManager;
class FbxObject;
class FbxProgressTracker;
class FbxPropertyTemplateMap;
class FbxReferenceList;
class FbxScene;
struct FbxFileReader7Private;

// The header of the object record being read, as the dispatch decoded it.
struct FbxObjectRecord {
    // The record's field name ("Model", "Geometry", ...), its subtype ("Mesh", "Skin", may be empty) and the
    // object's name (the full name after its first "::").
    const char* type = "";
    const char* subtype = "";
    const char* name = "";
    // The full name ("Model::Cube"); FBX 6 and 5 know objects by it.
    const char* fullName = "";
    // FBX 7: the record's id; -1 in FBX 6 and 5.
    int64_t id = -1;
    // The object the record's "ReferenceTo" names, or null.
    FbxObject* reference = nullptr;
    // The reference list of the read (null in FBX 5).
    FbxReferenceList* references = nullptr;
    // The document the object goes to, and the same as a scene (null when it is not a scene).
    FbxDocument* container = nullptr;
    FbxScene* scene = nullptr;
    // 7, 6 or 5.
    int version = 7;
};

// The full-name map of FBX 6 and 5 reads: byte-wise comparison of the full names.
struct FbxFullNameLess {
    bool operator()(const FbxText& a, const FbxText& b) const { return (a <=> b) < 0; }
};
using FbxFullNameMap = FbxTreeMap<FbxText, FbxObject*, FbxFullNameLess>;

// The FBX 6 saved camera vectors: every FBX 6 camera read stores its position, up vector and interest position; the
// producer cameras of later models take them. They belong to one reader (its context) and start at zero.
struct FbxSavedCameraVectors {
    double position[3] = {0, 0, 0};
    double up[3] = {0, 0, 0};
    double interest[3] = {0, 0, 0};
};

// The part of an FBX 6 or FBX 5 reader's state that its object readers use. The FBX 6 and FBX 5 readers own one
// each (filled when they open and read) and hand it to every record reader. FBX 5 reads have no templates and no
// progress.
struct FbxReaderContext6 {
    FbxReaderContext6(FbxManager& managerRef, FbxErrorState& statusRef) : manager(&managerRef), status(&statusRef)
    {
        modelTable.SetCaseSensitive(true);
    }
    FbxReaderContext6(const FbxReaderContext6&) = delete;
    FbxReaderContext6& operator=(const FbxReaderContext6&) = delete;

    // 6 or 5.
    int version = 6;
    // The open container (not owned); null while no file is open.
    FbxFieldFile* container = nullptr;
    FbxManager* manager;
    FbxErrorState* status;
    // The reader object (FbxFileReader6 or FbxFileReader5), for the readers that need more of it; may be null.
    FbxFileReader* reader = nullptr;
    // The importer's options (not owned); null: every option reads as its default.
    FbxIOSettings* settings = nullptr;
    // Not owned; null when none. Progress is reported only while outsideObjectsPass is false (FBX 6 only).
    FbxProgressTracker* progress = nullptr;
    bool outsideObjectsPass = true;
    // Property templates by class (FBX 6; not owned; null in FBX 5).
    FbxPropertyTemplateMap* templates = nullptr;

    // ---- The reader's index ----
    // Objects by full name; an existing key keeps its object. FBX 6 binds "Model::Scene" to the scene's root node.
    FbxFullNameMap fullNameMap;
    // Nodes made from "Model" records, by name.
    FbxSortedNameTable modelTable{20};
    // The vectors of the last FBX 6 camera read (FbxReaderModels*), back to zero when a read starts.
    FbxSavedCameraVectors savedCameraVectors;

    // The options by "|"-separated path, the default when there are no settings or no such option.
    bool BoolOption(const char* path, bool defaultValue) const;
    int IntOption(const char* path, int defaultValue) const;
    FbxText TextOption(const char* path, const char* defaultValue) const;
    // Advances the progress tracker by 1.0 with the object's name, only while the objects section is read.
    void AdvanceProgress(const FbxObject* object);
    // The container's file name, for "File is corrupted %s"; empty without a file.
    const char* FileName() const;
};

// Keeps the status code a record started with: when the record's readers clear the status, the earlier code and
// message are put back on destruction (a corrupted file stays reported as such).
class FbxKeptStatus {
public:
    explicit FbxKeptStatus(FbxErrorState& status);
    ~FbxKeptStatus();
    FbxKeptStatus(const FbxKeptStatus&) = delete;
    FbxKeptStatus& operator=(const FbxKeptStatus&) = delete;

private:
    FbxErrorState* mStatus;
    FbxErrorState mKept; // code, message and place
};

// ---- The reader's index ----

// FBX 7: RegisterObject and FindObjectById are declared with the reader (FbxFileReader7.h). Registers the object
// and connects it as a source of the container's root property.
void RegisterAndConnectObject(FbxFileReader7Private& reader, int64_t id, FbxObject* object, FbxObject* container);
// The id of a registered object; -1 when it has none.
int64_t FindIdOfObject(const FbxFileReader7Private& reader, const FbxObject* object);
// The node made from the "Model" record of that name; null when none.
FbxObject* FindModelByName(FbxFileReader7Private& reader, const char* name);
FbxObject* FindModelByName(FbxReaderContext6& reader, const char* name);
// FBX 6 and 5: enters (full name -> object) unless the name is mapped already; the object of a full name.
void MapObject(FbxReaderContext6& reader, const char* fullName, FbxObject* object);
FbxObject* FindObjectByFullName(const FbxReaderContext6& reader, const char* fullName);

// ---- The section walks ----

// FBX 7: ReadObjects is declared with the reader (FbxFileReader7.h). Puts "NodeAttribute", "Model", "Material",
// "ProceduralTexture", "Texture", "Video" first and "Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"
// last, the others keeping their order between.
void OrderObjectTypes(FbxStringList& objectTypes);
// Creates and reads one FBX 7 object; always true.
bool ReadObject7(FbxFileReader7Private& reader, const FbxObjectRecord& record);
// FBX 6: every record of every listed type, in the list's order; true.
bool ReadObjects6(FbxReaderContext6& reader, FbxDocument* document, FbxStringList& objectTypes,
                  FbxReferenceList* references);
bool ReadObject6(FbxReaderContext6& reader, const FbxObjectRecord& record);
// FBX 5: one record (the FBX 5 reader walks the section); the document must be a scene; true.
bool ReadObject5(FbxReaderContext6& reader, const FbxObjectRecord& record);
// FBX 5 constraint subtypes: 1 position, 2 rotation, 3 scale, 4 parent, 5 single-chain IK, 6 aim, 7 character,
// 0 anything else.
int ConstraintTypeFromName(const char* subtype);

// ---- Record readers of this file: objects that carry nothing but properties ----
bool ReadAnimationStack7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadAnimationLayer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadAnimationCurveNode7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
// The property block, then the curve's keys from the record.
bool ReadAnimationCurve7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadAudioLayer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
// The property block, then embedded "Content" extracted through the container into the media folder.
bool ReadAudio7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadSceneReference7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
// The plain property step: progress, then the property block. FBX 6/5 answers true also without a block.
bool ReadPlainProperties7(FbxFileReader7Private& reader, FbxObject& object);
bool ReadPlainProperties6(FbxReaderContext6& reader, FbxObject& object);

// ---- Content readers of the other areas ----
// Each is called with the record's block current, after the object was created; the class given is the object's.

// Models and node attributes (FbxReaderModels*).
// FbxNode, given the subtype and the reference list in the record.
bool ReadNode7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadNode6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// The node attribute of the record's subtype (typed creation with the templates, the reference object honoured);
// null skips the record. Then its content.
FbxObject* CreateNodeAttribute7(FbxFileReader7Private& reader, const FbxObjectRecord& record);
FbxObject* CreateNodeAttribute6(FbxReaderContext6& reader, const FbxObjectRecord& record);
bool ReadNodeAttribute7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadNodeAttribute6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// FbxGenericNode.
bool ReadGenericNode7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadGenericNode6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// The scene's FbxGlobalSettings from an FBX 6 "GlobalSettings" object record (FBX 7 uses ReadGlobalSettings).
bool ReadGlobalSettings6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);

// Poses (FbxReaderPoses*): false destroys the pose.
// FbxCharacterPose.
bool ReadCharacterPose7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadCharacterPose6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// FbxPose, its kind already set (bind pose when the subtype is "BindPose").
bool ReadPose7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadPose6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);

// Mesh geometry (FbxReaderMesh*): FbxMesh.
bool ReadMesh7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadMesh6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// Surfaces (FbxReaderSurfaces*): FbxNurbs ("Nurb"), FbxNurbsSurface, FbxPatch, FbxNurbsCurve, FbxTrimNurbsSurface,
// FbxBoundary, FbxLine (FBX 7 only); the record's subtype tells which. FBX 6 "Subdiv": FbxSubDiv.
bool ReadGeometrySurface7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadGeometrySurface6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadSubDiv6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// Deformers (FbxReaderDeformers*): FbxShape (FBX 7 "Geometry"/"Shape"); FbxSkin, FbxCluster,
// FbxVertexCacheDeformer, FbxBlendShape, FbxBlendShapeChannel by the subtype.
bool ReadShape7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadDeformer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadDeformer6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// FbxCache: its properties; a missing absolute name is looked for beside the FBX file (FbxReaderCache.cpp).
bool ReadCache7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadCache6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// An FbxConstraint of the class registered for the subtype; false destroys it.
bool ReadConstraint7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadConstraint6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);

// Shading (FbxReaderShading*).
// The material of the record's subtype; when the reference object is an FbxSurfaceMaterial, built from it. Null
// skips the record.
FbxObject* CreateMaterial7(FbxFileReader7Private& reader, const FbxObjectRecord& record);
FbxObject* CreateMaterial6(FbxReaderContext6& reader, const FbxObjectRecord& record);
bool ReadMaterial7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadMaterial6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// FbxFileTexture, FbxLayeredTexture, FbxProceduralTexture (FBX 7), by the record's type.
bool ReadTexture7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadTexture6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// FbxVideo.
bool ReadVideo7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadVideo6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// FbxContainer.
bool ReadContainer7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadContainer6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// FbxImplementation, FbxBindingTable, FbxBindingOperator, by the record's type.
bool ReadImplementation7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadImplementation6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// Characters (FbxReaderCharacters*): FbxCharacter.
bool ReadCharacter7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadCharacter6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);

// Small records and scene information (FbxReaderSmallRecords*, FbxReaderSceneInfo*): FbxSelectionNode,
// FbxSelectionSet, FbxCollection, FbxDocument by the record's type and subtype; FbxThumbnail.
bool ReadSmallRecord7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadSmallRecord6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadThumbnail7(FbxFileReader7Private& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadThumbnail6(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
// The FBX 6/5 "SceneInfo" object record as a new document information object (null: none).
FbxObject* ReadSceneInfoRecord6(FbxReaderContext6& reader, const FbxObjectRecord& record);

// The property block of an FBX 6 or FBX 5 object record (FbxReaderProperties*), attribute properties accepted.
bool ReadProperties6(FbxReaderContext6& reader, FbxObject& object);

// FBX 5 records (FbxReader5Models*, FbxReader5Mesh* and the areas above): FbxNode ("Model", already connected and
// in the models table), FbxSurfacePhong ("Material"), FbxFileTexture, FbxVideo, FbxSkin/FbxCluster, the constraint
// classes of ConstraintTypeFromName.
bool ReadNode5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadMaterial5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadTexture5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadVideo5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadDeformer5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadConstraint5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadCharacter5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadCharacterPose5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);
bool ReadPose5(FbxReaderContext6& reader, FbxObject& object, const FbxObjectRecord& record);

} // namespace Tessarine::fbx
