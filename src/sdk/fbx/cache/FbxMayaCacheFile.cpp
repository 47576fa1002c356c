/*
 * Wraps one awCacheFile so that callers can work with UTF-8 C strings, plain ints and bool
 * results. Open or Create comes first: each sets folder and base name and attaches an
 * awCacheFileIffIO, and the later reads and writes go through the cache to that object. Writing
 * runs as AddChannel, then BeginWrite, Write and EndWrite for each time, and Finish at the end to
 * store the description. Failures of Open that concern the description are kept in mError, while
 * those of the data file stay with the attached reader; LastError joins the two.
 */
#include "sdk/fbx/cache/FbxMayaCacheFile.h"

#include "sdk/fbx/components/aw/awcache/awCacheChannel.h"
#include "sdk/fbx/components/aw/awcache/awCacheFile.h"
#include "sdk/fbx/components/aw/awcache/awCacheFileIffIO.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <cstring>
#include <memory>

namespace Tessarine::fbx {

namespace {

// A null text becomes an empty one, so a null folder means the current folder.
awWideString wide(const char* text) { return awWideString(text != nullptr ? text : "", awEncoding::Utf8); }

// Hands out a heap copy because the wide text is a local or belongs to the cache; the caller frees
// it with MemRelease. When the copy fails, out keeps its old value.
bool copyOut(const awWideString& text, char*& out)
{
    char* copy = MemDuplicateChars(text.utf8Text());
    if (copy == nullptr) return false;
    out = copy;
    return true;
}

} // namespace

// mCache is set here and cleared only by the destructor, which is why the other methods use it
// without a null test.
FbxMayaCacheFile::FbxMayaCacheFile() : mCache(new awCacheFile()) {}

FbxMayaCacheFile::~FbxMayaCacheFile()
{
    // Gives up this handle's reference instead of deleting the cache, whose lifetime is governed
    // by its reference count.
    if (mCache != nullptr) mCache->release();
    mCache = nullptr;
}

// The handle's own message wins, since it tells of a description that stopped Open before a reader
// was attached. Otherwise the reader's message is prefixed with the bare file name: for
// "/caches/shot.mcc" the answer starts with "shot.mcc: ".
std::string FbxMayaCacheFile::LastError() const
{
    if (!mError.empty()) return mError;
    // The cast gives null when no data-file object is attached, and the answer is then empty.
    const auto* reader = dynamic_cast<const awCacheFileIffIO*>(mCache->io());
    if (reader == nullptr || reader->lastError().empty()) return std::string();
    const awWideString file = reader->fileName();
    const std::string path = file.utf8Text();
    const size_t slash = path.find_last_of('/');
    return (slash == std::string::npos ? path : path.substr(slash + 1)) + ": " + reader->lastError();
}

bool FbxMayaCacheFile::Open(const char* baseName, const char* folder)
{
    mError.clear();
    if (baseName == nullptr || *baseName == '\0') return false;
    // Folder and base name must be set before readDescription, which finds its file through them.
    mCache->setFolder(wide(folder));
    mCache->setBaseName(wide(baseName));
    const std::string description = std::string(baseName) + ".xml";
    if (!mCache->readDescription()) {
        const std::string why = mCache->descriptionError();
        mError = description + ": " + (why.empty() ? std::string("the cache description could not be read") : why);
        return false;
    }
    // The reader can only be made once the description has been read, because the format comes
    // from there.
    auto io = std::make_unique<awCacheFileIffIO>(awCacheFileIO::kRead, mCache->format());
    // The plain pointer is kept because the unique_ptr is empty after release, and the data file
    // still has to be opened through it.
    awCacheFileIffIO* reader = io.get();
    const int type = mCache->cacheType();
    if (type != awCacheFile::kOneFile && type != awCacheFile::kOneFilePerFrame) {
        mError = description + ": cache type " + std::to_string(type) + " is neither one file nor one file per frame";
        return false;
    }
    if (!mCache->setIO(io.release())) return false;
    // Only a one-file cache has a single data file to open now; with one file per frame the reader
    // is attached without a file.
    if (type == awCacheFile::kOneFile && !reader->open(mCache->dataFileName())) return false;
    mCache->resolveUnknownTypes();
    return true;
}

// Sets up the cache in the order its parts depend on: names and type first, then the tick rate,
// then the writer for the format, and last the data file. Nothing is written to the description
// here; that waits for Finish.
bool FbxMayaCacheFile::Create(const char* folder, const char* baseName, int perFrame, const char* format,
                              int ticksPerFrame)
{
    if (baseName == nullptr || *baseName == '\0' || format == nullptr) return false;
    mCache->setFolder(wide(folder));
    mCache->setBaseName(wide(baseName));
    if (perFrame != 0 && perFrame != 1) return false;
    mCache->setCacheType(perFrame == 0 ? awCacheFile::kOneFile : awCacheFile::kOneFilePerFrame);
    if (!mCache->setTimePerFrame(ticksPerFrame)) return false;
    const awWideString formatText = wide(format);
    auto io = std::make_unique<awCacheFileIffIO>(awCacheFileIO::kWrite, formatText);
    awCacheFileIffIO* writer = io.get();
    mCache->setFormat(formatText);
    if (!mCache->setIO(io.release())) return false;
    // With one file per frame there is no common data file, so attaching the writer is all that is
    // done.
    if (perFrame == 1) return true;
    return writer->open(mCache->dataFileName()) && writer->writeHeader(awWideString(u"0.1"), 0, 1);
}

// Ends a write. A cache opened for reading, or one with a file per frame, skips the closing step
// and only has its description written.
bool FbxMayaCacheFile::Finish()
{
    // A one-file cache's data file is complete now: closing it puts it in place under its name.
    bool ok = true;
    awCacheFileIO* io = mCache->io();
    if (mCache->cacheType() == awCacheFile::kOneFile && io != nullptr && io->mode() != awCacheFileIO::kRead &&
        io->isOpen())
        ok = io->close();
    // writeDescription stands first so that it runs even when closing failed; the result is true
    // only if both succeeded.
    return mCache->writeDescription() && ok;
}

bool FbxMayaCacheFile::ReplaceDataFileIO()
{
    if (mCache->cacheType() != awCacheFile::kOneFilePerFrame) return false;
    auto io = std::make_unique<awCacheFileIffIO>(awCacheFileIO::kWrite, mCache->format());
    if (!mCache->setIO(io.get())) return false;
    io.release();
    return true;
}

bool FbxMayaCacheFile::SetFetchFlag(int flag) { return mCache->setFetchFlag(flag != 0); }

int FbxMayaCacheFile::GetChannelCount() const { return mCache->channelCount(); }

bool FbxMayaCacheFile::FindChannel(const char* name, int& index) const
{
    return name != nullptr && mCache->findChannel(wide(name), index);
}

bool FbxMayaCacheFile::AddChannel(const char* name, const char* interpretation, int dataType, int& index)
{
    if (name == nullptr) return false;
    return mCache->addChannel(wide(name), wide(interpretation), dataType, index);
}

bool FbxMayaCacheFile::GetChannelName(int index, char*& name) const
{
    awWideString text;
    return mCache->channelName(index, text) && copyOut(text, name);
}

bool FbxMayaCacheFile::GetChannelInterpretation(int index, char*& interpretation) const
{
    awWideString text;
    return mCache->channelInterpretation(index, text) && copyOut(text, interpretation);
}

// The channel is looked up first because channelDataType returns a bare code, which could not tell
// the caller that the index is bad.
bool FbxMayaCacheFile::GetChannelDataType(int index, int& dataType) const
{
    if (mCache->channel(index) == nullptr) return false;
    dataType = mCache->channelDataType(index);
    return true;
}

bool FbxMayaCacheFile::GetChannelStart(int index, int& time) const
{
    // The time goes through a local so that the caller's variable changes only on success; the
    // other time getters do the same.
    int32_t t = 0;
    if (!mCache->channelStartTime(index, t)) return false;
    time = t;
    return true;
}

bool FbxMayaCacheFile::GetChannelEnd(int index, int& time) const
{
    int32_t t = 0;
    if (!mCache->channelEndTime(index, t)) return false;
    time = t;
    return true;
}

// A failed lookup also answers false, so false alone does not prove that the channel exists.
bool FbxMayaCacheFile::IsRegularSampling(int index) const
{
    int type = 1;
    return mCache->channelSamplingType(index, type) && type == awCacheChannel::kRegular;
}

bool FbxMayaCacheFile::GetSamplingRate(int index, int& ticks) const
{
    int32_t rate = 0;
    if (!mCache->channelSamplingRate(index, rate)) return false;
    ticks = rate;
    return true;
}

int FbxMayaCacheFile::GetSampleCount(int index) const { return mCache->sampleCount(index); }

bool FbxMayaCacheFile::GetSampleTime(int index, int sample, int& time) const
{
    int32_t t = 0;
    if (!mCache->sampleTime(index, sample, t)) return false;
    time = t;
    return true;
}

bool FbxMayaCacheFile::GetNextSampleTime(int index, int time, int& next) const
{
    int32_t t = 0;
    if (!mCache->nextSampleTime(index, time, t)) return false;
    next = t;
    return true;
}

bool FbxMayaCacheFile::GetNextSampleTimeAll(int time, int& next) const
{
    int32_t t = 0;
    if (!mCache->nextSampleTimeAll(time, t)) return false;
    next = t;
    return true;
}

// Every cache type other than kOneFile is reported as 1.
int FbxMayaCacheFile::GetDistribution() const { return mCache->cacheType() == awCacheFile::kOneFile ? 0 : 1; }

int FbxMayaCacheFile::GetFileCount() const { return mCache->fileCount(); }

bool FbxMayaCacheFile::GetFileName(int number, char*& name) const
{
    awWideString text;
    return mCache->fileName(number, text) && copyOut(text, name);
}

bool FbxMayaCacheFile::GetFolder(char*& folder) const { return copyOut(mCache->folder(), folder); }

bool FbxMayaCacheFile::GetBaseName(char*& baseName) const { return copyOut(mCache->baseName(), baseName); }

int FbxMayaCacheFile::GetTimePerFrame() const { return mCache->timePerFrame(); }

// Runs before each read so that LastError afterwards speaks of that read and not of an earlier
// one. It drops the handle's own message as well as the reader's.
void FbxMayaCacheFile::ClearReadError()
{
    mError.clear();
    if (auto* reader = dynamic_cast<awCacheFileIffIO*>(mCache->io())) reader->clearError();
}

bool FbxMayaCacheFile::Read(int index, int time, void* values, uint32_t& count)
{
    ClearReadError();
    return mCache->readChannel(index, time, values, count, true);
}

// Asks for the size of a sample without its values, so that a caller such as MayaCacheToPC2 can
// size its buffer before Read, which needs the matching count.
bool FbxMayaCacheFile::GetPointCount(int index, int time, uint32_t& count)
{
    ClearReadError();
    return mCache->readSampleCount(index, time, count, true);
}

// Opens the bracket for one time; the channels' Write calls for that time follow, and EndWrite
// closes it.
bool FbxMayaCacheFile::BeginWrite(int time) { return mCache->beginFrame(time); }

bool FbxMayaCacheFile::Write(int index, int time, const void* values, uint32_t count)
{
    return mCache->writeChannel(index, time, values, count);
}

bool FbxMayaCacheFile::EndWrite() { return mCache->endFrame(); }

void FbxMayaCacheFile::SetMemoryWindowSize(uint32_t frames) { mCache->setWindowSize(frames); }

// Both handles stay owners of their own caches; the destination's cache is only lent for the call.
bool FbxMayaCacheFile::CopySample(int index, int time, FbxMayaCacheFile& destination, int destinationIndex)
{
    return mCache->copySample(index, time, *destination.mCache, destinationIndex, 0);
}

} // namespace Tessarine::fbx
