#include "sdk/fbx/components/aw/awcache/awCacheChannel.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Tessarine::fbx {

awCacheChannel::awCacheChannel(const awWideString& name, const awWideString& interpretation, int dataType)
    : fName(name), fInterpretation(interpretation), fDataType(dataType)
{
    // Integer samples and unknown types step from sample to sample; the others blend linearly.
    fInterpolation = (dataType == 4 || dataType < 1 || dataType > 6) ? kPrevious : kLinear;
}

awCacheChannel::~awCacheChannel() = default;

void awCacheChannel::setDataType(int dataType)
{
    fDataType = dataType;
    fInterpolation = (dataType == 4 || dataType < 1 || dataType > 6) ? kPrevious : kLinear;
    fSamples.clear();
}

bool awCacheChannel::nameEquals(const awWideString& text) const { return fName == text; }

void awCacheChannel::setSamplingType(int type)
{
    fSamplingType = type;
    if (type == kRegular) fTimes.clear();
}

// A regular channel spanning more than one time needs a positive step to have sample times at all.
bool awCacheChannel::hasGrid() const { return fStart == fEnd || fRate > 0; }

bool awCacheChannel::isEmpty() const
{
    if (fSamplingType != kRegular) return fTimes.empty();
    return fEnd < fStart;
}

int awCacheChannel::sampleCount() const
{
    if (fSamplingType != kRegular) return static_cast<int>(fTimes.size());
    if (fEnd < fStart) return 0;
    if (fEnd == fStart) return 1;
    if (fRate <= 0) return 0;
    const int64_t count = (int64_t(fEnd) - fStart) / fRate + 1;
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

bool awCacheChannel::sampleTime(int index, int32_t& time) const
{
    if (index < 0 || index >= sampleCount()) return false;
    if (fSamplingType != kRegular) {
        time = fTimes[static_cast<size_t>(index)];
        return true;
    }
    time = fStart == fEnd ? fStart : static_cast<int32_t>(int64_t(fStart) + int64_t(index) * fRate);
    return true;
}

bool awCacheChannel::hasSampleTime(int32_t t) const
{
    if (fSamplingType != kRegular) return std::binary_search(fTimes.begin(), fTimes.end(), t);
    if (fStart == fEnd) return t == fStart;
    return fRate > 0 && fStart <= t && t <= fEnd && (int64_t(t) - fStart) % fRate == 0;
}

bool awCacheChannel::previousSampleTime(int32_t t, int32_t& previous) const
{
    if (isEmpty() || t <= fStart) return false;
    if (t > fEnd) {
        previous = fEnd;
        return true;
    }
    if (fSamplingType != kRegular) {
        auto it = std::lower_bound(fTimes.begin(), fTimes.end(), t);
        if (it == fTimes.begin()) return false;
        previous = *(it - 1);
        return true;
    }
    if (fRate <= 0) return false;
    const int64_t steps = (int64_t(t) - fStart - 1) / fRate;
    previous = static_cast<int32_t>(fStart + steps * fRate);
    return true;
}

bool awCacheChannel::nextSampleTime(int32_t t, int32_t& next) const
{
    if (isEmpty()) return false;
    if (t < fStart) {
        next = fStart;
        return true;
    }
    if (t >= fEnd) return false;
    if (fSamplingType != kRegular) {
        auto it = std::upper_bound(fTimes.begin(), fTimes.end(), t);
        if (it == fTimes.end()) return false;
        next = *it;
        return true;
    }
    if (fRate <= 0) return false;
    const int64_t n = int64_t(fStart) + ((int64_t(t) - fStart) / fRate + 1) * fRate;
    if (n > fEnd) return false;
    next = static_cast<int32_t>(n);
    return true;
}

bool awCacheChannel::addSampleTime(int32_t t)
{
    if (fSamplingType != kRegular) {
        auto it = std::lower_bound(fTimes.begin(), fTimes.end(), t);
        if (it != fTimes.end() && *it == t) return true;
        if (fTimes.size() >= kMaxListedTimes) return false;
        fTimes.insert(it, t);
        fStart = fTimes.front();
        fEnd = fTimes.back();
        return true;
    }
    if (fEnd < fStart) {
        fStart = fEnd = t;
        fRate = 0;
        return true;
    }
    if (fStart == fEnd) {
        if (t == fStart) return true;
        if (t > fEnd) {
            if (int64_t(t) - fEnd > INT32_MAX) return false;
            fRate = t - fEnd;
            fEnd = t;
        } else {
            if (int64_t(fStart) - t > INT32_MAX) return false;
            fRate = fStart - t;
            fStart = t;
        }
        return true;
    }
    if (fRate <= 0) return false;
    if (hasSampleTime(t)) return true;
    if (int64_t(t) == int64_t(fEnd) + fRate) {
        fEnd = t;
        return true;
    }
    if (int64_t(t) == int64_t(fStart) - fRate) {
        fStart = t;
        return true;
    }
    // Off the grid: list every grid time, then add t.
    const int64_t gridCount = (int64_t(fEnd) - fStart) / fRate + 1;
    if (gridCount + 1 > int64_t(kMaxListedTimes)) return false;
    std::vector<int32_t> times;
    times.reserve(static_cast<size_t>(gridCount) + 1);
    for (int64_t g = fStart; g <= fEnd; g += fRate) times.push_back(static_cast<int32_t>(g));
    fTimes.swap(times);
    fSamplingType = kIrregular;
    return addSampleTime(t);
}

bool awCacheChannel::copyTimes(const awCacheChannel& other)
{
    if (fSamplingType != kIrregular || other.fSamplingType != kIrregular) return false;
    fTimes = other.fTimes;
    if (!fTimes.empty()) {
        fStart = fTimes.front();
        fEnd = fTimes.back();
    }
    return true;
}

size_t awCacheChannel::elementSize(int dataType)
{
    switch (dataType) {
    case 1: return 8;
    case 2: return 8;
    case 3: return 24;
    case 4: return 4;
    case 5: return 4;
    case 6: return 12;
    default: return 0;
    }
}

bool awCacheChannel::storeSample(const void* block, uint32_t count, int32_t time, bool addTime)
{
    const size_t bytes = size_t(count) * elementSize(fDataType);
    if (bytes != 0 && block == nullptr) return false;
    std::vector<uint8_t> copy;
    try {
        copy.resize(bytes);
    } catch (...) {
        return false;
    }
    if (bytes != 0) std::memcpy(copy.data(), block, bytes);
    return storeSample(std::move(copy), count, time, addTime);
}

bool awCacheChannel::storeSample(std::vector<uint8_t>&& block, uint32_t count, int32_t time, bool addTime)
{
    if (block.size() != size_t(count) * elementSize(fDataType)) return false;
    if (addTime && !addSampleTime(time)) return false;
    Sample& sample = fSamples[time];
    sample.count = count;
    sample.block = std::move(block);
    return true;
}

bool awCacheChannel::storeDouble(double value, int32_t time)
{
    if (!addSampleTime(time)) return false;
    Sample& sample = fSamples[time];
    sample.count = 1;
    sample.block.resize(sizeof value);
    std::memcpy(sample.block.data(), &value, sizeof value);
    return true;
}

bool awCacheChannel::getSample(int32_t time, const void*& block, uint32_t& count) const
{
    auto it = fSamples.find(time);
    if (it == fSamples.end()) return false;
    block = it->second.block.data();
    count = it->second.count;
    return true;
}

bool awCacheChannel::copySample(void* destination, uint32_t count, int32_t time) const
{
    auto it = fSamples.find(time);
    if (it == fSamples.end() || it->second.count != count) return false;
    if (!it->second.block.empty()) std::memcpy(destination, it->second.block.data(), it->second.block.size());
    return true;
}

bool awCacheChannel::getDouble(int32_t time, double& value) const
{
    auto it = fSamples.find(time);
    if (it == fSamples.end() || it->second.block.size() != sizeof(double)) return false;
    std::memcpy(&value, it->second.block.data(), sizeof value);
    return true;
}

int awCacheChannel::findSample(int32_t time) const
{
    auto it = fSamples.find(time);
    if (it == fSamples.end()) return -1;
    return static_cast<int>(std::distance(fSamples.begin(), it));
}

bool awCacheChannel::dropOneSampleNotIn(const std::vector<int32_t>& times)
{
    for (auto it = fSamples.begin(); it != fSamples.end(); ++it) {
        if (std::find(times.begin(), times.end(), it->first) == times.end()) {
            fSamples.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace Tessarine::fbx
