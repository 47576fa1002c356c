#pragma once
// Adaptive Optics AOA marker files, also read and written for Superfluo MCD: a header line
// "frames = F markers = M Hz = R" (after any free text), then M lines "x y z" per frame. The file holds no marker
// names (they are "Marker1", "Marker2"...) and no start time.

#include "sdk/fbx/motion/FbxFileReaderOptical.h"
#include "sdk/fbx/motion/FbxFileWriterOptical.h"
#include "sdk/fbx/motion/FbxMarkerMotionFile.h"
#include "sdk/fbx/motion/FbxMotionTextFile.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxAoaFile : public FbxMotionTextFile, public FbxMarkerMotionFile {
public:
    FbxAoaFile();
    ~FbxAoaFile() override;

    bool Open(const char* path, const char* mode) override;
    bool OpenMemory(const void* data, size_t size) override;
    bool Close() override;

    bool ReadHeader(int32_t& markerCount, FbxTickTime& start, int32_t& frameCount, double& frameRate,
                    double& unitFactor) override;
    // "Marker1" to "MarkerM"; a marker count the file's bytes cannot hold fails.
    bool ReadMarkerNames(std::vector<FbxText>& names, bool actorPrefix) override;
    bool ReadFrame(FbxMarkerFrame& frame, int32_t markerCount, FbxTickTime& time, int32_t& counter,
                   FbxTickTime period, bool exactZeroAsOccluded) override;
    bool ReadComplete() override { return true; }
    FbxPlace ReadPlace() const override
    {
        // (An empty file stops on its first line.)
        return {"", "", uint64_t(GetLineNumber() > 0 ? GetLineNumber() : 1)};
    }

    bool WriteHeader(int32_t markerCount, FbxTickTime start, int32_t frameCount, double frameRate,
                     double factor) override;
    bool WriteMarkerNames(const std::vector<FbxText>&) override { return !HasWriteError(); }
    bool WriteFrame(const FbxVec4d* entries, int32_t count, FbxTickTime time, int32_t frameNumber) override;
    // Closes the file: the written text replaces the destination only when every write succeeded.
    bool EndWrite() override;

private:
    int32_t mMarkerCount = 0;
    int32_t mFrameCount = 0;
    uint64_t mSize = 0;
};
using FbxMcdAoaFile = FbxAoaFile;

} // namespace Tessarine::fbx
