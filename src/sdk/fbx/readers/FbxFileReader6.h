#pragma once
// The reader of FBX 6 files (binary and ASCII) into FBX documents and scenes.
//
// FBX 6 files keep their objects under "Objects" with text names, their links under "Connections" as "Connect"
// records by name, their animation under "Takes", and a summary (counts, take list, scene information) in an
// extension section after the main one. The reader's state that its record readers use is an FbxReaderContext6
// (container, options, progress, templates and the name index); the reader adds what only the open, the pre-reads
// and the read sequence need.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxDocument;
class FbxDocumentInfo;
class FbxFieldFile;
class FbxImporter;
class FbxIOSettings;
class FbxManager;
class FbxObject;
class FbxObjectStatistics;
class FbxProgressTracker;
class FbxPropertyTemplateMap;
class FbxScene;
class FbxTakeRecord;

class FbxFileReader6 : public FbxFileReader {
public:
    // The status record is the caller's and outlives the reader (null: the reader's own); the importer (may be
    // null) gives its settings and its header record.
    FbxFileReader6(FbxManager& manager, FbxImporter* importer, int readerId, FbxErrorState* status = nullptr);
    ~FbxFileReader6() override;

    // ---- The reader interface ----
    void QueryFileVersion(int& major, int& minor, int& revision) override;
    bool OpenFileObject(FbxFileAccess* file) override;
    bool OpenFileWithOptions(const char* fileName, int flags) override;
    bool OpenStream(FbxStream* stream, void* streamData) override;
    bool OpenFileName(const char* fileName) override;
    bool CloseFile() override;
    bool HasOpenFile() const override;
    bool GetReadOptions(bool parse) override;
    bool Read(FbxObject* document) override;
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
    // The read itself, with a caller's container (null: the reader's own; a given one gets no password check and no
    // rewind).
    bool Read(FbxDocument* document, FbxFieldFile* container);

    // ---- Steps of the read, public for the tests ----
    // True when the container is not protected or the password lifts the protection.
    bool CheckPassword(const char* password);
    void PreReadGlobalSettings();
    // False when the file has no summary section (the "Definitions" counts are kept).
    bool PreReadStatistics();
    // The summary of the last extension section that has one: options, header scene information and the take list.
    // False when no extension section holds a "Summary".
    bool ReadSummary();
    // The header scan of a file without a summary: protection, model and device counts, template flag, take list.
    void ScanHeader();
    // The take list of the current "Takes" block and the current-take option.
    void ReadTakeList();
    // Appends a summary section built from the options and take list; false when the container refuses one.
    bool WriteSummarySection();

    FbxReaderContext6& Context() { return mContext; }
    FbxFieldFile* Container() const { return mContainer; }

private:
    FbxFieldFile* NewContainer();
    bool AfterOpen();

    FbxReaderContext6 mContext;
    // The open container (owned); null while no file is open.
    FbxFieldFile* mContainer = nullptr;
    FbxImporter* mImporter;
    bool mPreReadGlobalSettings = false;
    bool mPreReadStatistics = true;
    FbxFileAxisConvention mAxes;
    FbxFileUnitScale mUnit;
    int32_t mTimeMode = 0;
    FbxObjectStatistics* mStatistics = nullptr;
    FbxDynArray<FbxTakeRecord*> mTakes;
    FbxDocumentInfo* mHeaderSceneInfo = nullptr;
    FbxPropertyTemplateMap* mTemplates = nullptr;
};

// The post-read conversions of an FBX 6 scene, in their fixed order (FbxReader6FixUps.cpp).
void ApplyReader6FixUps(FbxReaderContext6& reader, FbxScene* scene);
// Subdivisions take their node's second attribute as base mesh and, with more than two, its last as finest mesh.
void LinkSubdivisionMeshes(FbxScene* scene);
// Blend-shape weights kept as properties named after the target shapes move into the channels' "DeformPercent",
// with their animation.
void MoveBlendShapeWeights(FbxScene* scene);

} // namespace Tessarine::fbx
