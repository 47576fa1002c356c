#pragma once
// PC2 point-cache files: a 32-byte little-endian header ("POINTCACHE2" and a NUL, version 1, point count, start
// frame, sample rate, sample count) followed by the samples, three 32-bit floats per point each. Sample i starts
// at 32 + i x points x 12 (64-bit arithmetic); a file is opened for reading only when every sample its header
// announces is present, so no count from the header sizes memory beyond the file.
//
// Writing goes to a temporary file in the target's folder that replaces the target when the file is closed
// after a successful write; a write that failed, or a file dropped without Close, leaves the target untouched.

#include <cstdint>
#include <cstdio>
#include <string>

#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

class FbxPC2File {
public:
    static constexpr int64_t kHeaderSize = 32;
    static constexpr int64_t kBytesPerPoint = 12;

    FbxPC2File() = default;
    FbxPC2File(const FbxPC2File&) = delete;
    FbxPC2File& operator=(const FbxPC2File&) = delete;
    // Closes a stream still open; a file being written is dropped.
    virtual ~FbxPC2File();

    // Reading: opens the file and checks the header (signature, version 1, points > 0, rate > 0, samples > 0,
    // every sample present). Writing: creates the temporary file beside the path.
    bool Open(const char* path, bool write);
    // Reading from bytes in memory (not copied: they must outlive the file object).
    bool OpenMemory(const void* data, uint64_t size);
    // Fails for negative counts, a rate not above 0 or a closed stream.
    bool WriteHeader(int32_t pointCount, int32_t sampleCount, float startFrame, float sampleRate);
    // Fails for a closed file or an index outside 0 <= index < sample count. When pointCount differs from the
    // header's, it becomes the header's and the call fails, so the caller can size its buffer and call again.
    bool ReadSample(int32_t sampleIndex, float* buffer, int32_t& pointCount);
    // Samples are written in order: index must be the number written so far and below the sample count.
    bool WriteSample(int32_t sampleIndex, const float* buffer);
    // Reading: releases the stream. Writing: finishes the file (replacing the target) when every write
    // succeeded; false when that failed.
    bool Close();

    bool IsOpen() const { return mStream != nullptr || mMemory != nullptr; }
    bool IsWriting() const { return mWriting; }

    int32_t GetVersion() const { return mVersion; }
    int32_t GetPointCount() const { return mPointCount; }
    float GetStartFrame() const { return mStartFrame; }
    float GetSampleRate() const { return mSampleRate; }
    int32_t GetSampleCount() const { return mSampleCount; }
    int32_t GetSamplesWritten() const { return mSamplesWritten; }
    // Why the last open or sample read of the file's bytes was refused: the file's name (files opened from a
    // path), the header field or sample, the byte and the reason ("a.pc2: header at byte 16: point count 0 is
    // not above 0"); empty when nothing was.
    const std::string& LastError() const { return mError; }

private:
    bool CheckHeader(const unsigned char* header, uint64_t fileSize);
    bool Refuse(uint64_t at, const std::string& where, const std::string& why);
    void Drop();

    FILE* mStream = nullptr;
    const unsigned char* mMemory = nullptr;
    uint64_t mMemorySize = 0;
    bool mWriting = false;
    bool mWriteFailed = false;
    FbxText mTargetPath;
    FbxText mTempPath;
    int32_t mVersion = 0;
    int32_t mPointCount = 0;
    float mStartFrame = 0.0f;
    float mSampleRate = 0.0f;
    int32_t mSampleCount = 0;
    int32_t mSamplesWritten = 0;
    std::string mError;
    std::string mName;
};

} // namespace Tessarine::fbx
