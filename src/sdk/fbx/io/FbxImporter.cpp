/*
 * Opens a scene file, stream or file object through a reader picked from the manager's format
 * registry, then reads its takes, scene information and content. The open calls reset the
 * importer, settle which settings object is in use, create the reader and cache what it reports
 * about axes, units, statistics and version. Take queries and imports work on that reader and open
 * it again from the stored file name when it is gone. An import runs on the caller's thread or on
 * one worker, which must be polled to its end before another import can start. Closing the reader
 * first waits for that worker.
 */
#include "sdk/fbx/io/FbxImporter.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxThread.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Tessarine::fbx {

namespace {

const char* const kCurrentTakeOption = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";

// Folds only A to Z, whatever the locale: 'Q' (81) becomes 'q' (113), and bytes above 127 pass
// unchanged.
int LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool ImporterSameText(const char* a, const char* b)
{
    // Null matches nothing, not even another null, so a missing extension cannot count as equal.
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        const int ca = LowerAscii(static_cast<unsigned char>(*a));
        if (ca != LowerAscii(static_cast<unsigned char>(*b))) return false;
        if (ca == 0) return true;
    }
}

// Builds a T in a block from MemAllocate and answers null when the allocation fails, so callers
// test the result. Such a record must go back through DeleteRecord, not plain delete, because the
// block belongs to MemRelease.
template <typename T, typename... Args>
T* NewRecord(Args&&... args)
{
    void* block = MemAllocate(sizeof(T));
    return block ? ::new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

template <typename T>
void DeleteRecord(T* record)
{
    if (!record) return;
    record->~T();
    MemRelease(record);
}

} // namespace

// ---- FbxIOBase ----

void FbxInstallCoreClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxIOBase>(rows, FbxClassRow::IOBase);
    FbxInstallClassAllocator<FbxImporter>(rows, FbxClassRow::Importer);
}

FbxIOBase::FbxIOBase(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxIOBase::~FbxIOBase() = default;

FbxClassHandle FbxIOBase::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::IOBase); }

FbxClassHandle FbxIOBase::GetClassId() const { return StaticClassId(); }

void FbxIOBase::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    SetObjectFlags(FlagSavable, false);
}

// Only records the name and clears the status; nothing is opened here. A null name is stored as
// empty, which OpenReader later rejects unless it is given a file object.
bool FbxIOBase::OpenFile(const char* fileName, int, FbxIOSettings*)
{
    mFileName = fileName ? fileName : "";
    mStatus.Clear();
    return true;
}

FbxText FbxIOBase::FileName() const { return mFileName; }

// ---- FbxImporter: creation and settings ----

namespace {
// One value shared by all importers. Relaxed order is enough because no other data is published
// along with it.
std::atomic<uint64_t> g_objectMemoryBudget{0};
} // namespace

void FbxImporter::SetObjectMemoryBudget(uint64_t bytes)
{
    g_objectMemoryBudget.store(bytes, std::memory_order_relaxed);
}

uint64_t FbxImporter::GetObjectMemoryBudget()
{
    return g_objectMemoryBudget.load(std::memory_order_relaxed);
}

FbxImporter::FbxImporter(FbxManager* manager, const char* name) : FbxIOBase(manager, name)
{
    mHeaderRecord = NewRecord<FbxFileHeaderRecord>();
}

FbxImporter::~FbxImporter()
{
    // Teardown has run: the worker is joined and the reader, takes and records are gone.
    DestroyTakes();
}

FBX_IMPLEMENT_CLASS(FbxImporter, Importer);

void FbxImporter::ConstructProperties(const FbxObject* cloneSource) { FbxIOBase::ConstructProperties(cloneSource); }

// The order matters: Reset joins the worker and deletes the reader, which may still use the
// settings, and it also writes to the header record. Only then can the record and the importer's
// own settings go, with the base step last.
void FbxImporter::Teardown(bool recursive)
{
    Reset();
    DeleteRecord(mHeaderRecord);
    mHeaderRecord = nullptr;
    DestroyOwnSettings();
    DestroyFileObject();
    FbxIOBase::Teardown(recursive);
}

bool FbxImporter::ConnectNotify(const FbxConnectEvent& event)
{
    // Own settings and scene information are connected to the root property, so something else
    // destroying them shows up here as a disconnect. Dropping the pointers then keeps the importer
    // from using or destroying a dead object. Settings passed in by a caller are not connected by
    // the importer and are left alone here.
    if (event.kind == FbxConnectEvent::Disconnected && event.destination == RootProperty() && event.source.IsRoot()) {
        const FbxObject* source = event.source.GetOwnerObject();
        if (source && source == mIOSettings && !mIOSettingsExternal) {
            mIOSettings = nullptr;
            mIOSettingsExternal = true;
            ShareSettingsWithReader();
        }
        if (source && source == mSceneInfo) mSceneInfo = nullptr;
    }
    return FbxIOBase::ConnectNotify(event);
}

// Lets go of the settings in use but destroys them only when the importer created them. The
// members are cleared and the reader is told before Destroy runs, so the disconnect it causes
// finds no match in ConnectNotify and the reader is not left with a dying object.
void FbxImporter::DestroyOwnSettings()
{
    FbxIOSettings* settings = mIOSettingsExternal ? nullptr : mIOSettings;
    mIOSettings = nullptr;
    mIOSettingsExternal = true;
    ShareSettingsWithReader();
    // While the manager destroys everything it holds, it destroys the settings object itself (maybe already).
    if (settings && !IsTeardownSuspended()) settings->Destroy();
}

// A non-null object replaces the current one and stays the caller's. With null, external settings
// are dropped; own settings are destroyed when keep is true and stay in use when it is false. If
// nothing is left and keep is false, a new default object is created and owned.
void FbxImporter::SetIOSettings(FbxIOSettings* settings, bool keep)
{
    if (settings) {
        // Passing the current object again must not reach DestroyOwnSettings, which would destroy
        // it if the importer owns it.
        if (settings == mIOSettings) return;
        DestroyOwnSettings();
        mIOSettings = settings;
        mIOSettingsExternal = true;
    } else if (mIOSettingsExternal) {
        mIOSettings = nullptr;
    } else if (keep && mIOSettings) {
        DestroyOwnSettings();
        return;
    }
    if (!keep && !mIOSettings) {
        mIOSettings = FbxIOSettings::Create(GetManager(), FbxIOSettings::kRootName);
        mIOSettingsExternal = mIOSettings == nullptr;
        // This connection is what lets ConnectNotify learn that the object was destroyed
        // elsewhere.
        if (mIOSettings) RootProperty().ConnectSrcObject(mIOSettings);
    }
    ShareSettingsWithReader();
}

void FbxImporter::SetMediaFolder(const char* folder) { mMediaFolder = folder ? folder : ""; }

// ---- Opening ----

bool FbxImporter::OpenFile(const char* fileName, int formatIndex, FbxIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    // A negative index asks for detection; if that fails, the native reader is tried. Without a
    // registry the index stays negative and CreateReader reports an unexpected file type.
    if (formatIndex < 0) {
        const FbxFormatRegistry* registry = GetManager() ? GetManager()->GetFormatRegistry() : nullptr;
        if (registry && !registry->DetectReaderFormat(fileName, formatIndex)) formatIndex = registry->NativeReader();
    }
    mFormatIndex = formatIndex;
    // Must follow Reset, which clears the file name, and precede OpenReader, which takes the name
    // from the member.
    FbxIOBase::OpenFile(fileName, formatIndex, settings);
    return OpenReader(nullptr);
}

bool FbxImporter::OpenStream(FbxStream* stream, void* streamData, int formatIndex, FbxIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    if (stream && formatIndex < 0) formatIndex = stream->GetReaderId();
    mFormatIndex = formatIndex;
    if (!stream) {
        mStatus.SetError(FbxErrorState::UnknownError, "Uninitialized filename");
        return false;
    }
    // CloseReader nulls the stream members, so they can be set only after it.
    CloseReader();
    mStream = stream;
    mStreamData = streamData;
    if (!CreateReader()) return false;
    if (!mReader->AcceptsStreams()) {
        mStatus.SetError(FbxErrorState::UnknownError, "Reader doesn't support streams");
        return false;
    }
    if (!mReader->OpenStream(stream, streamData)) {
        mStatus = mReader->GetStatus();
        CloseReader();
        return false;
    }
    return FinishOpen();
}

// The importer takes ownership of the file object: it is deleted when the reader closes or when no
// reader can be created, so the caller must not delete it after a successful hand-over.
bool FbxImporter::OpenFileObject(FbxFileAccess* file, int, FbxIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    mFormatIndex = 0;
    FbxIOBase::OpenFile(file ? file->GetPath() : "", 0, settings);
    return OpenReader(file);
}

bool FbxImporter::CreateReader()
{
    const FbxFormatRegistry* registry = GetManager() ? GetManager()->GetFormatRegistry() : nullptr;
    mReader = registry ? registry->CreateReader(GetManager(), this, mFormatIndex) : nullptr;
    if (!mReader) {
        mStatus.SetError(FbxErrorState::UnknownError, "Unexpected file type");
        DestroyFileObject();
        return false;
    }
    ShareSettingsWithReader();
    return true;
}

// Has to run whenever the settings pointer or the reader changes, as the reader holds a pointer of
// its own. Null is passed on too.
void FbxImporter::ShareSettingsWithReader()
{
    if (mReader) mReader->SetIOSettingsObject(mIOSettings);
}

bool FbxImporter::OpenReader(FbxFileAccess* file)
{
    if (!file && mFileName.IsEmpty()) {
        mStatus.SetError(FbxErrorState::UnknownError, "Uninitialized filename");
        return false;
    }
    CloseReader();
    // Stored only after CloseReader, which deletes the file object held at that time.
    mFileObject = file;
    if (!CreateReader()) return false;
    const bool opened =
            file ? mReader->OpenFileObject(file) : mReader->OpenFileWithOptions(mFileName.GetChars(), OpenMode());
    if (!opened) {
        mStatus = mReader->GetStatus();
        CloseReader();
        return false;
    }
    return FinishOpen();
}

// Caches the reader's answers so that the query methods need not ask it again. Formats other than
// FBX are finished after the version query; for FBX the header record must exist and the major
// version must not exceed kNewestFbxMajorVersion.
bool FbxImporter::FinishOpen()
{
    mReader->QueryAxisAndUnit(&mAxes, &mUnit);
    if (!mReader->QueryTimeMode(mFrameRate)) mFrameRate = 0;
    mReader->QueryStatistics(&mStatistics);
    mReader->QueryFileVersion(mMajor, mMinor, mRevision);
    if (!ReadsFbxFormat()) return true;
    if (!mHeaderRecord) {
        mStatus.SetCode(FbxErrorState::UnknownError);
        return false;
    }
    if (mMajor <= kNewestFbxMajorVersion) {
        FbxFileHeaderRecord& header = *mHeaderRecord;
        header.valid = mReader->QueryHeaderFields(header.text1, header.text2, header.value1, header.value2);
        return true;
    }
    mStatus.SetError(FbxErrorState::UnsupportedFileVersion, "FBX File version %d is not supported in this product",
                     mMajor);
    // CloseReader leaves the version numbers alone, so FileVersion can still tell which version
    // was refused. Only Reset zeroes them.
    CloseReader();
    return false;
}

// Blocks until the thread has ended, and frees the arguments only then because the thread reads
// them. Answers true only when there was a worker to collect, which tells PollImportThread whether
// a result exists.
bool FbxImporter::JoinWorker()
{
    if (!mWorker) return false;
    mWorker->WaitAndClose();
    DeleteRecord(mWorker);
    mWorker = nullptr;
    DeleteRecord(mWorkerArgs);
    mWorkerArgs = nullptr;
    return true;
}

void FbxImporter::DestroyFileObject()
{
    delete mFileObject;
    mFileObject = nullptr;
}

void FbxImporter::CloseReader()
{
    // A running import still uses the reader: wait for it first.
    JoinWorker();
    mImporting.store(false, std::memory_order_release);
    mWorkerResult.store(false, std::memory_order_relaxed);
    // The reader is deleted before the file object below, since it may have been opened on it.
    if (mReader) {
        FbxFileReader* reader = mReader;
        mReader = nullptr;
        delete reader;
    }
    mAxes = FbxFileAxisConvention();
    mUnit = FbxFileUnitScale();
    mStatistics.Clear();
    mFrameRate = 0;
    DestroyFileObject();
    mStream = nullptr;
    mStreamData = nullptr;
    // Forces the next take query to ask the new reader. The copied takes themselves stay until
    // DestroyTakes.
    mTakesRead = false;
}

void FbxImporter::Reset()
{
    CloseReader();
    DestroyTakes();
    mCurrentTakeName.Clear();
    DestroySceneInfo();
    mMajor = mMinor = mRevision = 0;
    mFileName.Clear();
    mStatus.Clear();
    if (mHeaderRecord) mHeaderRecord->Reset();
}

// ---- Takes and scene information ----

void FbxImporter::DestroyTakes() { mTakes.DeleteAll(); }

void FbxImporter::DestroySceneInfo()
{
    FbxObject* info = mSceneInfo;
    mSceneInfo = nullptr;
    if (info && !IsTeardownSuspended()) info->Destroy();
}

// Needs an open reader. Takes are copied, so they outlive the reader's own list, and the previous
// copies are destroyed first: a pointer from TakeAt or SceneInfo is good only until the next
// collection or Reset.
void FbxImporter::CollectTakes()
{
    DestroyTakes();
    if (FbxDynArray<FbxTakeRecord*>* takes = mReader->HeaderTakeList()) {
        for (const FbxTakeRecord* take : *takes) {
            if (!take) continue;
            FbxTakeRecord* copy = NewRecord<FbxTakeRecord>(*take);
            // A copy that could not be added to the array has no owner and is freed at once.
            if (copy && mTakes.Add(copy) < 0) DeleteRecord(copy);
        }
    }
    DestroySceneInfo();
    if (FbxObject* info = mReader->HeaderSceneInfo()) {
        // A copy of the reader's scene information, once the document-information class can be created.
        mSceneInfo = GetManager() ? GetManager()->CreateObject(info->GetClassId(), "") : nullptr;
        if (mSceneInfo) {
            mSceneInfo->Copy(*info);
            RootProperty().ConnectSrcObject(mSceneInfo);
        }
    }
    // The name comes from the settings, not from the take list, so it is read after GetReadOptions
    // has run and is empty without settings.
    mCurrentTakeName = mIOSettings ? mIOSettings->GetTextOption(kCurrentTakeOption, "") : FbxText();
}

// Reads the takes once per opened reader. A failure is not remembered, so the next query tries
// again, including opening the file by its stored name.
bool FbxImporter::EnsureTakes()
{
    if (mTakesRead) return true;
    if (!mReader && !OpenReader(nullptr)) return false;
    if (!mReader->GetReadOptions(true)) {
        mStatus.SetCode(FbxErrorState::UnknownError);
        return false;
    }
    CollectTakes();
    mTakesRead = true;
    return true;
}

int FbxImporter::TakeCount() { return EnsureTakes() ? mTakes.GetCount() : 0; }

FbxTakeRecord* FbxImporter::TakeAt(int index)
{
    if (!EnsureTakes() || index < 0 || index >= mTakes.GetCount()) return nullptr;
    return mTakes[index];
}

void FbxImporter::CurrentTakeName(FbxText& out)
{
    if (EnsureTakes()) {
        out = mCurrentTakeName;
    } else {
        out.Clear();
    }
}

FbxObject* FbxImporter::SceneInfo() { return EnsureTakes() ? mSceneInfo : nullptr; }

bool FbxImporter::PrepareReadOptions(bool ask)
{
    if (!mReader && !OpenReader(nullptr)) return false;
    // The reader's flag is the reverse of ask. A refusal sets the error status only when ask is
    // false.
    if (mReader->GetReadOptions(!ask)) {
        CollectTakes();
        return true;
    }
    if (!ask) mStatus.SetCode(FbxErrorState::UnknownError);
    return false;
}

// ---- Import ----

bool FbxImporter::ImportNow(FbxObject* scene)
{
    if (!mReader && !OpenReader(nullptr)) return false;
    mReader->SetProgressTracker(nullptr);
    if (!mMediaFolder.IsEmpty()) mReader->SetMediaFolder(mMediaFolder.GetChars());
    if (ReadsFbxFormat()) {
        if (!mReader->GetReadOptions(true)) {
            mStatus.SetCode(FbxErrorState::UnknownError);
        } else {
            CollectTakes();
        }
    }
    const bool result = mReader->Read(scene);
    if (!result) mStatus = mReader->GetStatus();
    return result;
}

// Runs on the worker. The result is stored before the release store of mImporting, so a poll that
// sees false through its acquire load also sees the result.
void FbxImporter::ImportThreadRoutine(void* argument)
{
    const auto* args = static_cast<const ImportThreadArgs*>(argument);
    FbxImporter* importer = args->importer;
    const bool result = importer->ImportNow(args->scene);
    importer->mWorkerResult.store(result, std::memory_order_relaxed);
    importer->mImporting.store(false, std::memory_order_release);
}

bool FbxImporter::ImportInto(FbxObject* scene, bool nonBlocking)
{
    // A worker still uses the reader and the status: nothing else starts (and the status is left to the worker)
    // until it is polled to its end.
    if (mImporting.load(std::memory_order_acquire)) return false;
    // An ended worker that was never polled is collected first.
    JoinWorker();
    // The reader is opened here, on the caller's thread: opening closes the old reader, which waits for workers.
    if (!mReader && !OpenReader(nullptr)) return false;
    if (!nonBlocking) return ImportNow(scene);

    // The status is cleared before the worker starts: from then on only the worker writes it.
    mStatus.Clear();
    // Allocated because the worker may use the arguments after this call has returned; JoinWorker
    // frees them.
    mWorkerArgs = NewRecord<ImportThreadArgs>(ImportThreadArgs{this, scene});
    if (!mWorkerArgs) {
        mStatus.SetCode(FbxErrorState::UnknownError);
        return false;
    }
    mWorkerResult.store(false, std::memory_order_relaxed);
    // Set before the thread exists. If it were set afterwards, a quick import could store false
    // first and the flag would then stay true for good.
    mImporting.store(true, std::memory_order_release);
    mWorker = NewRecord<FbxThread>(&ImportThreadRoutine, static_cast<void*>(mWorkerArgs), false);
    // The thread did not start, so no routine will clear the flag or need the arguments; all of it
    // is undone here to let a later import begin.
    if (!mWorker || mWorker->QueryRunning() == FbxThread::kNoThread) {
        DeleteRecord(mWorker);
        mWorker = nullptr;
        DeleteRecord(mWorkerArgs);
        mWorkerArgs = nullptr;
        mImporting.store(false, std::memory_order_release);
        mStatus.SetCode(FbxErrorState::UnknownError);
        return false;
    }
    return true;
}

// Answers true while the import runs. The first call after its end joins the worker and writes
// result; with no worker to collect, result keeps the caller's value.
bool FbxImporter::PollImportThread(bool& result)
{
    if (mImporting.load(std::memory_order_acquire)) return true;
    if (JoinWorker()) result = mWorkerResult.load(std::memory_order_relaxed);
    return false;
}

bool FbxImporter::ImportFbx5Into(FbxObject* scene, FbxFileAccess* file)
{
    (void)scene;
    if (!file) {
        mStatus.SetError(FbxErrorState::UnknownError, "File not created");
    } else {
        mStatus.SetCode(FbxErrorState::UnknownError);
    }
    return false;
}

bool FbxImporter::ReadFbx5Options(FbxFileAccess* file) { return ImportFbx5Into(nullptr, file); }

// ---- What the open file reports ----

void FbxImporter::FileVersion(int& major, int& minor, int& revision) const
{
    // Major versions 1 to 4 are reported as 5.0.0, so a stored 3.0.1 gives 5.0.0 while 7.4.0 is
    // passed on as it is. Before a file is opened the answer is 0.0.0.
    if (mMajor >= 1 && mMajor <= 4) {
        major = 5;
        minor = 0;
        revision = 0;
        return;
    }
    major = mMajor;
    minor = mMinor;
    revision = mRevision;
}

// Each output may be null and is then skipped. Nothing is written unless FinishOpen obtained the
// header fields from an FBX reader.
bool FbxImporter::HeaderInfo(FbxText* text1, FbxText* text2, uint64_t* value1, uint64_t* value2) const
{
    if (!mHeaderRecord || !mHeaderRecord->valid) return false;
    if (text1) *text1 = mHeaderRecord->text1;
    if (text2) *text2 = mHeaderRecord->text2;
    if (value1) *value1 = mHeaderRecord->value1;
    if (value2) *value2 = mHeaderRecord->value2;
    return true;
}

bool FbxImporter::AxisAndUnits(FbxFileAxisConvention* axes, FbxFileUnitScale* unit) const
{
    if (!axes || !unit) return false;
    *axes = mAxes;
    *unit = mUnit;
    return true;
}

bool FbxImporter::ObjectStatistics(FbxObjectStatistics* out) const
{
    if (!out) return false;
    out->CopyFrom(mStatistics);
    return true;
}

bool FbxImporter::FrameRate(int32_t& timeMode) const
{
    // 0 stands for a reader that gave no time mode, and the caller's value is then left as it was.
    if (mFrameRate == 0) return false;
    timeMode = mFrameRate;
    return true;
}

bool FbxImporter::ReadsFbxFormat() const
{
    const FbxFormatRegistry* registry = GetManager() ? GetManager()->GetFormatRegistry() : nullptr;
    return registry && registry->ReaderIsFbx(mFormatIndex);
}

bool FbxImporter::HasNativeExtension() const
{
    const FbxFormatRegistry* registry = GetManager() ? GetManager()->GetFormatRegistry() : nullptr;
    if (!registry) return false;
    // Only the text after the last dot counts: "shot.v2.FBX" compares "FBX", without regard to
    // case, with the native reader's extension. A name without a dot answers false.
    const char* dot = std::strrchr(mFileName.GetChars(), '.');
    return dot && ImporterSameText(dot + 1, registry->ReaderExtension(registry->NativeReader()));
}

} // namespace Tessarine::fbx
