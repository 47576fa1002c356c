#pragma once
// One named stream of samples of a Maya point cache: its data type, its time line (a regular grid or a sorted
// list of times), how values between samples are found, and the samples held in memory.
//
// Data types: 1 one double, 2 double array, 3 double-vector array, 4 int32 array, 5 float array, 6 float-vector
// array. Interpolation: 0 none, 1 previous sample, 2 next sample, 3 linear, 4 cubic. Sampling: 0 regular, 1
// irregular. A regular channel whose rate is not above 0 but whose end lies after its start has no grid: every
// grid operation refuses it. Times are ticks; grid arithmetic runs in 64 bits.

#include "sdk/fbx/components/aw/awString.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Tessarine::fbx {

class awCacheChannel {
public:
    enum Sampling { kRegular = 0, kIrregular = 1 };
    enum Interpolation { kNone = 0, kPrevious = 1, kNext = 2, kLinear = 3, kCubic = 4 };
    // The most sample times a channel lists when it turns irregular or loads its times.
    static constexpr size_t kMaxListedTimes = size_t(1) << 20;

    awCacheChannel(const awWideString& name, const awWideString& interpretation, int dataType);
    virtual ~awCacheChannel();

    bool nameEquals(const awWideString& text) const;
    const awWideString& name() const { return fName; }
    const awWideString& interpretation() const { return fInterpretation; }
    int dataType() const { return fDataType; }
    // Also resets the interpolation to the type's default.
    void setDataType(int dataType);
    int interpolation() const { return fInterpolation; }
    void setInterpolation(int mode) { fInterpolation = mode; }
    int samplingType() const { return fSamplingType; }
    // Setting regular clears the time list.
    void setSamplingType(int type);
    int32_t samplingRate() const { return fRate; }
    void setSamplingRate(int32_t rate) { fRate = rate; }
    int32_t startTime() const { return fStart; }
    void setStartTime(int32_t t) { fStart = t; }
    int32_t endTime() const { return fEnd; }
    void setEndTime(int32_t t) { fEnd = t; }

    bool isEmpty() const;
    int sampleCount() const;
    bool sampleTime(int index, int32_t& time) const;
    bool hasSampleTime(int32_t t) const;
    bool previousSampleTime(int32_t t, int32_t& previous) const;
    bool nextSampleTime(int32_t t, int32_t& next) const;
    // Keeps the channel regular while the times fit a grid; otherwise it turns irregular.
    bool addSampleTime(int32_t t);
    // Both irregular: takes over the other's time list.
    bool copyTimes(const awCacheChannel& other);
    const std::vector<int32_t>& times() const { return fTimes; }

    // Bytes of one element of a data block (0 for types without arrays).
    static size_t elementSize(int dataType);

    // Holds a copy of the block (count elements) at the time, replacing a held sample of that time.
    bool storeSample(const void* block, uint32_t count, int32_t time, bool addTime);
    // Takes the block over.
    bool storeSample(std::vector<uint8_t>&& block, uint32_t count, int32_t time, bool addTime);
    bool storeDouble(double value, int32_t time);
    bool getSample(int32_t time, const void*& block, uint32_t& count) const;
    // Copies the held block when its count equals `count`.
    bool copySample(void* destination, uint32_t count, int32_t time) const;
    bool getDouble(int32_t time, double& value) const;
    // Index of the held sample of that time in time order, -1 when none.
    int findSample(int32_t time) const;
    size_t heldSampleCount() const { return fSamples.size(); }
    // Drops the first held sample whose time is not listed.
    bool dropOneSampleNotIn(const std::vector<int32_t>& times);
    void clearSamples() { fSamples.clear(); }

private:
    struct Sample {
        uint32_t count = 0;
        std::vector<uint8_t> block;
    };
    bool hasGrid() const;

    awWideString fName;
    awWideString fInterpretation;
    int fDataType = 0;
    int fInterpolation = kLinear;
    int fSamplingType = kRegular;
    int32_t fRate = 0;
    int32_t fStart = 0;
    int32_t fEnd = -1;
    std::map<int32_t, Sample> fSamples;
    std::vector<int32_t> fTimes;
};

} // namespace Tessarine::fbx
