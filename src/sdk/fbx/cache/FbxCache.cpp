/*
 * Opens, closes and describes point cache files in three formats: PC2, Maya and Alembic, the last
 * for reading only. The object's properties hold the two file names and the format, while mState
 * holds one handle slot per format plus the mode and names of the last successful open. Names and
 * format are set first; OpenFile then resolves a path, builds the handle locally and moves it into
 * its slot only on success. The closing and query calls look at the slot of the format set at that
 * moment. A separate raw buffer, with an optional float area beside it, is sized for reads by
 * EnsureReadBuffer.
 */
#include "sdk/fbx/geometry/FbxCache.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "sdk/fbx/cache/FbxCacheState.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxPathTools.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCache, Cache);

namespace {

FbxText Slashed(const FbxText& name)
{
    // Both separators become '/', so the later split into folder and base name meets a single
    // form.
    FbxText result(name);
    result.ReplaceAll("\\", "/");
    return result;
}

// Folder (with a '/' at its end), base name without extension, and the path made of them and the extension.
void SplitCachePath(const FbxText& absolute, const char* extension, FbxText& folder, FbxText& baseName, FbxText& path)
{
    // The extension in the stored name is dropped and the format's own is put on:
    // "C:/sim/cloth.mc" with ".xml" gives "C:/sim/", "cloth" and "C:/sim/cloth.xml".
    folder = FbxPathTools::GetFolderName(absolute.GetChars()) + "/";
    baseName = FbxPathTools::GetFileName(absolute.GetChars(), false);
    path = folder + baseName + extension;
}

// An unknown format also yields ".abc", which does no harm in OpenFile because that format is
// refused before the extension is used.
const char* ExtensionOfFormat(int32_t format)
{
    if (format == FbxCache::eMaxPointCacheV2) return ".pc2";
    if (format == FbxCache::eMayaCache) return ".xml";
    return ".abc";
}

} // namespace

FbxCache::FbxCache(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxCache::~FbxCache()
{
    delete mState;
    mState = nullptr;
    ReleaseReadBuffer();
}

// The base class runs first, then the state starts afresh with empty slots. The format is reset
// only when there is no clone source; otherwise it stays as the base class left it.
void FbxCache::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    ReleaseReadBuffer();
    delete mState;
    mState = new FbxCacheState();
    if (cloneSource == nullptr) CacheFileType.Set(eUnknownFileFormat);
}

void FbxCache::InitPropertyValues(bool force)
{
    FbxObject::InitPropertyValues(force);
    const FbxText empty;
    const int32_t unknown = eUnknownFileFormat;
    CacheFile.StaticInit(this, "CacheFileName", FbxDataTypeHandle(FbxDataTypeIndex::KString), &empty, force);
    CacheFileAbsolutePath.StaticInit(this, "CacheAbsoluteFileName", FbxDataTypeHandle(FbxDataTypeIndex::KString),
                                     &empty, force);
    CacheFileType.StaticInit(this, "CacheFileType", FbxDataTypeHandle(FbxDataTypeIndex::Integer), &unknown, force);
}

// The state is released before it is deleted, and both steps come before the base teardown.
// Nulling the pointer lets the destructor run afterwards without deleting twice.
void FbxCache::Teardown(bool recursive)
{
    if (mState != nullptr) mState->Release();
    delete mState;
    mState = nullptr;
    ReleaseReadBuffer();
    FbxObject::Teardown(recursive);
}

void FbxCache::ReleaseReadBuffer()
{
    if (mRawData != nullptr) MemRelease(mRawData);
    if (mFloatData != nullptr) MemRelease(mFloatData);
    mRawData = nullptr;
    mFloatData = nullptr;
    // The capacities must go to zero together with the pointers: EnsureReadBuffer decides on a new
    // float area by mFloatCapacity alone, so a stale value would leave mFloatData null where
    // floats are expected.
    mRawCapacity = mFloatCapacity = 0;
    mValueCount = mElementSize = mComponentCount = mPointCount = 0;
}

// ---- data types and times ----

int32_t FbxCache::DataTypeElementSize(int32_t dataType)
{
    // Bytes of one number, not of one vector: a double vector has 8 here and 3 components, so 24
    // bytes per point. An unlisted type gives 0, which EnsureReadBuffer refuses.
    switch (dataType) {
    case eDoubleArray:
    case eDoubleVectorArray:
        return 8;
    case eInt32Array:
    case eFloatArray:
    case eFloatVectorArray:
        return 4;
    default:
        return 0;
    }
}

int32_t FbxCache::DataTypeComponentCount(int32_t dataType)
{
    switch (dataType) {
    case eDoubleVectorArray:
    case eFloatVectorArray:
        return 3;
    case eDoubleArray:
    case eInt32Array:
    case eFloatArray:
        return 1;
    default:
        return 0;
    }
}

bool FbxCache::IsFloatDataType(int32_t dataType) { return dataType == eFloatArray || dataType == eFloatVectorArray; }

int32_t FbxCache::ToMayaTicks(const FbxTickTime& time)
{
    // ticks x 6 / 46,186,158 is ticks / 7,697,693 (truncated the same way, without the product overflowing);
    // times beyond the Maya range stop at its ends.
    const int64_t maya = time.Get() / kMayaTickFactor;
    // The clamp has to come before the cast, since a 64-bit quotient outside the 32-bit range
    // would otherwise change its value. Division truncates toward zero: 15,395,385 ticks give 1,
    // and -7,697,692 give 0.
    if (maya > INT32_MAX) return INT32_MAX;
    if (maya < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(maya);
}

// Exact inverse of ToMayaTicks only for whole Maya ticks: 15,395,385 goes to 1 and comes back as
// 7,697,693.
FbxTickTime FbxCache::FromMayaTicks(int64_t mayaTicks) { return FbxTickTime(mayaTicks * kMayaTickFactor); }

// ---- names and format ----

void FbxCache::SetCacheFileName(const char* relativeName, const char* absoluteName, FbxErrorState* status)
{
    // Only the properties change; a cache that is already open stays open until the next OpenFile
    // notices the different names, or until CloseFile. The names are stored as given, and
    // separators are converted when a path is built.
    FbxCacheClear(status);
    CacheFile.Set(FbxText(relativeName));
    CacheFileAbsolutePath.Set(FbxText(absoluteName));
}

void FbxCache::GetCacheFileName(FbxText& relativeName, FbxText& absoluteName) const
{
    relativeName.Clear();
    absoluteName.Clear();
    CacheFile.Get(relativeName);
    CacheFileAbsolutePath.Get(absoluteName);
}

void FbxCache::SetCacheFileFormat(int32_t format, FbxErrorState* status)
{
    // Close an open cache before changing the format. OpenFile, CloseFile and IsOpen look only at
    // the slot of the current format, so a handle opened under the previous one would stay held
    // but out of their sight.
    FbxCacheClear(status);
    CacheFileType.Set(format);
}

int32_t FbxCache::GetCacheFileFormat() const
{
    int32_t format = eUnknownFileFormat;
    CacheFileType.Get(format);
    return format;
}

// ---- opening and closing ----

bool FbxCache::ResolveFilePath(bool reading, const char* extension, FbxText& folder, FbxText& baseName, FbxText& path,
                               FbxErrorState* status) const
{
    // For writing, the path made from the absolute name is accepted without a check, as the file
    // need not exist yet. For reading it must exist, or the relative name gets a second try.
    FbxText relative;
    FbxText absolute;
    GetCacheFileName(relative, absolute);
    relative = Slashed(relative);
    absolute = Slashed(absolute);
    SplitCachePath(absolute, extension, folder, baseName, path);
    if (!reading || FbxFileTools::Exists(path.GetChars())) return true;
    // The stored absolute name is missing: the relative name against the current folder.
    const FbxText firstPath = path;
    // The second try overwrites folder, baseName and path, so callers get the parts of the file
    // that was found. The first path is kept apart for the error text, which names both places
    // searched.
    const FbxText rebuilt = Slashed(FbxPathTools::GetFullPath(relative.GetChars()));
    SplitCachePath(rebuilt, extension, folder, baseName, path);
    if (FbxFileTools::Exists(path.GetChars())) return true;
    if (status != nullptr)
        status->SetError(FbxErrorState::UnknownError, "Cache file not found: %s, %s", firstPath.GetChars(),
                         path.GetChars());
    return false;
}

bool FbxCache::OpenFile(int32_t mode, int32_t distribution, double frameRate, const char* channelName,
                        const char* interpretation, uint32_t sampleCount, uint32_t pointCount, double startFrame,
                        FbxErrorState* status, int32_t dataType, int32_t binaryFormat)
{
    const int32_t format = GetCacheFileFormat();
    const char* extension = ExtensionOfFormat(format);
    FbxCacheClear(status);
    if (mState == nullptr) return false;
    const bool writing = mode != eRead;
    FbxText relative;
    FbxText absolute;
    GetCacheFileName(relative, absolute);
    if (format >= eMaxPointCacheV2 && format <= eAlembic) {
        const bool held = (format == eMaxPointCacheV2 && mState->pc2) || (format == eMayaCache && mState->maya)
                          || (format == eAlembic && mState->alembic);
        // Names are compared as stored, before separators are converted, so "a\b" and "a/b" count
        // as different files. Asking for the same file in the other mode returns false and leaves
        // the open handle as it is.
        if (held) {
            // The same file again: nothing is reopened. Another file: the old one is closed first.
            if (relative.Compare(mState->openedRelative.GetChars()) == 0
                && absolute.Compare(mState->openedAbsolute.GetChars()) == 0)
                return mState->openMode == (writing ? eWrite : eRead);
            CloseFile(nullptr);
        }
    }
    if (format == eUnknownFileFormat) {
        FbxCacheFail(status, kCacheBadFormat);
        return false;
    }
    // Written as a negated comparison so that NaN is refused too, along with zero, negative and
    // vanishingly small rates.
    if (!(frameRate >= DBL_EPSILON)) {
        FbxCacheFail(status, kCacheBadRate);
        return false;
    }
    FbxText folder;
    FbxText baseName;
    FbxText path;
    if (!ResolveFilePath(!writing, extension, folder, baseName, path, status)) return false;
    // Runs after the handle is in its slot. The recorded mode decides whether CloseFile finishes a
    // Maya file and what IsOpenForWrite answers; the recorded names serve the same-file test
    // above.
    auto opened = [&](bool result) {
        if (result) {
            mState->openMode = writing ? eWrite : eRead;
            mState->openedRelative = relative;
            mState->openedAbsolute = absolute;
        }
        return result;
    };

    if (format == eMaxPointCacheV2) {
        auto file = std::make_unique<FbxPC2File>();
        if (!writing) {
            if (!file->Open(path.GetChars(), false)) {
                // A file that is there but refused says where and why; one that cannot be opened says nothing more.
                if (status != nullptr && !file->LastError().empty())
                    status->SetError(FbxErrorState::InvalidFile, "File is corrupted %s", file->LastError().c_str());
                return false;
            }
        } else {
            // The order matters: counts above INT32_MAX are refused before the file is opened,
            // because the header takes signed 32-bit values. The buffer holds three values per
            // point, 3,000 for 1,000 points, multiplied in 64 bits; with no points none is
            // reserved.
            const bool created =
                    pointCount <= INT32_MAX && sampleCount <= INT32_MAX && file->Open(path.GetChars(), true)
                    && file->WriteHeader(static_cast<int32_t>(pointCount), static_cast<int32_t>(sampleCount),
                                         static_cast<float>(startFrame), 1.0f)
                    && (pointCount == 0 || mState->pc2Buffer.Reserve(uint64_t(pointCount) * 3));
            if (!created) {
                if (status != nullptr)
                    status->SetError(FbxErrorState::UnknownError, "Cache file could not be created: %s%s",
                                     folder.GetChars(), baseName.GetChars());
                return false;
            }
        }
        mState->pc2 = std::move(file);
        return opened(true);
    }
    if (format == eMayaCache) {
        if (writing) {
            // Only the folder is looked up here, since the description may not exist before
            // Create.
            folder = FbxCacheDiskFolder(folder);
        } else {
            // The description as the disk names it (letter case included): its folder and base name.
            const FbxText disk = FbxCacheDiskFile(path);
            folder = FbxPathTools::GetFolderName(disk.GetChars()) + "/";
            baseName = FbxPathTools::GetFileName(disk.GetChars(), false);
        }
        auto handle = std::make_unique<FbxMayaCacheFile>();
        if (!writing) {
            if (!handle->Open(baseName.GetChars(), folder.GetChars())) {
                // A description or data file that is there but refused says where and why.
                const std::string error = handle->LastError();
                if (status != nullptr && !error.empty())
                    status->SetError(FbxErrorState::InvalidFile, "File is corrupted %s", error.c_str());
                return false;
            }
            handle->SetFetchFlag(1);
            mState->maya = std::move(handle);
            return opened(true);
        }
        // Maya ticks per frame: the integer part of 6,000 / rate, at least one tick.
        const double ticksPerFrame = std::floor(double(kMayaTicksPerSecond) / frameRate);
        // At 24 frames per second this is 250 ticks, and at 29.97 it is 200 (from 200.2). A rate
        // of 7,000 gives 0 and is refused. The upper bound keeps the cast to int32_t within range.
        if (!(ticksPerFrame >= 1.0 && ticksPerFrame <= double(INT32_MAX))) {
            FbxCacheFail(status, kCacheBadRate);
            return false;
        }
        int32_t channelIndex = -1;
        // Fallbacks: the base name stands in for a missing channel name and "Points" for a missing
        // interpretation. A distribution other than eMCOneFilePerFrame means one file, and a
        // binary format other than eMCC means "mcx".
        const bool created =
                handle->Create(folder.GetChars(), baseName.GetChars(), distribution == eMCOneFilePerFrame ? 1 : 0,
                               binaryFormat == eMCC ? "mcc" : "mcx", static_cast<int32_t>(ticksPerFrame))
                && handle->AddChannel(channelName != nullptr ? channelName : baseName.GetChars(),
                                      interpretation != nullptr ? interpretation : "Points", dataType, channelIndex);
        if (!created) {
            if (status != nullptr)
                status->SetError(FbxErrorState::UnknownError, "Cache file could not be created: %s%s",
                                 folder.GetChars(), baseName.GetChars());
            return false;
        }
        mState->writeInProgress = false;
        mState->maya = std::move(handle);
        return opened(true);
    }
    if (format == eAlembic) {
        if (writing) {
            FbxCacheFail(status, "Alembic Cache file write is not supported");
            return false;
        }
        auto reader = std::make_unique<FbxAlembicReaderCore>(1);
        if (!reader->Open(FbxCacheDiskFile(path).GetChars(), 1, nullptr)) return false;
        mState->alembic = std::move(reader);
        return opened(true);
    }
    return false;
}

bool FbxCache::OpenFileForRead(FbxErrorState* status)
{
    // Only the mode and status matter for reading. The rate of 1.0 is there to pass the rate
    // check, and the read branches use none of the other values.
    return OpenFile(eRead, eMCOneFile, 1.0, nullptr, nullptr, 0, 0, 0.0, status, eDoubleVectorArray, eMCX);
}

bool FbxCache::OpenFileForWriteMaya(int32_t distribution, double frameRate, const char* channelName,
                                    int32_t binaryFormat, int32_t dataType, const char* interpretation,
                                    FbxErrorState* status)
{
    // The format property picks the writer, not the method called, so eMayaCache must be set
    // beforehand. The zero counts and start frame are not used by the Maya branch.
    return OpenFile(eWrite, distribution, frameRate, channelName, interpretation, 0, 0, 0.0, status, dataType,
                    binaryFormat);
}

bool FbxCache::OpenFileForWritePC2(double startFrame, double frameRate, uint32_t sampleCount, uint32_t pointCount,
                                   FbxErrorState* status)
{
    // Needs eMaxPointCacheV2 set beforehand. The channel, distribution and data type arguments are
    // fillers that the PC2 branch does not read.
    return OpenFile(eWrite, eMCOneFile, frameRate, nullptr, nullptr, sampleCount, pointCount, startFrame, status,
                    eDoubleVectorArray, eMCX);
}

bool FbxCache::CloseFile(FbxErrorState* status)
{
    // Returns true on every path, also when nothing is open, so it can be called repeatedly.
    FbxCacheClear(status);
    if (mState == nullptr) return true;
    switch (GetCacheFileFormat()) {
    case eMaxPointCacheV2:
        if (mState->pc2) {
            if (mState->pc2->IsWriting()) mState->pc2->Close();
            mState->pc2.reset();
        }
        break;
    case eMayaCache:
        mState->writeInProgress = false;
        if (mState->maya) {
            // Finish is called only for a cache opened for writing, and before the reset destroys
            // the handle it works on.
            if (mState->openMode == eWrite) mState->maya->Finish();
            mState->maya.reset();
        }
        break;
    case eAlembic:
        mState->writeInProgress = false;
        mState->alembic.reset();
        break;
    default:
        break;
    }
    FbxCacheClear(status);
    return true;
}

bool FbxCache::IsOpen(FbxErrorState* status) const
{
    FbxCacheClear(status);
    const int32_t format = GetCacheFileFormat();
    if (mState != nullptr) {
        if (format == eMaxPointCacheV2 && mState->pc2) return true;
        if (format == eMayaCache && mState->maya) return true;
        if (format == eAlembic && mState->alembic) return true;
    }
    FbxCacheFail(status, kCacheBadFormat);
    return false;
}

// IsOpen must be tested first: it is true only when mState is not null, which the second operand
// relies on.
bool FbxCache::IsOpenForWrite() const { return IsOpen(nullptr) && mState->openMode == eWrite; }

bool FbxCache::GetCacheDistribution(int32_t& distribution, FbxErrorState* status) const
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    distribution = maya->GetDistribution();
    return true;
}

int32_t FbxCache::GetCacheDataFileCount(FbxErrorState* status) const
{
    FbxCacheClear(status);
    if (GetCacheFileFormat() != eMayaCache || mState == nullptr || !mState->maya) return 0;
    const int32_t count = mState->maya->GetFileCount();
    // Entry 0 of the handle's file list is left out: five entries count as four data files, and an
    // empty list gives 0 rather than -1.
    return count > 0 ? count - 1 : 0;
}

bool FbxCache::GetCacheDataFileName(int32_t index, FbxText& relativeName, FbxText& absoluteName, FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status, "The cache file can not be opened");
    if (maya == nullptr) return false;
    if (index < 0 || index >= GetCacheDataFileCount(nullptr)) {
        FbxCacheFail(status, "The file index is invalid");
        return false;
    }
    FbxText name;
    char* copied = nullptr;
    // Shifts past entry 0 to match GetCacheDataFileCount: with four data files, indices 0 to 3 map
    // to entries 1 to 4.
    const bool found = maya->GetFileName(index + 1, copied);
    if (!FbxCacheTakeName(found, copied, name)) {
        FbxCacheFail(status, "Failed to get the cache file's name");
        return false;
    }
    absoluteName = Slashed(name);
    FbxText relative;
    CacheFile.Get(relative);
    // Joins the folder of the stored relative name to the data file's own name: "caches/cloth.xml"
    // and "D:/x/cloth1.mcx" give "caches/cloth1.mcx".
    relativeName = FbxPathTools::GetFolderName(Slashed(relative).GetChars()) + "/"
                   + FbxPathTools::GetFileName(absoluteName.GetChars(), true);
    return true;
}

bool FbxCache::SetFetchFlag(int32_t flag, FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    return maya != nullptr && maya->SetFetchFlag(flag);
}

// ---- the read buffer ----

bool FbxCache::EnsureReadBuffer(uint32_t elementSize, uint32_t componentCount, uint32_t pointCount, bool floatArea)
{
    // Refuses empty shapes, including the zeros that the data type functions return for unknown
    // types.
    if (elementSize == 0 || componentCount == 0 || pointCount == 0) return false;
    // The fast path needs exactly the same shape, not just enough room, because the stored counts
    // describe the current contents.
    if (mRawData != nullptr && elementSize == mElementSize && componentCount == mComponentCount
        && pointCount == mPointCount && (!floatArea || mFloatData != nullptr))
        return true;
    // Multiplied in 64 bits and capped because mValueCount has 32: three components for
    // 2,000,000,000 points make 6,000,000,000 values and are refused.
    const uint64_t values = uint64_t(componentCount) * pointCount;
    if (values > UINT32_MAX) return false;
    const uint64_t bytes = values * elementSize;
    if (bytes > SIZE_MAX) return false;
    // Memory only grows: after 1,000 float vectors (12,000 bytes), a request for 500 reuses the
    // block and just updates the counts. The new block is obtained before the old one is released,
    // so a failed allocation leaves the old buffer and its shape intact. Old contents are not
    // carried over.
    if (mRawData == nullptr || mRawCapacity < bytes) {
        void* grown = MemReallocate(nullptr, static_cast<size_t>(bytes));
        if (grown == nullptr) return false;
        if (mRawData != nullptr) MemRelease(mRawData);
        mRawData = static_cast<unsigned char*>(grown);
        mRawCapacity = bytes;
    }
    mElementSize = elementSize;
    mComponentCount = componentCount;
    mPointCount = pointCount;
    mValueCount = static_cast<uint32_t>(values);
    // An existing float area grows along even when this call does not ask for it, since the fast
    // path checks only that it exists, not its size. mFloatCapacity counts values, whereas
    // mRawCapacity counts bytes.
    if ((floatArea || mFloatData != nullptr) && mFloatCapacity < values) {
        void* grown = MemReallocate(nullptr, static_cast<size_t>(values * sizeof(float)));
        if (grown == nullptr) return false;
        if (mFloatData != nullptr) MemRelease(mFloatData);
        mFloatData = static_cast<float*>(grown);
        mFloatCapacity = values;
    }
    return true;
}

} // namespace Tessarine::fbx
