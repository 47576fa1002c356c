#pragma once
// C3D marker file: marker names, units, axes and occlusion taken from and put into the header, parameter section
// and frames of a C3D file, for the generic optical-marker import and export. Positions cross the interface in
// centimetres in the scene's axes; w is 0.0 for a valid sample and 1.0 for an occluded one.
//
// Files are written as DEC with the default axis map and millimetres, through a temporary file beside the
// destination that replaces it only when the whole file was written.
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/motion/FbxC3dParameter.h"
#include "sdk/fbx/motion/FbxC3dStream.h"
#include "sdk/fbx/motion/FbxMarkerMotionFile.h"

#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxIOSettings;

// One decoded point.
struct FbxC3dPoint {
    double x = 0.0, y = 0.0, z = 0.0, residual = 0.0;
    uint16_t cameraMask = 0;
    int32_t valid = 1;

    bool Read(FbxC3dStream& stream, float scale, int32_t skipAfter, double unitFactor);
    // False (and nothing written) when a coordinate does not fit the 16-bit integer form.
    bool Write(FbxC3dStream& stream, float scale, const FbxVec4d& v, double unitFactor) const;
};

class FbxC3dFile : public FbxC3dStream, public FbxMarkerMotionFile {
public:
    FbxC3dFile() = default;
    ~FbxC3dFile() override;

    bool Open(const char* path, const char* mode) override;
    bool OpenMemory(const void* data, size_t size) override;
    bool Close() override;

    bool ReadHeader(int32_t& markerCount, FbxTickTime& start, int32_t& frameCount, double& frameRate,
                    double& unitScale) override;
    bool ReadMarkerNames(std::vector<FbxText>& names, bool actorPrefix) override;
    bool ReadFrame(FbxMarkerFrame& frame, int32_t markerCount, FbxTickTime& time, int32_t& counter,
                   FbxTickTime period, bool exactZeroAsOccluded) override;
    bool ReadComplete() override { return true; }
    FbxPlace ReadPlace() const override { return {"", "", 0, int64_t(Tell())}; }

    bool WriteHeader(int32_t markerCount, FbxTickTime start, int32_t frameCount, double frameRate, double factor) override;
    bool WriteMarkerNames(const std::vector<FbxText>& names) override;
    bool WriteFrame(const FbxVec4d* entries, int32_t count, FbxTickTime time, int32_t frameNumber) override;
    bool EndWrite() override;

    // Adds the time code of a TIMECODES parameter to the import option MotionStart of the settings, then returns
    // the stream to where it stood.
    bool ReadTimecode(FbxIOSettings* settings);
    bool ApplyTimeCodes(FbxIOSettings* settings) { return ReadTimecode(settings); }

    // Why the last failing operation failed (empty when nothing failed or no reason is known).
    const std::string& LastError() const { return mError; }

    FbxIOSettings* ioSettings = nullptr;

private:
    bool Fail(const char* message);

    std::string mError;
    bool mWriting = false;
    bool mEndWritten = false;
    bool mFrameFailed = false;
    FbxText mPath;
    FbxText mTemporary;
};

} // namespace Tessarine::fbx
