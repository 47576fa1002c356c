#pragma once
// FbxImporter reads a file, a caller's stream or an open file object into a scene through a reader of the manager's
// format registry. Opening picks the reader (by the format index, else by the name's extension or the stream's own
// reader id), lets it open the input and report the file version, axes, unit, frame rate, object counts and header
// fields, and refuses FBX files newer than version 7. Importing lets the reader fill the scene, on the caller's
// thread or on a worker thread that the caller polls. The outcome of the last operation is in GetStatus(); when the
// reader fails, its own error state is copied there.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxClassCreation.h"

#include <atomic>
#include <cstdint>

namespace Tessarine::fbx {

class FbxFileAccess;
class FbxIOSettings;
class FbxStream;
class FbxTakeRecord;
class FbxThread;

// Base of the importer and the exporter: the result of the last operation and the name of the last file opened.
class FbxIOBase : public FbxObject {
public:
    static FbxClassHandle StaticClassId();
    FbxClassHandle GetClassId() const override;
    // The base step; objects of these classes are not written to files (object flag 4 cleared).
    void ConstructProperties(const FbxObject* cloneSource) override;

    // Stores the name and clears the status.
    virtual bool OpenFile(const char* fileName, int formatIndex = -1, FbxIOSettings* settings = nullptr);
    virtual FbxText FileName() const;

    FbxErrorState& GetStatus() { return mStatus; }
    const FbxErrorState& GetStatus() const { return mStatus; }

protected:
    friend class FbxObject;
    FbxIOBase(FbxManager* manager, const char* name);
    ~FbxIOBase() override;

    FbxErrorState mStatus;
    FbxText mFileName;
};

class FbxImporter : public FbxIOBase {
public:
    // The major version of the newest FBX files this importer reads.
    static constexpr int kNewestFbxMajorVersion = 7;
    // The memory an import's objects may take, for every importer of the process (0, the start: no bound). The
    // container's read holds a file to it as it reads the records (FbxFieldBudget): a file whose "Objects" blocks
    // hold more records than kObjectBytes each fit in it, or whose records themselves take more, is refused at the
    // record that passes it, before the rest is read and before any object is made.
    static constexpr uint64_t kObjectBytes = 8 * 1024;
    static void SetObjectMemoryBudget(uint64_t bytes);
    static uint64_t GetObjectMemoryBudget();

    // Create: a new importer through the manager, null without a manager; CreateIn: the same in the object's
    // manager with the object as container, null for a null object or manager.
    FBX_DECLARE_CLASS(FbxImporter);
    void ConstructProperties(const FbxObject* cloneSource) override;
    // Waits for a running import, closes the reader and destroys what the importer owns.
    void Teardown(bool recursive) override;
    // The importer's own settings and scene information are connected to it as sources: when something else
    // destroys them, the importer forgets them.
    bool ConnectNotify(const FbxConnectEvent& event) override;

    // ---- Settings ----
    // Given settings are the caller's (never destroyed here) and replace the importer's own. With null: the
    // caller's settings are forgotten; with keep the importer's own are destroyed. Without keep, an importer left
    // without settings makes its own, named "IOSRoot".
    virtual void SetIOSettings(FbxIOSettings* settings, bool keep = false);
    void AdoptIOSettings(FbxIOSettings* settings) { SetIOSettings(settings, true); }
    FbxIOSettings* IOSettingsObject() const { return mIOSettings; }
    bool IOSettingsAreExternal() const { return mIOSettingsExternal; }
    // A null text stores the empty text.
    void SetMediaFolder(const char* folder);
    const FbxText& MediaFolder() const { return mMediaFolder; }
    // Bits 0 and 1 of the mode handed to the reader's open (initially off and on).
    void SetReaderOpenBit0(bool value) { mOpenBit0 = value; }
    void SetReaderOpenBit1(bool value) { mOpenBit1 = value; }

    // ---- Opening ----
    // A negative format index is detected from the text after the name's last '.', else the native reader's.
    bool OpenFile(const char* fileName, int formatIndex = -1, FbxIOSettings* settings = nullptr) override;
    // The stream is the caller's; a negative format index takes the stream's own reader id.
    virtual bool OpenStream(FbxStream* stream, void* streamData, int formatIndex = -1,
                            FbxIOSettings* settings = nullptr);
    // Opens with the first reader of the registry on a file object the caller made with new; the importer owns it
    // from then on, whatever the outcome.
    bool OpenFileObject(FbxFileAccess* file, int unused = 0, FbxIOSettings* settings = nullptr);

    // ---- Import ----
    // Non-blocking: the import runs on a worker thread; poll it with PollImportThread and leave the importer and
    // the scene alone until that answers false. Refused (false, the status left to the worker) while an earlier
    // non-blocking import runs.
    bool ImportInto(FbxObject* scene, bool nonBlocking = false);
    // True while a non-blocking import runs. Once it has ended: waits for the worker, forgets it and writes what
    // the import answered to result; false.
    bool PollImportThread(bool& result);
    // Content in the version-5 FBX form is read by the version-5 reader, which is not part of this library: status
    // 1 ("File not created" without a file object) and false.
    bool ImportFbx5Into(FbxObject* scene, FbxFileAccess* file);
    bool ReadFbx5Options(FbxFileAccess* file);

    // ---- What the open file reports ----
    // Major versions 1 to 4 are reported as 5.0.0.
    void FileVersion(int& major, int& minor, int& revision) const;
    // The header record's fields while it is valid; false (nothing written) otherwise. Null outs are skipped.
    bool HeaderInfo(FbxText* text1, FbxText* text2, uint64_t* value1, uint64_t* value2) const;
    FbxFileHeaderRecord* FileHeaderRecord() const { return mHeaderRecord; }
    // False when either out is null.
    bool AxisAndUnits(FbxFileAxisConvention* axes, FbxFileUnitScale* unit) const;
    bool ObjectStatistics(FbxObjectStatistics* out) const;
    // False while the reader has reported no frame rate.
    bool FrameRate(int32_t& timeMode) const;

    // These read the take list first (opening the reader when none is open); 0, null, the empty text and null
    // when that fails.
    int TakeCount();
    FbxTakeRecord* TakeAt(int index);
    void CurrentTakeName(FbxText& out);
    FbxObject* SceneInfo();
    // Opens the reader when none is open and lets it read its options (parse is the negation of ask); then
    // collects the takes.
    bool PrepareReadOptions(bool ask);

    int FormatIndex() const { return mFormatIndex; }
    bool ReadsFbxFormat() const;
    FbxFileAccess* FileObject() const { return mFileObject; }
    FbxStream* Stream() const { return mStream; }
    void* StreamData() const { return mStreamData; }
    FbxFileReader* Reader() const { return mReader; }
    // The file name's extension equals (any letter case) the native reader's.
    bool HasNativeExtension() const;

    // Destroys the reader (after waiting for a running import) and forgets what it reported and the input.
    void CloseReader();
    // CloseReader, then the takes, the scene information, the file version, the file name and the status.
    void Reset();

protected:
    friend class FbxObject;
    FbxImporter(FbxManager* manager, const char* name);
    ~FbxImporter() override;

private:
    struct ImportThreadArgs {
        FbxImporter* importer;
        FbxObject* scene;
    };

    static void ImportThreadRoutine(void* argument);

    bool OpenReader(FbxFileAccess* file);
    // A reader of the format index from the manager's registry, given the importer's settings; false (status
    // "Unexpected file type") when there is none.
    bool CreateReader();
    // Hands the current settings (maybe none) to the open reader, so that it never keeps settings that are gone.
    void ShareSettingsWithReader();
    // After the reader opened: what it reports, and the FBX version check.
    bool FinishOpen();
    bool EnsureTakes();
    void CollectTakes();
    void DestroyTakes();
    void DestroySceneInfo();
    bool ImportNow(FbxObject* scene);
    // Waits for a worker, then frees it and its arguments; false when there was none.
    bool JoinWorker();
    void DestroyFileObject();
    void DestroyOwnSettings();
    int OpenMode() const { return (mOpenBit0 ? 1 : 0) | (mOpenBit1 ? 2 : 0); }

    int32_t mFormatIndex = -1;
    FbxFileReader* mReader = nullptr;
    FbxText mMediaFolder;
    bool mOpenBit0 = false;
    FbxFileAxisConvention mAxes;
    FbxFileUnitScale mUnit;
    int32_t mFrameRate = 0;
    bool mOpenBit1 = true;
    FbxObjectStatistics mStatistics;
    FbxThread* mWorker = nullptr;
    ImportThreadArgs* mWorkerArgs = nullptr;
    // Written by the worker, read by the caller: the worker stores its result before it clears the flag, and the
    // caller joins the worker before it reads the result.
    std::atomic<bool> mWorkerResult{false};
    std::atomic<bool> mImporting{false};
    FbxFileAccess* mFileObject = nullptr;
    FbxStream* mStream = nullptr;
    void* mStreamData = nullptr;
    bool mTakesRead = false;
    FbxDynArray<FbxTakeRecord*> mTakes;
    FbxObject* mSceneInfo = nullptr;
    FbxText mCurrentTakeName;
    int mMajor = 0;
    int mMinor = 0;
    int mRevision = 0;
    FbxFileHeaderRecord* mHeaderRecord = nullptr;
    FbxIOSettings* mIOSettings = nullptr;
    bool mIOSettingsExternal = true;
};

} // namespace Tessarine::fbx
