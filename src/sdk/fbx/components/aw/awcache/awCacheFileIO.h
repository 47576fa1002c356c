#pragma once
// The data-file interface of a Maya point cache: header, channel groups, times and typed arrays.
//
// awCacheFileIffIO (IFF "mc"/"mcx" files) is its only implementation. Every operation answers false (or a zero
// count) when no file is open or the file does not hold what is asked for; nothing is reported.

#include "sdk/fbx/components/aw/awString.h"

#include <cstdint>

namespace Tessarine::fbx {

class awCacheFileIO {
public:
    enum Mode { kRead = 0, kWrite = 1, kAppend = 2 };

    explicit awCacheFileIO(int mode) : fMode(mode) {}
    virtual ~awCacheFileIO() = default;

    awCacheFileIO(const awCacheFileIO&) = delete;
    awCacheFileIO& operator=(const awCacheFileIO&) = delete;

    virtual bool open(const awWideString& name) = 0;
    virtual bool close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool readHeader() = 0;
    virtual bool writeHeader(const awWideString& version, int32_t start, int32_t end) = 0;
    virtual bool beginChannelGroup() = 0;
    virtual bool endChannelGroup() = 0;
    virtual bool findChannelGroup() = 0;
    virtual bool leaveGroup() = 0;
    virtual bool writeTime(int32_t ticks) = 0;
    virtual bool readTime(int32_t& ticks) = 0;
    // One-file caches: stands inside the channel group of that time (after its "TIME").
    virtual bool findTime(int32_t ticks, int32_t& found) = 0;
    virtual bool readGroupTime(int32_t& ticks) = 0;
    // The next "SIZE" count; 0 when the next chunk is not a 4-byte "SIZE".
    virtual uint32_t readSize() = 0;
    virtual bool writeDoubleArray(const double* values, uint32_t count) = 0;
    virtual bool readDoubleArray(double* values, uint32_t count) = 0;
    virtual bool writeFloatArray(const float* values, uint32_t count) = 0;
    virtual bool readIntArray(int32_t* values, uint32_t count) = 0;
    virtual bool writeIntArray(const int32_t* values, uint32_t count) = 0;
    virtual bool readFloatArray(float* values, uint32_t count) = 0;
    // Vector arrays count vectors of three components.
    virtual bool writeDoubleVectorArray(const double* values, uint32_t count) = 0;
    virtual bool readDoubleVectorArray(double* values, uint32_t count) = 0;
    virtual bool writeFloatVectorArray(const float* values, uint32_t count) = 0;
    virtual bool readFloatVectorArray(float* values, uint32_t count) = 0;
    virtual bool writeChannelName(const awWideString& name) = 0;
    // Within the current channel group: stands just after the "CHNM" chunk of that name.
    virtual bool findChannel(const awWideString& name) = 0;
    virtual bool readChannelName(awWideString& name) = 0;
    virtual bool reopen() = 0;
    virtual awWideString extension() const = 0;
    virtual bool unused30() { return false; }
    virtual bool unused31() { return false; }
    virtual bool unused32() { return false; }

    int32_t startTime() const { return fStartTime; }
    int32_t endTime() const { return fEndTime; }
    const awWideString& version() const { return fVersion; }
    int mode() const { return fMode; }
    // Whether the last readSize found a "SIZE" that matches the data chunk after it (a count of 0 is valid).
    bool sizeRead() const { return fSizeRead; }

protected:
    int32_t fStartTime = 0;
    int32_t fEndTime = 0;
    awWideString fVersion;
    int fMode = kRead;
    bool fSizeRead = false;
};

} // namespace Tessarine::fbx
