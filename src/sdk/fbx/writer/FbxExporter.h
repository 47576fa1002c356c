#pragma once
// FbxExporter writes a document to a file or a caller's stream through a writer of the manager's format registry.
// Opening picks the writer (by the format index, else by the name's extension, else the native writer), hands it
// the export options and the version text, and lets it create the file; exporting lets it write the document and
// closes the file. The outcome of the last operation is in GetStatus(), which the writer reports into directly.

#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxFileReader.h"

namespace Tessarine::fbx {

class FbxFieldFile;
class FbxFileWriter;
class FbxIOSettings;
class FbxProgressTracker;
class FbxStream;

class FbxExporter : public FbxIOBase {
public:
    // Create: a new exporter through the manager, null without a manager. It holds no options until it is given
    // some.
    FBX_DECLARE_CLASS(FbxExporter);
    void ConstructProperties(const FbxObject* cloneSource) override;
    // Closes and destroys the writer and the header record.
    void Teardown(bool recursive) override;

    // ---- Options ----
    // The options stay the caller's (never destroyed here); null forgets them. A writer opened later takes them.
    virtual void SetOptionsObject(FbxIOSettings* settings);
    void UseOptions(FbxIOSettings* settings) { SetOptionsObject(settings); }
    FbxIOSettings* OptionsObject() const { return mOptions; }
    // What an FBX writer puts into the file's header (version, camera resolution, creation time, creator).
    FbxFileHeaderRecord* GetFileHeaderRecord() const { return mHeaderRecord; }
    // The version identifier handed to the writer ("FBX201800"); empty (the default) hands the format's first.
    void SetFileExportVersion(const char* version) { mExportVersion = version ? version : ""; }
    const FbxText& FileExportVersion() const { return mExportVersion; }

    // The caller's progress tracker (not owned), handed to the writer for each export; null (the default) for none.
    void SetProgressTracker(FbxProgressTracker* tracker) { mProgress = tracker; }
    FbxProgressTracker* ProgressTracker() const { return mProgress; }

    // ---- Opening ----
    // A negative format index is found from the text after the name's last '.', else the native writer's. Status
    // 1 "Uninitialized filename" for a null or empty name, "Unexpected file type" when no writer comes of the
    // index; a writer that cannot create the file leaves its report.
    bool OpenFile(const char* fileName, int formatIndex = -1, FbxIOSettings* settings = nullptr) override;
    // The stream stays the caller's; a negative format index takes the stream's own writer id. Status 1 "Writer
    // doesn't support streams" for a writer that writes no streams.
    bool OpenStream(FbxStream* stream, void* streamData, int formatIndex = -1, FbxIOSettings* settings = nullptr);

    // ---- Export ----
    // Hands the writer the progress tracker, lets it write the document, then closes the file and the writer; status 1 "File not opened"
    // without an open writer.
    bool Export(FbxObject* document);
    // Writes the document (a character pose's scene) in the FBX 5 form into another writer's open container, where
    // its records land in the open block. For the duration the container is in the legacy layout and the options
    // "Model", "Material", "Texture", "Shape", "Gobo", "Pivot", "Animation", "Global_Settings" and "EMBEDDED"
    // (of "Export|AdvOptGrp|Fbx|") read false; both get their values back afterwards. Status 1 "File not created"
    // for a missing container, "Out of disk space" for a failed write.
    bool WriteNestedFbx5(FbxObject* document, FbxFieldFile* container);

    FbxFileWriter* Writer() const { return mWriter; }
    int FormatIndex() const { return mFormatIndex; }
    // Closes an open file and destroys the writer.
    void CloseWriter();

protected:
    friend class FbxObject;
    FbxExporter(FbxManager* manager, const char* name);
    ~FbxExporter() override;

private:
    // Creates the writer for mFormatIndex and hands it the options and the version; false (status set) without one.
    bool CreateWriter();

    int32_t mFormatIndex = -1;
    FbxFileWriter* mWriter = nullptr;
    FbxIOSettings* mOptions = nullptr;
    FbxFileHeaderRecord* mHeaderRecord = nullptr;
    FbxText mExportVersion;
    FbxProgressTracker* mProgress = nullptr;
};

} // namespace Tessarine::fbx
