// FbxCache: channel queries, sample reads and writes, and the PC2 sample calls.

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>
#include <type_traits>

#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/cache/FbxCacheState.h"

namespace Tessarine::fbx {

namespace {

// A channel index of the Maya cache: code 4 outside 0 <= index < count.
bool InMayaRange(FbxMayaCacheFile& maya, int32_t index, FbxErrorState* status)
{
    // The upper bound is exclusive: with 3 channels, 0 to 2 pass and 3 fails. A cache with no
    // channels refuses every index.
    if (index >= 0 && index < maya.GetChannelCount()) return true;
    FbxCacheFailCode(status, FbxErrorState::IndexOutOfRange);
    return false;
}

// Values per point of a typed buffer: 3 for the vector types, 1 for the arrays.
uint64_t ValueCount(int32_t dataType, uint32_t pointCount)
{
    // Both factors are widened before the multiplication. 1,500,000,000 points of 3 values make
    // 4,500,000,000, which would wrap in 32 bits and give a buffer that is too small.
    return uint64_t(pointCount) * uint64_t(FbxCache::DataTypeComponentCount(dataType));
}

// Reads a Maya channel into values of type Want: straight when the channel holds Want, through a temporary area of
// the other precision when it holds that; any other data type is an error.
template <typename Want, typename Other>
bool ReadMayaValues(FbxMayaCacheFile& maya, int32_t channelIndex, int32_t mayaTime, Want* buffer, uint32_t pointCount,
                    FbxErrorState* status)
{
    // Want decides which pair of data types can be read directly and which pair needs conversion,
    // so one body serves both ReadDoubles and ReadFloats.
    constexpr bool wantsFloat = std::is_same_v<Want, float>;
    const int32_t sameArray = wantsFloat ? FbxCache::eFloatArray : FbxCache::eDoubleArray;
    const int32_t sameVector = wantsFloat ? FbxCache::eFloatVectorArray : FbxCache::eDoubleVectorArray;
    const int32_t otherArray = wantsFloat ? FbxCache::eDoubleArray : FbxCache::eFloatArray;
    const int32_t otherVector = wantsFloat ? FbxCache::eDoubleVectorArray : FbxCache::eFloatVectorArray;
    if (buffer == nullptr) {
        FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
        return false;
    }
    int32_t dataType = FbxCache::eUnknownData;
    // The data type has to be known before reading, because it decides whether the caller's buffer
    // can receive the stored values directly. A failure here returns false without adding a
    // message to the status.
    if (!maya.GetChannelDataType(channelIndex, dataType)) return false;
    // Read takes its point count by reference, so it gets a copy and the caller's pointCount stays
    // unchanged.
    uint32_t limit = pointCount;
    // A read the file's bytes refused says where and why.
    auto refused = [&]() {
        // The lambda returns false in every case, which lets a failed Read be chained to it with
        // ||. The text is held in a local string so that the pointer given to SetError stays
        // valid. If the backend has no text, the status is left as it was.
        const std::string error = maya.LastError();
        if (status != nullptr && !error.empty())
            status->SetError(FbxErrorState::UnknownError, "Error reading sample data: %s", error.c_str());
        return false;
    };
    // The stored precision matches the buffer, so the samples go straight into the caller's memory
    // with no temporary area.
    if (dataType == sameArray || dataType == sameVector)
        return maya.Read(channelIndex, mayaTime, buffer, limit) || refused();
    if (dataType == otherArray || dataType == otherVector) {
        // Memory is sized in values, not points: 10 points of a vector channel need 30 elements of
        // the other precision.
        const uint64_t count = ValueCount(dataType, pointCount);
        FbxCacheArea<Other> other;
        if (count > 0 && !other.Reserve(count)) {
            FbxCacheFailCode(status, FbxErrorState::InsufficientMemory);
            return false;
        }
        if (!maya.Read(channelIndex, mayaTime, other.data, limit)) return refused();
        // With Want = float this narrows each stored double to the nearest float, so digits beyond
        // float precision are lost. With Want = double the widening is exact.
        for (uint64_t i = 0; i < count; ++i) buffer[i] = static_cast<Want>(other.data[i]);
        return true;
    }
    // Integer channels end up here too. They are read through ReadInts, which does no conversion.
    FbxCacheFailCode(status, FbxErrorState::UnknownError);
    return false;
}

} // namespace

// ---- channel queries ----

int32_t FbxCache::GetChannelCount(FbxErrorState* status)
{
    FbxCacheClear(status);
    // A known format whose backend is absent breaks out of the switch and reports kCacheNotOpened.
    // An unknown format returns -1 with a cleared status. A PC2 cache counts as a single channel,
    // while 0 remains a valid answer for an open Maya or Alembic cache with no channels.
    switch (GetCacheFileFormat()) {
    case eMaxPointCacheV2:
        if (mState != nullptr && mState->pc2) return 1;
        break;
    case eMayaCache:
        if (mState != nullptr && mState->maya) return mState->maya->GetChannelCount();
        break;
    case eAlembic:
        if (mState != nullptr && mState->alembic) return mState->alembic->GetChannelCount();
        break;
    default:
        return -1;
    }
    FbxCacheFail(status, kCacheNotOpened);
    return -1;
}

// Returns -1 both for a name that isn't found and for a cache that can't be searched; the status
// tells a known format without a backend apart from the rest.
int32_t FbxCache::GetChannelIndex(const char* channelName, FbxErrorState* status)
{
    const int32_t format = GetCacheFileFormat();
    // The range test relies on enum order: eMaxPointCacheV2 must stay the lowest cache format and
    // eAlembic the highest. A format added outside that range would be rejected here without an
    // error.
    if (format < eMaxPointCacheV2 || format > eAlembic || mState == nullptr) {
        FbxCacheClear(status);
        return -1;
    }
    const bool open = (format == eMaxPointCacheV2 && mState->pc2) || (format == eMayaCache && mState->maya)
                      || (format == eAlembic && mState->alembic);
    if (!open) {
        FbxCacheClear(status);
        FbxCacheFail(status, kCacheNotOpen);
        return -1;
    }
    FbxCacheClear(status);
    // A null or empty name selects channel 0 as a default. PC2 gives 0 for any name, since its one
    // channel has no name to compare. The 0 is not checked against the channel count, so a Maya or
    // Alembic cache without channels gives it too.
    if (channelName == nullptr || *channelName == '\0' || format == eMaxPointCacheV2) return 0;
    int32_t index = -1;
    // The lookup result decides the return value, so whatever a failed search leaves in index is
    // replaced by -1.
    if (format == eMayaCache) return mState->maya->FindChannel(channelName, index) ? index : -1;
    return mState->alembic->FindChannel(channelName, index) ? index : -1;
}

// Fetches the name from whichever backend is open. PC2 succeeds with an empty name, so an empty
// result does not mean failure.
bool FbxCache::GetChannelName(int32_t channelIndex, FbxText& name, FbxErrorState* status)
{
    FbxCacheClear(status);
    // Just the negative case is refused here; an index past the end is left to the backend's own
    // lookup.
    if (channelIndex < 0) {
        FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
        return false;
    }
    switch (GetCacheFileFormat()) {
    case eMaxPointCacheV2:
        if (mState != nullptr && mState->pc2) {
            name.Clear();
            return true;
        }
        break;
    case eMayaCache:
        if (mState != nullptr && mState->maya) {
            char* copied = nullptr;
            const bool found = mState->maya->GetChannelName(channelIndex, copied);
            // The helper gets both the lookup result and the pointer, so success and failure go
            // through the same path, and its answer is the return value.
            return FbxCacheTakeName(found, copied, name);
        }
        break;
    case eAlembic:
        if (mState != nullptr && mState->alembic) {
            std::string text;
            if (!mState->alembic->GetChannelName(channelIndex, text)) return false;
            // The assignment happens while the local string is still alive, as c_str() points into
            // it.
            name = text.c_str();
            return true;
        }
        break;
    default:
        return false;
    }
    FbxCacheFail(status, kCacheNotOpened);
    return false;
}

// Works for Maya caches. If MayaOf gives no handle, the output is not written and the status
// passed to it carries the reason.
bool FbxCache::GetChannelDataType(int32_t channelIndex, int32_t& dataType, FbxErrorState* status)
{
    FbxCacheClear(status);
    if (channelIndex < 0) {
        FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
        return false;
    }
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    return maya != nullptr && maya->GetChannelDataType(channelIndex, dataType);
}

bool FbxCache::GetChannelInterpretation(int32_t channelIndex, FbxText& interpretation, FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    // The null test has to come first, since InMayaRange receives the handle by reference. The
    // later Maya queries use the same order.
    if (maya == nullptr || !InMayaRange(*maya, channelIndex, status)) return false;
    char* copied = nullptr;
    const bool found = maya->GetChannelInterpretation(channelIndex, copied);
    if (FbxCacheTakeName(found, copied, interpretation)) return true;
    FbxCacheFail(status, "Error retrieving channel interpretation data");
    return false;
}

// Reduces the backend's yes or no answer to eSamplingRegular or eSamplingIrregular, and writes the
// output only after the index has passed the range check.
bool FbxCache::GetChannelSamplingType(int32_t channelIndex, int32_t& samplingType, FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr || !InMayaRange(*maya, channelIndex, status)) return false;
    samplingType = maya->IsRegularSampling(channelIndex) ? eSamplingRegular : eSamplingIrregular;
    return true;
}

bool FbxCache::GetChannelSamplingRate(int32_t channelIndex, FbxTickTime& rate, FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr || !InMayaRange(*maya, channelIndex, status)) return false;
    // An irregular channel has no single interval between samples, so it is refused before a rate
    // is requested. GetChannelSamplingType lets callers find this out beforehand.
    if (!maya->IsRegularSampling(channelIndex)) {
        FbxCacheFail(status, "Sampling type for this channel is irregular");
        return false;
    }
    int32_t ticks = 0;
    if (!maya->GetSamplingRate(channelIndex, ticks)) {
        FbxCacheFail(status, "Error retrieving channel sampling rate");
        return false;
    }
    // The rate is an interval: Maya ticks between samples converted to FbxTickTime, not a number
    // of samples per second.
    rate = FromMayaTicks(ticks);
    return true;
}

// Covers Maya and Alembic. A PC2 cache is refused as a bad format here, and its count comes from
// GetPC2SampleCount instead.
bool FbxCache::GetChannelSampleCount(int32_t channelIndex, uint32_t& count, FbxErrorState* status)
{
    FbxCacheClear(status);
    const int32_t format = GetCacheFileFormat();
    if (format == eMayaCache) {
        FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
        if (maya == nullptr || !InMayaRange(*maya, channelIndex, status)) return false;
        // The clamp must come before the cast: a backend answer of -1 would otherwise become
        // 4,294,967,295 samples. An existing channel without samples succeeds with count 0, unlike
        // in GetDataCount.
        count = static_cast<uint32_t>(std::max(maya->GetSampleCount(channelIndex), 0));
        return true;
    }
    if (format == eAlembic) {
        if (mState == nullptr || !mState->alembic) {
            FbxCacheFail(status, kCacheNotOpened);
            return false;
        }
        if (channelIndex < 0 || channelIndex >= mState->alembic->GetChannelCount()) {
            FbxCacheFailCode(status, FbxErrorState::IndexOutOfRange);
            return false;
        }
        const int32_t samples = mState->alembic->GetChannelSampleCount(channelIndex);
        count = samples > 0 ? static_cast<uint32_t>(samples) : 0;
        return true;
    }
    FbxCacheFail(status, kCacheBadFormat);
    return false;
}

// Takes a time because the point count is looked up per sample, so it may differ from one time to
// another.
bool FbxCache::GetChannelPointCount(int32_t channelIndex, const FbxTickTime& time, uint32_t& count,
                                    FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr || !InMayaRange(*maya, channelIndex, status)) return false;
    int32_t start = 0;
    int32_t end = 0;
    if (!maya->GetChannelStart(channelIndex, start) || !maya->GetChannelEnd(channelIndex, end)) {
        FbxCacheFail(status, "Error retrieving channel point count");
        return false;
    }
    // Both ends are inclusive. The comparison is made in FbxTickTime, before conversion, so a time
    // just past the end is refused even if ToMayaTicks would bring it back onto the last Maya
    // tick.
    if (time.Get() < FromMayaTicks(start).Get() || time.Get() > FromMayaTicks(end).Get()) {
        FbxCacheFail(status, "Specified time is out of range");
        return false;
    }
    if (maya->GetPointCount(channelIndex, ToMayaTicks(time), count)) return true;
    FbxCacheFail(status, "Error retrieving channel point count");
    return false;
}

// Gives the first and last time of one channel for Maya and Alembic caches. On failure both
// outputs keep the caller's values.
bool FbxCache::GetAnimationRange(int32_t channelIndex, FbxTickTime& start, FbxTickTime& end, FbxErrorState* status)
{
    FbxCacheClear(status);
    const int32_t format = GetCacheFileFormat();
    if (format == eMayaCache) {
        FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
        if (maya == nullptr) return false;
        // Tested ahead of InMayaRange so that a negative index gives InvalidParameter, while an
        // index past the end gives IndexOutOfRange. The Alembic branch keeps the same distinction.
        if (channelIndex < 0) {
            FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
            return false;
        }
        if (!InMayaRange(*maya, channelIndex, status)) return false;
        int32_t first = 0;
        int32_t last = 0;
        if (!maya->GetChannelStart(channelIndex, first) || !maya->GetChannelEnd(channelIndex, last)) {
            FbxCacheFailCode(status, FbxErrorState::UnknownError);
            return false;
        }
        // Both bounds are fetched before either output is written, so the caller can't receive a
        // new start paired with an old end.
        start = FromMayaTicks(first);
        end = FromMayaTicks(last);
        return true;
    }
    if (format == eAlembic) {
        if (mState == nullptr || !mState->alembic) {
            FbxCacheFail(status, kCacheNotOpened);
            return false;
        }
        if (channelIndex < 0) {
            FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
            return false;
        }
        if (channelIndex >= mState->alembic->GetChannelCount()) {
            FbxCacheFailCode(status, FbxErrorState::IndexOutOfRange);
            return false;
        }
        // This call returns no result, which is why the index is fully checked above it.
        mState->alembic->GetChannelTimeRange(channelIndex, start, end);
        return true;
    }
    FbxCacheFail(status, kCacheBadFormat);
    return false;
}

// Uses 0 as its failure value: a wrong format, a bad index and a channel with no samples all
// return 0 with UnknownError. Use GetChannelSampleCount where an empty channel must be told apart
// from an error.
uint32_t FbxCache::GetDataCount(int32_t channelIndex, FbxErrorState* status)
{
    uint32_t count = 0;
    if (GetCacheFileFormat() == eMayaCache && mState != nullptr && mState->maya && channelIndex >= 0
        && channelIndex < mState->maya->GetChannelCount())
        count = static_cast<uint32_t>(std::max(mState->maya->GetSampleCount(channelIndex), 0));
    FbxCacheClear(status);
    if (count == 0) FbxCacheFailCode(status, FbxErrorState::UnknownError);
    return count;
}

// Maps a sample's position in a channel to its time. Valid positions run from 0 to one below
// GetDataCount for the same channel.
bool FbxCache::GetDataTime(int32_t channelIndex, uint32_t sampleIndex, FbxTickTime& time, FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    int32_t mayaTime = 0;
    // The tests short-circuit, so the cast runs only for indices up to 2,147,483,647. A larger one
    // would turn negative as an int32_t. All these failures share one error code.
    if (channelIndex < 0 || channelIndex >= maya->GetChannelCount() || sampleIndex > INT32_MAX
        || !maya->GetSampleTime(channelIndex, static_cast<int32_t>(sampleIndex), mayaTime)) {
        FbxCacheFailCode(status, FbxErrorState::UnknownError);
        return false;
    }
    time = FromMayaTicks(mayaTime);
    return true;
}

bool FbxCache::GetNextTimeWithData(const FbxTickTime& time, FbxTickTime& nextTime, int32_t channelIndex,
                                   FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    int32_t next = 0;
    // Channel -1 asks for the next sample time across all channels. Other negative values, such as
    // -2, fail like an index past the end.
    const bool found = channelIndex == -1 ? maya->GetNextSampleTimeAll(ToMayaTicks(time), next)
                                          : channelIndex >= 0 && channelIndex < maya->GetChannelCount()
                                                    && maya->GetNextSampleTime(channelIndex, ToMayaTicks(time), next);
    if (!found) {
        FbxCacheFailCode(status, FbxErrorState::UnknownError);
        return false;
    }
    nextTime = FromMayaTicks(next);
    return true;
}

// Returns frames per second, with 0.0 standing for no usable rate. For Alembic 0.0 comes without
// an error, so callers need the status to tell that from a failure.
double FbxCache::GetSamplingFrameRate(FbxErrorState* status)
{
    FbxCacheClear(status);
    switch (GetCacheFileFormat()) {
    case eMaxPointCacheV2:
        if (mState == nullptr || !mState->pc2) {
            FbxCacheFail(status, kCacheNotOpened);
            return 0.0;
        }
        // The PC2 rate is available only when the cache was opened for reading; the Maya branch
        // has no such condition.
        if (mState->openMode != eRead) {
            FbxCacheFail(status, kCacheBadOpenFlag);
            return 0.0;
        }
        return mState->pc2->GetSampleRate();
    case eMayaCache: {
        if (mState == nullptr || !mState->maya) {
            FbxCacheFail(status, kCacheNotOpened);
            return 0.0;
        }
        const int32_t ticksPerFrame = mState->maya->GetTimePerFrame();
        // The numerator is made double first, so fractions survive the division. A frame lasting a
        // 24th of kMayaTicksPerSecond gives 24.0. The zero test avoids dividing by an unset frame
        // length.
        return ticksPerFrame != 0 ? double(kMayaTicksPerSecond) / ticksPerFrame : 0.0;
    }
    case eAlembic:
        return 0.0;
    default:
        FbxCacheFail(status, kCacheBadFormat);
        return 0.0;
    }
}

void FbxCache::GetCacheTimePerFrame(FbxTickTime& timePerFrame, FbxErrorState* status)
{
    // The null status drops any error from the rate query. Failure is reported to the caller as a
    // zero time, and the status is cleared at the end.
    const double rate = GetSamplingFrameRate(nullptr);
    // The rate's integer part divides a second; a rate below 1 (whose integer part is 0) has no such time.
    if (!(rate >= 1.0) || !(rate < 1.0e15)) {
        // The negated comparisons also catch NaN, which fails every ordered comparison and must
        // not reach the integer cast.
        timePerFrame = FbxTickTime(0);
    } else {
        // The cast drops the fraction, so a rate of 29.97 divides the second by 29. The upper
        // bound tested above keeps the cast within int64_t.
        timePerFrame = FbxTickTime(FbxTickTime::kTicksPerSecond / static_cast<int64_t>(rate));
    }
    FbxCacheClear(status);
}

// ---- sample reads ----

bool FbxCache::Read(float** values, uint32_t* valueCount, const FbxTickTime& time, int32_t channelIndex)
{
    // Outputs are reset first, so each early return leaves a null pointer and a zero count.
    // Passing null for values makes this a size query: buffers are prepared and the count is
    // returned, but no sample is read. The returned pointer refers to the cache's own buffers, so
    // callers must not free it, and a later Read may overwrite it.
    if (values != nullptr) *values = nullptr;
    if (valueCount != nullptr) *valueCount = 0;
    if (mState == nullptr) return false;
    const int32_t format = GetCacheFileFormat();
    float* result = nullptr;
    if (format == eMaxPointCacheV2) {
        FbxPC2File* file = mState->pc2.get();
        if (file == nullptr || mState->openMode != eRead || channelIndex != 0) return false;
        const uint32_t points = static_cast<uint32_t>(file->GetPointCount());
        // PC2 samples are 4-byte floats with three per point, so they can be handed out from the
        // raw area without conversion.
        if (!EnsureReadBuffer(4, 3, points, false)) return false;
        if (values != nullptr) {
            // The sample of the time's frame in the module-wide default time mode.
            const int64_t ticksPerFrame = FbxTickTime::TicksPerFrame(FbxTickTime::GetGlobalTimeMode());
            if (ticksPerFrame <= 0) return false;
            // Division drops the partial frame: at 1000 ticks per frame, a time of 2500 reads
            // sample 2. The check after it keeps the value within the int32_t that ReadSample
            // takes.
            const int64_t frame = time.Get() / ticksPerFrame;
            if (frame < 0 || frame > INT32_MAX) return false;
            int32_t pointCount = static_cast<int32_t>(points);
            if (!file->ReadSample(static_cast<int32_t>(frame), reinterpret_cast<float*>(mRawData), pointCount))
                return false;
            result = reinterpret_cast<float*>(mRawData);
        }
    } else if (format == eMayaCache) {
        FbxMayaCacheFile* maya = mState->maya.get();
        int32_t dataType = eUnknownData;
        uint32_t points = 0;
        const int32_t mayaTime = ToMayaTicks(time);
        // The order matters: the handle is tested before use and the index before it reaches the
        // backend. Type and point count are both needed to size the buffers that follow.
        if (maya == nullptr || channelIndex < 0 || channelIndex >= maya->GetChannelCount()
            || !maya->GetChannelDataType(channelIndex, dataType)
            || !maya->GetPointCount(channelIndex, mayaTime, points))
            return false;
        const int32_t elementSize = DataTypeElementSize(dataType);
        const int32_t components = DataTypeComponentCount(dataType);
        // The raw area is sized for the stored type because Read fills it in that type. The last
        // argument is true when the stored type isn't float, as doubles and integers need
        // mFloatData as a second area for their converted values.
        if (!EnsureReadBuffer(static_cast<uint32_t>(elementSize), static_cast<uint32_t>(components), points,
                              !IsFloatDataType(dataType)))
            return false;
        if (values != nullptr) {
            uint32_t limit = points;
            if (!maya->Read(channelIndex, mayaTime, mRawData, limit)) return false;
            const uint64_t count = uint64_t(mValueCount);
            if (dataType == eDoubleArray || dataType == eDoubleVectorArray) {
                const auto* doubles = reinterpret_cast<const double*>(mRawData);
                // Conversion goes from the raw area into mFloatData, so source and destination
                // stay separate and the stored doubles are not overwritten while being read.
                for (uint64_t i = 0; i < count; ++i) mFloatData[i] = static_cast<float>(doubles[i]);
                result = mFloatData;
            } else if (dataType == eInt32Array) {
                const auto* ints = reinterpret_cast<const int32_t*>(mRawData);
                // Integers beyond 24 bits may be rounded: 16,777,217 becomes 16,777,216 as a
                // float. Callers needing exact values should use ReadInts.
                for (uint64_t i = 0; i < count; ++i) mFloatData[i] = static_cast<float>(ints[i]);
                result = mFloatData;
            } else {
                // Stored floats are returned straight from the raw area, so this case costs no
                // copy.
                result = reinterpret_cast<float*>(mRawData);
            }
        }
    } else if (format == eAlembic) {
        FbxAlembicReaderCore* reader = mState->alembic.get();
        if (reader == nullptr || channelIndex < 0 || channelIndex >= reader->GetChannelCount()) return false;
        const int32_t bytesPerPoint = reader->GetChannelBytesPerPoint(channelIndex);
        const int32_t components = reader->GetChannelComponentCount(channelIndex);
        const int32_t points = reader->GetChannelPointCount(channelIndex);
        // bytesPerPoint serves just as a validity check here. The counts must be positive before
        // they are cast to unsigned, since a negative one would become a huge size.
        if (bytesPerPoint <= 0 || components <= 0 || points <= 0) return false;
        // The reader hands out floats whatever the archive stores (halves and doubles included): the raw area
        // is sized for floats, never for the narrower stored values.
        if (!EnsureReadBuffer(sizeof(float), static_cast<uint32_t>(components), static_cast<uint32_t>(points),
                              !reader->IsChannelFloat(channelIndex)))
            return false;
        if (values != nullptr) {
            if (!reader->ReadChannelSample(channelIndex, reinterpret_cast<float*>(mRawData), points, time))
                return false;
            result = reinterpret_cast<float*>(mRawData);
        }
    } else {
        return false;
    }
    // Reached only when the chosen branch has succeeded, so the pointer and the count are
    // published together.
    if (values != nullptr) *values = result;
    if (valueCount != nullptr) *valueCount = mValueCount;
    return true;
}

bool FbxCache::ReadDoubles(int32_t channelIndex, const FbxTickTime& time, double* buffer, uint32_t pointCount,
                           FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    // The first template argument is the caller's type and the second is the one to convert from,
    // so a float channel is widened on the way into buffer.
    return ReadMayaValues<double, float>(*maya, channelIndex, ToMayaTicks(time), buffer, pointCount, status);
}

// Fills memory supplied by the caller, unlike Read, which returns a pointer into the cache's own
// buffers. Works for Alembic and Maya.
bool FbxCache::ReadFloats(int32_t channelIndex, const FbxTickTime& time, float* buffer, uint32_t pointCount,
                          FbxErrorState* status)
{
    FbxCacheClear(status);
    const int32_t format = GetCacheFileFormat();
    if (format == eAlembic) {
        if (mState == nullptr || !mState->alembic) {
            FbxCacheFail(status, kCacheNotOpened);
            return false;
        }
        // The Alembic reader takes a signed point count, so anything above 2,147,483,647 is
        // refused before the cast.
        if (buffer == nullptr || pointCount > INT32_MAX) {
            FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
            return false;
        }
        return mState->alembic->ReadChannelSample(channelIndex, buffer, static_cast<int32_t>(pointCount), time);
    }
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    // Mirror image of ReadDoubles: float channels are read directly and double channels are
    // narrowed through a temporary area.
    return ReadMayaValues<float, double>(*maya, channelIndex, ToMayaTicks(time), buffer, pointCount, status);
}

bool FbxCache::ReadInts(int32_t channelIndex, const FbxTickTime& time, int32_t* buffer, uint32_t pointCount,
                        FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    if (buffer == nullptr) {
        FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
        return false;
    }
    int32_t dataType = eUnknownData;
    if (!maya->GetChannelDataType(channelIndex, dataType)) return false;
    // Float and double channels are refused rather than rounded, so integer reads stay exact.
    if (dataType != eInt32Array) {
        FbxCacheFailCode(status, FbxErrorState::UnknownError);
        return false;
    }
    uint32_t limit = pointCount;
    return maya->Read(channelIndex, ToMayaTicks(time), buffer, limit);
}

// ---- sample writes ----

bool FbxCache::AddChannel(const char* channelName, int32_t dataType, const char* interpretation, int32_t& channelIndex,
                          FbxErrorState* status)
{
    FbxCacheClear(status);
    // A wrong format or a missing backend gives InvalidParameter here, as null arguments do,
    // instead of the not-opened message the other Maya calls use.
    if (channelName == nullptr || interpretation == nullptr || mState == nullptr || !mState->maya
        || GetCacheFileFormat() != eMayaCache) {
        FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
        return false;
    }
    // The backend expects the interpretation before the data type, the reverse of this method's
    // own parameter order. It also sets channelIndex, which the caller needs for the later writes.
    return mState->maya->AddChannel(channelName, interpretation, dataType, channelIndex);
}

// Opens a bracket for one time. Write the channels at that same time, then call EndWriteAt to
// close it.
bool FbxCache::BeginWriteAt(const FbxTickTime& time, FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    if (mState->openMode != eWrite) {
        FbxCacheFail(status, kCacheBadOpenFlag);
        return false;
    }
    // WriteTyped reads this flag and, while it is set, leaves opening and closing the bracket to
    // the caller.
    mState->writeInProgress = true;
    maya->BeginWrite(ToMayaTicks(time));
    return true;
}

// Closes the bracket from BeginWriteAt. Once the flag is cleared, a write to a one-channel cache
// opens its own bracket again.
bool FbxCache::EndWriteAt(FbxErrorState* status)
{
    FbxCacheClear(status);
    FbxMayaCacheFile* maya = MayaOf(*this, mState, status);
    if (maya == nullptr) return false;
    if (mState->openMode != eWrite) {
        FbxCacheFail(status, kCacheBadOpenFlag);
        return false;
    }
    maya->EndWrite();
    mState->writeInProgress = false;
    return true;
}

namespace {

// The writes' shared steps: checks, the implicit bracket for a one-channel cache, and the conversion of the
// caller's values into the stored kind. `Stored` lists which data types take the buffer as it is.
template <typename Given>
bool WriteTyped(FbxCache& cache, FbxCacheState* state, int32_t channelIndex, const FbxTickTime& time,
                const Given* buffer, uint32_t pointCount, FbxErrorState* status)
{
    FbxCacheClear(status);
    if (buffer == nullptr) {
        FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
        return false;
    }
    FbxMayaCacheFile* maya = MayaOf(cache, state, status);
    if (maya == nullptr) return false;
    if (state->openMode != FbxCache::eWrite) {
        FbxCacheFail(status, kCacheBadOpenFlag);
        return false;
    }
    int32_t dataType = FbxCache::eUnknownData;
    // The channel's type was fixed when it was added, so the caller's values must be adapted to
    // it, not the other way round.
    if (!maya->GetChannelDataType(channelIndex, dataType)) return false;
    const int32_t mayaTime = FbxCache::ToMayaTicks(time);
    bool bracket = false;
    // With one channel a write can stand alone, so it gets its own bracket. With two or more, the
    // channels of one time belong in a shared bracket and the caller must open it: BeginWriteAt, a
    // write per channel, EndWriteAt.
    if (!state->writeInProgress) {
        if (maya->GetChannelCount() > 1) {
            FbxCacheFail(status, "BeginWriteAt not called");
            return false;
        }
        bracket = true;
    }
    // Only two flags are needed because the public methods instantiate this with double, float and
    // int32_t; neither flag set means integers.
    constexpr bool givenDoubles = std::is_same_v<Given, double>;
    constexpr bool givenFloats = std::is_same_v<Given, float>;
    const bool storedDoubles = dataType == FbxCache::eDoubleArray || dataType == FbxCache::eDoubleVectorArray;
    const bool storedFloats = dataType == FbxCache::eFloatArray || dataType == FbxCache::eFloatVectorArray;
    const bool storedInts = dataType == FbxCache::eInt32Array;
    // This counts values for the conversion loops, while Write below is given points. For 100
    // points of a vector channel, 300 values are converted and 100 is passed on.
    const uint64_t count = ValueCount(dataType, pointCount);
    // Both areas are declared at function scope because values may point into one of them until
    // Write has finished.
    FbxCacheArea<double> doubles;
    FbxCacheArea<float> floats;
    const void* values = nullptr;
    if ((givenDoubles && storedDoubles) || (givenFloats && storedFloats)
        || (!givenDoubles && !givenFloats && storedInts)) {
        // The types agree, so the caller's buffer goes to the backend without a copy.
        values = buffer;
    } else if (givenFloats && storedDoubles) {
        if (count > 0 && !doubles.Reserve(count)) return false;
        for (uint64_t i = 0; i < count; ++i) doubles.data[i] = buffer[i];
        values = doubles.data;
    } else if (givenDoubles && storedFloats) {
        if (count > 0 && !floats.Reserve(count)) return false;
        // Storing doubles in a float channel loses precision, so reading them back with
        // ReadDoubles gives the rounded values.
        for (uint64_t i = 0; i < count; ++i) floats.data[i] = static_cast<float>(buffer[i]);
        values = floats.data;
    } else {
        // Integers don't mix with the other types in either direction: WriteInts needs an
        // eInt32Array channel, and such a channel refuses WriteFloats and WriteDoubles.
        FbxCacheFailCode(status, FbxErrorState::UnknownError);
        return false;
    }
    // The implicit bracket opens after type checks and conversion, so their early returns can't
    // leave it open.
    if (bracket) maya->BeginWrite(mayaTime);
    const bool written = maya->Write(channelIndex, mayaTime, values, pointCount);
    // Runs even when Write failed, so the bracket is closed before the result is returned.
    if (bracket) maya->EndWrite();
    return written;
}

} // namespace

// The buffer type selects the WriteTyped instantiation: double channels take these values as they
// are and float channels get them narrowed.
bool FbxCache::WriteDoubles(int32_t channelIndex, const FbxTickTime& time, const double* buffer, uint32_t pointCount,
                            FbxErrorState* status)
{
    return WriteTyped(*this, mState, channelIndex, time, buffer, pointCount, status);
}

// Float channels take the buffer directly; double channels receive exactly widened copies.
bool FbxCache::WriteFloats(int32_t channelIndex, const FbxTickTime& time, const float* buffer, uint32_t pointCount,
                           FbxErrorState* status)
{
    return WriteTyped(*this, mState, channelIndex, time, buffer, pointCount, status);
}

// Needs a channel of type eInt32Array, as no conversion from integers exists.
bool FbxCache::WriteInts(int32_t channelIndex, const FbxTickTime& time, const int32_t* buffer, uint32_t pointCount,
                         FbxErrorState* status)
{
    return WriteTyped(*this, mState, channelIndex, time, buffer, pointCount, status);
}

// ---- PC2 ----

namespace {

// The PC2 file of a cache open in the given mode, else null with the message of what is missing.
FbxPC2File* PC2Of(const FbxCache& cache, FbxCacheState* state, int32_t mode, FbxErrorState* status)
{
    // Checks run from general to specific, so the status names the first thing that is missing:
    // format, then open file, then open mode. It doesn't clear the status on success, which is why
    // callers do that themselves.
    if (cache.GetCacheFileFormat() != FbxCache::eMaxPointCacheV2) {
        FbxCacheFail(status, kCacheBadFormat);
        return nullptr;
    }
    if (state == nullptr || !state->pc2) {
        FbxCacheFail(status, kCacheNotOpened);
        return nullptr;
    }
    // The mode must match exactly, so the read queries fail on a PC2 cache opened for writing, and
    // WritePC2Sample fails on one opened for reading.
    if (state->openMode != mode) {
        FbxCacheFail(status, kCacheBadOpenFlag);
        return nullptr;
    }
    // The pointer is borrowed: the state keeps ownership, so it must not be deleted or kept beyond
    // the state's own pc2 file.
    return state->pc2.get();
}

} // namespace

// Returns 0 for a failed check as well as for a file without samples, so the status is needed to
// tell them apart.
int32_t FbxCache::GetPC2SampleCount(FbxErrorState* status)
{
    FbxPC2File* file = PC2Of(*this, mState, eRead, status);
    if (file == nullptr) return 0;
    FbxCacheClear(status);
    return file->GetSampleCount();
}

int32_t FbxCache::GetPC2ValueCount(FbxErrorState* status)
{
    FbxPC2File* file = PC2Of(*this, mState, eRead, status);
    if (file == nullptr) return 0;
    FbxCacheClear(status);
    // Three coordinates per point: a file with 8 points gives 24, which is the number of doubles
    // ReadPC2Sample fills.
    return 3 * file->GetPointCount();
}

// A start frame of 0.0 can be a real answer or a failure; the cleared status marks the real one.
double FbxCache::GetPC2StartFrame(FbxErrorState* status)
{
    FbxPC2File* file = PC2Of(*this, mState, eRead, status);
    if (file == nullptr) return 0.0;
    FbxCacheClear(status);
    return file->GetStartFrame();
}

// Reads one sample by index, not by time, and widens its floats to double for the caller. The
// buffer must hold three doubles per point.
bool FbxCache::ReadPC2Sample(uint32_t sampleIndex, double* buffer, uint32_t pointCount, FbxErrorState* status)
{
    FbxPC2File* file = PC2Of(*this, mState, eRead, status);
    if (file == nullptr) return false;
    // The point count must be the file's before anything is sized from it.
    if (buffer == nullptr || pointCount != static_cast<uint32_t>(file->GetPointCount()) || sampleIndex > INT32_MAX) {
        FbxCacheFail(status, "Error reading sample data");
        return false;
    }
    const uint64_t count = uint64_t(pointCount) * 3;
    if (!mState->pc2Buffer.Reserve(count)) {
        FbxCacheFail(status, "Error reading sample data");
        return false;
    }
    int32_t points = static_cast<int32_t>(pointCount);
    // The file delivers floats, so they land in pc2Buffer first. The caller's buffer is filled
    // after the read has succeeded and stays unchanged if it fails.
    if (!file->ReadSample(static_cast<int32_t>(sampleIndex), mState->pc2Buffer.data, points)) {
        // The file's own explanation is preferred, with the general message as a fallback when it
        // has none.
        if (status != nullptr && !file->LastError().empty())
            status->SetError(FbxErrorState::UnknownError, "Error reading sample data: %s", file->LastError().c_str());
        else FbxCacheFail(status, "Error reading sample data");
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) buffer[i] = mState->pc2Buffer.data[i];
    FbxCacheClear(status);
    return true;
}

// Takes no point count: the file's count decides how much is read, so buffer must hold three
// doubles for each of its points.
bool FbxCache::WritePC2Sample(uint32_t sampleIndex, const double* buffer, FbxErrorState* status)
{
    if (buffer == nullptr) {
        FbxCacheFailCode(status, FbxErrorState::InvalidParameter);
        return false;
    }
    FbxPC2File* file = PC2Of(*this, mState, eWrite, status);
    if (file == nullptr) return false;
    const uint64_t count = uint64_t(file->GetPointCount()) * 3;
    // The index limit protects the cast to int32_t below. A file with no points skips the
    // reservation, as there is nothing to convert.
    if (sampleIndex > INT32_MAX || (count > 0 && !mState->pc2Buffer.Reserve(count))) {
        FbxCacheFail(status, "Error writing sample data");
        return false;
    }
    // Values are narrowed to float in pc2Buffer, the same scratch area ReadPC2Sample uses, so its
    // earlier contents are lost. The caller's doubles are not modified.
    for (uint64_t i = 0; i < count; ++i) mState->pc2Buffer.data[i] = static_cast<float>(buffer[i]);
    if (!file->WriteSample(static_cast<int32_t>(sampleIndex), mState->pc2Buffer.data)) {
        FbxCacheFail(status, "Error writing sample data");
        return false;
    }
    FbxCacheClear(status);
    return true;
}

} // namespace Tessarine::fbx
