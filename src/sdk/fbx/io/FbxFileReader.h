#pragma once
// The reader interface: what the importer asks of a file-format reader, in the order of its virtual operations.
// The format registry creates readers through a format's creation callback; the importer owns the reader it got,
// opens the file, stream or file object through it, asks for what the file reports (version, axes and unit, frame
// rate, object counts, takes, scene information, header fields) and finally lets it read into a document. A reader
// reports failures in its own error state, which the importer copies.
//
// Beside it, the small values the interface hands over: the file's header record, its object statistics, and its
// axis convention and unit as plain numbers.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxManager;
class FbxObject;
class FbxStream;
class FbxFileAccess;
class FbxFieldFile;
class FbxTakeRecord;
class FbxProgressTracker;
class FbxIOSettings;

// The file's axis convention as a reader reports it: up, front and coordinate axes (0 X, 1 Y, 2 Z) with their
// signs. All zero (no convention) until a reader reports one.
struct FbxFileAxisConvention {
    int32_t upAxis = 0;
    int32_t upSign = 0;
    int32_t frontAxis = 0;
    int32_t frontSign = 0;
    int32_t coordAxis = 0;
    int32_t coordSign = 0;

    bool operator==(const FbxFileAxisConvention&) const = default;
};

// The file's unit: centimetres per unit and a multiplier.
struct FbxFileUnitScale {
    double centimetres = 1.0;
    double multiplier = 1.0;

    bool operator==(const FbxFileUnitScale&) const = default;
};

// The header fields of a file, filled by the container's header pass ("FBXHeaderExtension") and written by it.
// The first part is the camera resolution: meaningful only while its valid flag is set (the importer's header-field
// query hands over exactly this part).
class FbxFileHeaderRecord {
public:
    FbxFileHeaderRecord() = default;
    virtual ~FbxFileHeaderRecord();
    // Back to invalid, empty texts and zero values.
    virtual void Reset();
    // Called by the container once the header block has been read, with the header block current (so that the
    // record can read more of it); the base does nothing and answers true.
    virtual bool ReadHeaderSceneInfo(FbxFieldFile& file);

    // Camera resolution: valid flag, camera name (text1), resolution mode (text2), width (value1), height (value2).
    bool valid = false;
    FbxText text1;
    FbxText text2;
    uint64_t value1 = 0;
    uint64_t value2 = 0;

    // "FBXVersion".
    int32_t fileVersion = 0;
    // "CreationTimeStamp".
    bool creationTimeStampValid = false;
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    // "Creator".
    FbxText creator;
    // "OtherFlags": "FlagPLE" and "FlagIOPlugin".
    bool flagPLE = false;
    bool flagIOPlugin = false;
};

// The default camera resolution a reader reports: meaningful only while valid is set.
struct FbxCameraResolution {
    bool valid = false;
    FbxText cameraName;
    FbxText mode;
    double width = 0.0;
    double height = 0.0;
};

// The texts of the notification a reader posts when a file names an extension plug-in that is not loaded.
inline constexpr const char* kFbxMissingPluginTitle = "Missing FBX Plug-in Extension";
inline constexpr const char* kFbxMissingPluginText =
        "An FBX extension plug-in used during the import process is missing.";
// The detail of that notification for one plug-in name and version.
FbxText FbxMissingPluginDetail(const char* name, const char* version);

class FbxFileReader {
public:
    // The reader id is the format index the registry created the reader for. Failures are reported in the given
    // status record (the caller's, which must outlive the reader), or in the reader's own when none is given.
    FbxFileReader(FbxManager& manager, int readerId, FbxErrorState* status = nullptr);
    FbxFileReader(const FbxFileReader&) = delete;
    FbxFileReader& operator=(const FbxFileReader&) = delete;

    // ---- The importer's calls, in slot order ----
    // Removes the temporary copy the base OpenFileObject made, if any.
    virtual ~FbxFileReader();
    // The file version; 0, 0, 0 unless the reader knows it.
    virtual void QueryFileVersion(int& major, int& minor, int& revision);
    // Opens on a file object that is already open; the object stays the caller's. When the object's path names a
    // file on disk, that file is opened by name; otherwise the object's bytes, from its start, are copied into a
    // temporary file (prefix "kfbxreader", in the temporary folder) that is opened by name and removed when the
    // reader is destroyed. False for a null or closed object or a failed copy.
    virtual bool OpenFileObject(FbxFileAccess* file);
    // Opens a file by name; bit 0 and bit 1 of the flags are the importer's two open switches. The base ignores
    // the flags and calls OpenFileName.
    virtual bool OpenFileWithOptions(const char* fileName, int flags);
    // Opens on a caller's stream; false unless the reader reads streams.
    virtual bool OpenStream(FbxStream* stream, void* streamData);
    // Opening by name, closing and the open state: every reader gives its own; the base opens nothing.
    virtual bool OpenFileName(const char* fileName);
    virtual bool CloseFile();
    virtual bool HasOpenFile() const;
    // Reads what the file says before the real read (options, takes, scene information); parse is false when
    // only the options are wanted.
    virtual bool GetReadOptions(bool parse) = 0;
    // Fills the document from the open file.
    virtual bool Read(FbxObject* document) = 0;
    // Fills an object's properties from the file (the plug-in parameter objects among others); nothing here.
    virtual void ReadObjectProperties(FbxObject* object);
    // False unless the reader knows them; false as well for a null out.
    virtual bool QueryAxisAndUnit(FbxFileAxisConvention* axes, FbxFileUnitScale* unit);
    virtual bool QueryStatistics(FbxObjectStatistics* statistics);
    // The file's time mode; writes 0 and answers false unless the reader knows one.
    virtual bool QueryTimeMode(int32_t& timeMode);
    // The scene information read by GetReadOptions, still the reader's; null when none.
    virtual FbxObject* HeaderSceneInfo();
    // The takes read by GetReadOptions, still the reader's; null when none.
    virtual FbxDynArray<FbxTakeRecord*>* HeaderTakeList();
    // The default camera resolution as the importer's header fields (camera name, mode, width, height, the sizes
    // as whole pixels); answers its valid flag and writes the outs only when it is set.
    virtual bool QueryHeaderFields(FbxText& text1, FbxText& text2, uint64_t& value1, uint64_t& value2);
    virtual FbxIOSettings* IOSettingsObject() const;
    virtual void SetIOSettingsObject(FbxIOSettings* settings);
    virtual void SetProgressTracker(FbxProgressTracker* tracker);
    // The folder for media that the file embeds.
    virtual void SetMediaFolder(const char* folder);
    virtual bool AcceptsStreams() const;
    // Appends the names of clashing objects below the root, each after "\n    "; true when nothing clashes. The
    // base finds no clash: node names are checked by the readers of scenes.
    virtual bool ListNameClashes(FbxObject* root, FbxText& out);

    // ---- Helpers of the readers ----
    // The name check behind ListNameClashes over the names a reader collected: appends each name that occurs more
    // than once, once, after "\n    "; true when every name differs.
    static bool AppendNameClashes(const char* const* names, int count, FbxText& out);
    // Stores the default camera resolution and marks it valid, unless a valid one is stored already.
    void SetCameraResolution(const char* cameraName, const char* mode, double width, double height);
    // Copies the default camera resolution out while it is valid; answers the valid flag.
    bool QueryCameraResolution(FbxText& cameraName, FbxText& mode, double& width, double& height) const;
    const FbxCameraResolution& CameraResolution() const { return mCameraResolution; }
    // Calls the read-begin (read-end) hook of every plug-in the manager holds with the scene.
    void NotifyPluginsReadBegin(FbxObject* scene);
    void NotifyPluginsReadEnd(FbxObject* scene);
    // Hands the parameters of the extension plug-in of that name and version to it: a temporary object named
    // after the plug-in with " Parameters" is filled by ReadObjectProperties, given to the plug-in and destroyed.
    // False when the manager holds no such plug-in (the file's parameters are skipped).
    bool ReadPluginParameters(const char* name, const char* version);

    // The outcome of the last failed operation, copied by the importer.
    FbxErrorState& GetStatus() { return *mStatus; }
    const FbxErrorState& GetStatus() const { return *mStatus; }
    FbxManager& GetManager() const { return *mManager; }
    int GetReaderId() const { return mReaderId; }

private:
    FbxManager* mManager;
    int mReaderId;
    FbxErrorState mOwnStatus;
    FbxErrorState* mStatus;
    FbxCameraResolution mCameraResolution;
    FbxIOSettings* mIOSettings = nullptr;
    // The copy made by OpenFileObject, removed with the reader.
    FbxText mTemporaryCopy;
};

} // namespace Tessarine::fbx
