/*
 * Lets the cache code compile and run against two backend types that hold no data: boolean calls
 * return false, counts return 0 and reference arguments are left as the caller set them. Code
 * using them therefore takes its failure or empty paths. Callers must initialize output variables
 * and test the result before using them.
 */
#pragma once
// TEMPORARY: stand-ins for the Maya cache handle and the Alembic reader core until their own headers are in
// this tree. Every operation answers "no"; nothing here opens a file.

#include <cstdint>

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

// Keeps channels, samples and times as int32_t, so callers convert FbxTickTime to Maya ticks
// before a call. The sample count is the one unsigned count returned here. The virtual destructor
// allows deletion through a base pointer.
class FbxMayaCacheFile {
public:
    virtual ~FbxMayaCacheFile() = default;
    bool Open(const char*, const char*) { return false; }
    bool Create(const char*, const char*, int32_t, const char*, int32_t) { return false; }
    bool Finish() { return false; }
    bool SetFetchFlag(int32_t) { return false; }
    int32_t GetChannelCount() { return 0; }
    bool FindChannel(const char*, int32_t&) { return false; }
    bool AddChannel(const char*, const char*, int32_t, int32_t&) { return false; }
    bool GetChannelName(int32_t, FbxText&) { return false; }
    bool GetChannelInterpretation(int32_t, FbxText&) { return false; }
    bool GetChannelDataType(int32_t, int32_t&) { return false; }
    bool GetChannelStart(int32_t, int32_t&) { return false; }
    bool GetChannelEnd(int32_t, int32_t&) { return false; }
    bool IsRegularSampling(int32_t) { return false; }
    bool GetSamplingRate(int32_t, int32_t&) { return false; }
    uint32_t GetSampleCount(int32_t) { return 0; }
    bool GetSampleTime(int32_t, uint32_t, int32_t&) { return false; }
    bool GetNextSampleTime(int32_t, int32_t, int32_t&) { return false; }
    bool GetNextSampleTimeAll(int32_t, int32_t&) { return false; }
    int32_t GetDistribution() { return 0; }
    int32_t GetFileCount() { return 0; }
    bool GetFileName(int32_t, FbxText&) { return false; }
    int32_t GetTimePerFrame() { return 0; }
    bool Read(int32_t, int32_t, void*, uint32_t&) { return false; }
    bool GetPointCount(int32_t, int32_t, uint32_t&) { return false; }
    bool BeginWrite(int32_t) { return false; }
    bool Write(int32_t, int32_t, const void*, uint32_t) { return false; }
    bool EndWrite() { return false; }
};

// Takes FbxTickTime directly, unlike the Maya handle, and delivers samples as float whatever the
// channel stores.
class FbxAlembicReaderCore {
public:
    explicit FbxAlembicReaderCore(int32_t) {}
    bool Open(const char*) { return false; }
    bool FindChannel(const char*, int32_t&) { return false; }
    int32_t GetChannelCount() { return 0; }
    bool GetChannelName(int32_t, FbxText&) { return false; }
    int32_t GetChannelSampleCount(int32_t) { return 0; }
    // Returns nothing and leaves both times unchanged, so a caller can't detect failure here and
    // must validate the channel index beforehand.
    void GetChannelTimeRange(int32_t, FbxTickTime&, FbxTickTime&) {}
    int32_t GetChannelBytesPerPoint(int32_t) { return 0; }
    int32_t GetChannelComponentCount(int32_t) { return 0; }
    int32_t GetChannelPointCount(int32_t) { return 0; }
    bool IsChannelFloat(int32_t) { return false; }
    // The int32_t after the buffer is a point count, so the buffer needs room for that many points
    // times the channel's components.
    bool ReadChannelSample(int32_t, float*, int32_t, const FbxTickTime&) { return false; }
};

} // namespace Tessarine::fbx
