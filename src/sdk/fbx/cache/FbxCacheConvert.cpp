// FbxCache: PC2 files converted into Maya caches and Maya cache channels into PC2 files, beside the named file.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/cache/FbxCacheState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxPathTools.h"

namespace Tessarine::fbx {

namespace {

// Turns backslashes into forward slashes, so the folder and file name splitting in FindSourceFile
// meets one separator only.
FbxText SlashedName(const FbxText& name)
{
    FbxText result(name);
    result.ReplaceAll("\\", "/");
    return result;
}

// Maya ticks per frame of a frame rate: the integer part of 6,000 / rate; 0 when that is not a usable step.
int32_t TicksPerFrameOf(double frameRate)
{
    // Rounds down to whole ticks: 24 frames per second give 250, while 29.97 give 200.2 and so
    // 200.
    const double ticks = std::floor(double(FbxCache::kMayaTicksPerSecond) / frameRate);
    // The range test comes before the cast because converting an out-of-range double to int32_t is
    // undefined. A rate of 7000 gives 0.857, floored to 0, and is refused; a tiny rate whose
    // quotient passes INT32_MAX is refused as well. NaN fails both comparisons and ends as 0 too.
    return ticks >= 1.0 && ticks <= double(INT32_MAX) ? static_cast<int32_t>(ticks) : 0;
}

// The object's absolute name, or the relative name against the current folder when that is missing: false with
// "Cache file not found: ..." when neither exists.
bool FindSourceFile(const FbxCache& cache, const char* extension, FbxText& absolute, FbxText& folder,
                    FbxErrorState* status)
{
    FbxText relative;
    cache.GetCacheFileName(relative, absolute);
    relative = SlashedName(relative);
    absolute = SlashedName(absolute);
    // Folder and absolute always change together: the callers put the converted files in this
    // folder, so it has to belong to the path that was found.
    folder = FbxPathTools::GetFolderName(absolute.GetChars()) + "/";
    if (FbxFileTools::Exists(absolute.GetChars())) return true;
    const FbxText first = absolute;
    const FbxText rebuilt = SlashedName(FbxPathTools::GetFullPath(relative.GetChars()));
    folder = FbxPathTools::GetFolderName(rebuilt.GetChars()) + "/";
    // The second try keeps only the folder and bare name of the relative path and puts the
    // caller's extension on it, so "shots/a.dat" with ".pc2" is looked for as "a.pc2" in the full
    // path of "shots".
    absolute = folder + FbxPathTools::GetFileName(rebuilt.GetChars(), false) + extension;
    if (FbxFileTools::Exists(absolute.GetChars())) return true;
    if (status != nullptr)
        status->SetError(FbxErrorState::UnknownError, "Cache file not found: %s, %s", first.GetChars(),
                         absolute.GetChars());
    return false;
}

} // namespace

bool FbxCache::ConvertFromPC2ToMC(int32_t distribution, double frameRate, int32_t binaryFormat, FbxErrorState* status)
{
    FbxCacheClear(status);
    // Zero, negative and NaN rates all fail this comparison, so they become 0 ticks and meet the
    // same refusal as a rate TicksPerFrameOf rejects.
    const int32_t ticksPerFrame = frameRate >= DBL_EPSILON ? TicksPerFrameOf(frameRate) : 0;
    if (ticksPerFrame <= 0) {
        FbxCacheFail(status, kCacheBadRate);
        return false;
    }
    if (GetCacheFileFormat() != eMaxPointCacheV2) return false;
    FbxText absolute;
    FbxText folder;
    if (!FindSourceFile(*this, ".pc2", absolute, folder, status)) return false;
    const FbxText baseName = FbxPathTools::GetFileName(absolute.GetChars(), false);
    // Only the output folder is turned into a disk path, because the Maya cache back end opens
    // disk paths. Any distribution other than eMCOneFilePerFrame gives a one-file cache, and any
    // binaryFormat other than eMCC gives "mcx".
    if (!PC2ToMayaCache(absolute.GetChars(), FbxCacheDiskFolder(folder).GetChars(), baseName.GetChars(),
                        distribution == eMCOneFilePerFrame, binaryFormat == eMCC ? "mcc" : "mcx", ticksPerFrame)) {
        FbxCacheFail(status, "Conversion from PC2 to MC failed");
        return false;
    }
    FbxCacheClear(status);
    return true;
}

bool FbxCache::ConvertFromMCToPC2(double frameRate, uint32_t channelIndex, FbxErrorState* status)
{
    FbxCacheClear(status);
    const int32_t ticksPerFrame = frameRate >= DBL_EPSILON ? TicksPerFrameOf(frameRate) : 0;
    if (ticksPerFrame <= 0) {
        FbxCacheFail(status, kCacheBadRate);
        return false;
    }
    if (GetCacheFileFormat() != eMayaCache) return false;
    FbxText absolute;
    FbxText folder;
    if (!FindSourceFile(*this, ".xml", absolute, folder, status)) return false;
    // shot.xml gives shot.pc2 in the same folder.
    const FbxText pc2Path =
            absolute.GetLength() >= 3 ? absolute.Left(absolute.GetLength() - 3) + "pc2" : absolute + ".pc2";
    // The description's name without its extension; FbxMayaCacheFile::Open adds ".xml" again
    // itself.
    const FbxText descriptionBase = FbxPathTools::GetFileName(absolute.GetChars(), false);
    if (!MayaCacheToPC2(pc2Path.GetChars(), FbxCacheDiskFolder(folder).GetChars(), descriptionBase.GetChars(),
                        channelIndex, ticksPerFrame)) {
        FbxCacheFail(status, "Conversion from MC to PC2 failed");
        return false;
    }
    FbxCacheClear(status);
    return true;
}

// Copies every PC2 sample into one double-vector channel named after the PC2 file. Sample i lies
// at frame i * rate + start: with rate 0.5, start 10 and 250 ticks per frame, sample 3 is frame
// 11.5 and is written at tick 2875.
bool PC2ToMayaCache(const char* pc2Path, const char* folder, const char* baseName, bool perFrame,
                    const char* formatWord, int32_t ticksPerFrame)
{
    if (ticksPerFrame <= 0) return false;
    FbxPC2File file;
    if (!file.Open(pc2Path, false)) return false;
    auto handle = std::make_unique<FbxMayaCacheFile>();
    if (!handle->Create(folder, baseName, perFrame ? 1 : 0, formatWord, ticksPerFrame)) return false;
    const FbxText channelName = FbxPathTools::GetFileName(pc2Path, false);
    int32_t channel = -1;
    if (file.GetVersion() != 1
        || !handle->AddChannel(channelName.GetChars(), "Points", FbxCache::eDoubleVectorArray, channel))
        return false;
    const int32_t points = file.GetPointCount();
    // Three coordinates per point, multiplied in 64 bits so that a large point count cannot
    // overflow. Reserve refuses a count of 0, so a file without points ends the conversion here.
    const uint64_t count = uint64_t(points) * 3;
    FbxCacheArea<float> floats;
    FbxCacheArea<double> doubles;
    if (!floats.Reserve(count) || !doubles.Reserve(count)) return false;
    const float rate = file.GetSampleRate();
    const float start = file.GetStartFrame();
    for (int32_t i = 0; i < file.GetSampleCount(); ++i) {
        // The sample's frame in single precision, as Maya ticks.
        const float frame = static_cast<float>(i) * rate + start;
        const float ticks = std::trunc(frame * static_cast<float>(ticksPerFrame));
        // Written as a negated comparison so that NaN is refused along with times beyond 2^30
        // ticks; the cast below is then always in range.
        if (!(std::fabs(ticks) <= float(INT32_MAX) / 2)) return false;
        const int32_t time = static_cast<int32_t>(ticks);
        int32_t pointCount = points;
        // On a failed read, Finish still closes a one-file cache's data file and writes the
        // description for the samples stored so far, yet the conversion answers false.
        if (!file.ReadSample(i, floats.data, pointCount)) {
            handle->Finish();
            return false;
        }
        for (uint64_t v = 0; v < count; ++v) doubles.data[v] = floats.data[v];
        handle->BeginWrite(time);
        // The channel counts vectors, so the length passed is points, not the 3 * points values
        // held in the buffer.
        handle->Write(channel, time, doubles.data, static_cast<uint32_t>(points));
        handle->EndWrite();
    }
    return handle->Finish();
}

// Samples one vector channel at even steps from its start to its end and writes each result as
// floats. PC2 has a single start, step and point count for the whole file, so these are settled
// and checked before the header is written.
bool MayaCacheToPC2(const char* pc2Path, const char* folder, const char* baseName, uint32_t channelIndex,
                    int32_t ticksPerFrame)
{
    FbxPC2File file;
    auto handle = std::make_unique<FbxMayaCacheFile>();
    if (!file.Open(pc2Path, true) || !handle->Open(baseName, folder)) return false;
    // The max keeps a negative channel count from turning into a huge unsigned limit.
    if (channelIndex >= static_cast<uint32_t>(std::max(handle->GetChannelCount(), 0))) return false;
    const int32_t channel = static_cast<int32_t>(channelIndex);
    int32_t dataType = FbxCache::eUnknownData;
    if (!handle->GetChannelDataType(channel, dataType)) return false;
    if (dataType != FbxCache::eDoubleVectorArray && dataType != FbxCache::eFloatVectorArray) return false;
    const bool regular = handle->IsRegularSampling(channel);
    // The caller's step serves only irregular channels; a regular channel replaces it with its own
    // sampling rate.
    int32_t step = ticksPerFrame;
    if (regular && !handle->GetSamplingRate(channel, step)) return false;
    // A step that does not move forward would never reach the end.
    if (step <= 0) return false;
    int32_t start = 0;
    int32_t end = 0;
    if (!handle->GetChannelStart(channel, start) || !handle->GetChannelEnd(channel, end)) return false;
    int64_t sampleCount = 0;
    if (regular) {
        sampleCount = handle->GetSampleCount(channel);
    } else {
        if (end < start) return false;
        // Counts both ends: 0 to 1000 in steps of 250 gives 5 samples, and so does 0 to 1100,
        // whose last sample is at 1000. The 64-bit subtraction cannot overflow.
        sampleCount = (int64_t(end) - start) / step + 1;
    }
    if (sampleCount <= 0 || sampleCount > INT32_MAX) return false;
    uint32_t points = 0;
    // The count at the first sample stands for the whole file. The upper limit keeps 3 * points
    // within int32_t.
    if (!handle->GetPointCount(channel, start, points) || points == 0 || points > INT32_MAX / 3) return false;
    const int32_t cacheTicksPerFrame = handle->GetTimePerFrame();
    if (cacheTicksPerFrame <= 0) return false;
    // The header is in frames of the cache's own time base, not of the requested rate: at 250
    // ticks per frame, a start of 500 and a step of 125 are written as 2 and 0.5.
    if (!file.WriteHeader(static_cast<int32_t>(points), static_cast<int32_t>(sampleCount),
                          static_cast<float>(start) / static_cast<float>(cacheTicksPerFrame),
                          static_cast<float>(step) / static_cast<float>(cacheTicksPerFrame)))
        return false;
    const uint64_t count = uint64_t(points) * 3;
    FbxCacheArea<float> floats;
    FbxCacheArea<double> doubles;
    if (!floats.Reserve(count) || (dataType == FbxCache::eDoubleVectorArray && !doubles.Reserve(count))) return false;
    int32_t written = 0;
    // A 64-bit time lets the last addition pass INT32_MAX without overflow, and the casts below
    // stay in range because time never exceeds end there.
    for (int64_t time = start; time <= end; time += step) {
        // Read overwrites its count, so it is set afresh each turn. A sample with another number
        // of points makes Read answer false, which ends the conversion.
        uint32_t limit = points;
        if (dataType == FbxCache::eDoubleVectorArray) {
            if (!handle->Read(channel, static_cast<int32_t>(time), doubles.data, limit)) return false;
            for (uint64_t v = 0; v < count; ++v) floats.data[v] = static_cast<float>(doubles.data[v]);
        } else if (!handle->Read(channel, static_cast<int32_t>(time), floats.data, limit)) {
            return false;
        }
        if (!file.WriteSample(written++, floats.data)) return false;
    }
    return file.Close();
}

} // namespace Tessarine::fbx
