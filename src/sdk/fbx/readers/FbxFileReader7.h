#pragma once
// The reader of FBX 7 files (binary and ASCII) into FBX documents and scenes.
//
// FbxFileReader7 implements the importer's reader interface. Its whole working state lives in one block,
// FbxFileReader7Private, which every section and record reader of the FBX 7 read receives: the open container, the
// manager, importer and status, the reader's index of the objects read (ids, models by name), the property
// templates, the scene being read, the take list and the IO settings, with small helpers for options and progress.
//
// The read sequence calls one entry point per section; each section's readers live in their own source files and
// declare their further operations in their own headers. The entry points are declared here, grouped by the files
// that define them.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxEscape.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTreeMap.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/readers/FbxReaderShared.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

class FbxDocument;
class FbxDocumentInfo;
class FbxFieldFile;
class FbxFileReader7;
class FbxGlobalSettings;
class FbxImporter;
class FbxIOSettings;
class FbxManager;
class FbxObject;
class FbxObjectStatistics;
class FbxProgressTracker;
class FbxScene;
class FbxTakeRecord;
// Defined by the definitions readers (FbxReaderDefinitions.h): the property templates of one read (class -> template
// object) and the list of objects the file takes from other documents.
class FbxPropertyTemplateMap;
class FbxReferenceList;

// The events sent through the document's manager around a read of an FBX 7 or FBX 6 file: before the sections are
// read, and after a read that succeeded. Both carry the document.
class FbxEventPreImport : public FbxEventBase {
public:
    explicit FbxEventPreImport(FbxDocument* document) : mDocument(document) {}
    static int StaticTypeId();
    int GetTypeId() const override { return StaticTypeId(); }
    const char* GetEventName() const override { return "FbxEventPreImport"; }
    FbxDocument* GetDocument() const { return mDocument; }

private:
    FbxDocument* mDocument;
};

class FbxEventPostImport : public FbxEventBase {
public:
    explicit FbxEventPostImport(FbxDocument* document) : mDocument(document) {}
    static int StaticTypeId();
    int GetTypeId() const override { return StaticTypeId(); }
    const char* GetEventName() const override { return "FbxEventPostImport"; }
    FbxDocument* GetDocument() const { return mDocument; }

private:
    FbxDocument* mDocument;
};

// The state of one FBX 7 reader, handed to every section and record reader.
struct FbxFileReader7Private {
    FbxFileReader7Private(FbxManager& manager, FbxImporter* importer, FbxFileReader7& reader, FbxErrorState& status);
    ~FbxFileReader7Private();
    FbxFileReader7Private(const FbxFileReader7Private&) = delete;
    FbxFileReader7Private& operator=(const FbxFileReader7Private&) = delete;

    // The open container (owned); null while no file is open. During Read(document, container) a caller's container
    // stands in for it.
    FbxFieldFile* container = nullptr;
    FbxManager* manager;
    // The importer that created the reader; null for a reader made without one.
    FbxImporter* importer;
    FbxFileReader7* reader;
    FbxErrorState* status;

    // ---- The reader's index (filled by the objects pass) ----
    // Nodes made from "Model" records, by name (case-sensitive).
    FbxSortedNameTable modelTable{20};
    // Object ids of the file (id 0 is the scene's root node and is never entered) and their inverse; both always
    // describe the same pairs.
    FbxTreeMap<int64_t, FbxObject*> idToObject;
    FbxTreeMap<FbxObject*, int64_t> objectToId;

    // The scene information the header pass read (owned until a read hands it to its document); null when none.
    FbxDocumentInfo* headerSceneInfo = nullptr;
    // The open switches: pre-read the global settings (bit 0) and the statistics (bit 1).
    bool preReadGlobalSettings = false;
    bool preReadStatistics = true;
    // "TempGlobalSettings" (owned): filled by the global-settings pre-read; the axis, unit and time-mode queries
    // answer from it.
    FbxGlobalSettings* tempGlobalSettings = nullptr;
    // The object counts of "Definitions" (owned); null until the statistics pre-read.
    FbxObjectStatistics* statistics = nullptr;
    // Property templates by class (owned, with their template objects); filled by "Definitions", applied when
    // objects are created (NewPropertyTemplateMap). Null only when it could not be made.
    FbxPropertyTemplateMap* templates = nullptr;
    // The document being read when it is a scene; null outside a read.
    FbxScene* scene = nullptr;
    // The takes of the file (owned records), read with the options.
    FbxDynArray<FbxTakeRecord*> takes;
    // The copy of the header scene information handed to the importer (owned); null until the options are read.
    FbxDocumentInfo* sceneInfoCopy = nullptr;
    // The importer's options (not owned); may be null, then every option reads as its default.
    FbxIOSettings* settings = nullptr;
    // Not owned; null when the importer gave none.
    FbxProgressTracker* progress = nullptr;
    // True except while the objects section is read: progress is reported only then.
    bool outsideObjectsPass = true;
    // Set by the objects pass when the progress tracker was cancelled or a record was corrupted.
    bool cancelled = false;
    // Set by the connections reader when it refused a connection that would have made a node its own ancestor: a
    // strict read then fails with code 8.
    bool cycleRefused = false;

    // ---- Helpers for every section reader ----
    // The options by "|"-separated path, the default when there are no settings or no such option.
    bool BoolOption(const char* path, bool defaultValue) const;
    int IntOption(const char* path, int defaultValue) const;
    FbxText TextOption(const char* path, const char* defaultValue) const;
    // Advances the progress tracker by 1.0 with the object's name, only while the objects section is read.
    void AdvanceProgress(const FbxObject* object);
    // Removes the object and its id from both id maps (nothing when it has no id).
    void RemoveFromIdMaps(FbxObject* object);
    // The container's file name, for "File is corrupted %s".
    const char* FileName() const;
};

// The header record of an FBX 7 open: the header fields and the scene information of the header block.
class FbxFileReader7HeaderRecord : public FbxFileHeaderRecord {
public:
    explicit FbxFileReader7HeaderRecord(FbxFileReader7Private& reader) : mReader(&reader) {}
    ~FbxFileReader7HeaderRecord() override;
    void Reset() override;
    // Reads the "SceneInfo" of the header block and keeps it (replacing one kept before); true.
    bool ReadHeaderSceneInfo(FbxFieldFile& file) override;
    // The kept scene information, given up to the caller; null when none.
    FbxDocumentInfo* TakeSceneInfo();

private:
    FbxFileReader7Private* mReader;
    FbxDocumentInfo* mSceneInfo = nullptr;
};

class FbxFileReader7 : public FbxFileReader {
public:
    // The status record is the caller's and outlives the reader (null: the reader's own); the importer (may be
    // null) gives its settings and receives the header fields at open.
    FbxFileReader7(FbxManager& manager, FbxImporter* importer, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReader7() override;

    // ---- The reader interface ----
    void QueryFileVersion(int& major, int& minor, int& revision) override;
    bool OpenFileObject(FbxFileAccess* file) override;
    bool OpenFileWithOptions(const char* fileName, int flags) override;
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFileName(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    bool GetReadOptions(bool parse) override;
    // Reads the open file into the document.
    bool Read(FbxObject* document) override;
    // Reads the object's "Properties70" from the current block (advancing the progress during the objects pass).
    void ReadObjectProperties(FbxObject* object) override;
    bool QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit) override;
    bool QueryStatistics(FbxObjectStatistics* statistics) override;
    bool QueryTimeMode(int32_t& timeMode) override;
    FbxObject* HeaderSceneInfo() override;
    FbxDynArray<FbxTakeRecord*>* HeaderTakeList() override;
    void SetIOSettingsObject(FbxIOSettings* settings) override;
    void SetProgressTracker(FbxProgressTracker* tracker) override;
    void SetMediaFolder(const char* folder) override;
    bool AcceptsStreams() const override { return true; }

    // Reads the options with a caller's container (null: the reader's own).
    bool GetReadOptions(FbxFieldFile* container, bool parse);
    // The read itself, with a caller's container (null: the reader's own; a given one gets no password check).
    bool Read(FbxDocument* document, FbxFieldFile* container);

    // ---- Steps of the read, public for the tests and the other readers ----
    bool ReadHeaderOptions();
    void ReadTakeList();
    bool CheckPassword();
    void PreReadGlobalSettings();
    void PreReadStatistics();

    FbxFileReader7Private& Private() { return *mPrivate; }
    const FbxFileReader7Private& Private() const { return *mPrivate; }

private:
    bool OpenWith(int how, const char* path, FbxFileAccess* file, FbxStream* stream, void* streamData);
    FbxFieldFile* NewContainer(int variant);

    FbxFileReader7Private* mPrivate;
};

// ---- Section entry points of the FBX 7 read, defined by the section readers' own files ----

// Definitions readers (FbxReaderDefinitions*): documents, references, definitions and the property templates.
FbxPropertyTemplateMap* NewPropertyTemplateMap();
// Destroys the map with its template objects.
void DeletePropertyTemplateMap(FbxPropertyTemplateMap* map);
// Destroys the template objects and empties the map.
void ClearPropertyTemplateMap(FbxPropertyTemplateMap& map);
FbxReferenceList* NewReferenceList();
void DeleteReferenceList(FbxReferenceList* list);
bool ReadDocuments(FbxFileReader7Private& reader, FbxDocument* document);
// Always true.
bool ReadReferences(FbxFileReader7Private& reader, FbxDocument* document, FbxReferenceList& references);
// Resolves the list against the documents the manager knows (other than the document); false when an entry marked
// external is still unresolved afterwards.
bool ResolveReferences(FbxFileReader7Private& reader, FbxDocument* document, FbxReferenceList& references);
// Fills the object-type list (type names in file order, no duplicates) and the property templates; always true.
bool ReadDefinitions(FbxFileReader7Private& reader, FbxDocument* document, FbxStringList& objectTypes);

// Objects section (FbxReaderObjects*): every object record; false when the read was cancelled.
bool ReadObjects(FbxFileReader7Private& reader, FbxDocument* document, FbxStringList& objectTypes,
                 FbxReferenceList& references);
// The reader's index: enters (id, object) in both id maps (an existing key keeps its entry); the object of an id,
// id 0 being the scene's root node.
void RegisterObject(FbxFileReader7Private& reader, int64_t id, FbxObject* object);
FbxObject* FindObjectById(FbxFileReader7Private& reader, int64_t id);

// Property, connection, media and scene-information readers (FbxReaderProperties*, FbxReaderConnections*,
// FbxReaderMedia*, FbxReaderSceneInfo*).
// Reads the "Properties70" field of the current block onto the object; always true.
bool ReadProperties70(FbxFileReader7Private& reader, FbxObject* object);
// The "SceneInfo" field of the current block as a new document info; null when absent.
FbxDocumentInfo* ReadSceneInfo(FbxFileReader7Private& reader);
// "Connections"; always true.
bool ReadConnections(FbxFileReader7Private& reader, FbxDocument* document);
// "Embedding"; true when the status holds no error afterwards.
bool ReadEmbeddedFiles(FbxFileReader7Private& reader, FbxDocument* document);

// Models, poses and scene settings (FbxReaderModels*, FbxReaderPoses*).
// Reads the current "GlobalSettings" block into the settings; true.
bool ReadGlobalSettings(FbxFileReader7Private& reader, FbxGlobalSettings& settings);
// The top-level "Switcher" section into the scene's camera switcher.
bool ReadSwitcher(FbxFileReader7Private& reader, FbxScene* scene);
// The camera-switcher completion among the scene fix-ups.
void RemapCameraSwitcherIndices(FbxFileReader7Private& reader, FbxScene* scene);

// Takes (FbxReaderTakes*): the "Takes" section for the selected take records; always true.
bool ReadTakes(FbxFileReader7Private& reader, FbxDocument* document);

// Scene fix-ups after a successful read into a scene (FbxReader7FixUps*, FbxShapeCompletion*), in their order.
void ApplyReader7FixUps(FbxFileReader7Private& reader, FbxScene* scene);
void RebuildTrimSurfaceRegions(FbxScene* scene);
// Makes every blend-shape target complete: absolute positions of the base's size, normals, weight property moved.
// Indices outside the base's control points are skipped with status code 3.
void CompleteShapes(FbxFileReader7Private& reader, FbxScene* scene);
void FixLayeredTextureAlphas(FbxFileReader7Private& reader, FbxScene* scene);

} // namespace Tessarine::fbx
