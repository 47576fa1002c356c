#pragma once
// Motion Analysis TRC marker files: tab-separated text. Three header lines (file type 3 or 4, the column words,
// rate, frame and marker counts, units and, for type 4, the original start frame), the marker names, the X/Y/Z
// column words, then one line per frame: frame number, time and three fields per marker, empty for an occluded
// marker. Marker names may hold blanks, so only tabs separate the columns.

#include "sdk/fbx/motion/FbxMarkerMotionFile.h"
#include "sdk/fbx/motion/FbxMotionTextFile.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxTrcFile : public FbxMotionTextFile, public FbxMarkerMotionFile {
public:
    FbxTrcFile();
    ~FbxTrcFile() override;

    bool Open(const char* path, const char* mode) override;
    bool OpenMemory(const void* data, size_t size) override;
    bool Close() override;

    // Units "m", "cm", "mm" give 100, 1 and 0.1 centimetres per file unit; type 4 gives the start time from the
    // original start frame.
    bool ReadHeader(int32_t& markerCount, FbxTickTime& start, int32_t& frameCount, double& frameRate,
                    double& unitFactor) override;
    // One name per declared marker (blanks become "_", names holding "Unnamed" become "*Unnamed_<number>"), then
    // the X/Y/Z column words.
    bool ReadMarkerNames(std::vector<FbxText>& names, bool actorPrefix) override;
    // One frame line: an empty field makes its marker occluded (0, 0, 0 with occlusion 1).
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
    bool WriteMarkerNames(const std::vector<FbxText>& names) override;
    // Centimetres written as millimetres; markers with occlusion above 0.5 as empty fields.
    bool WriteFrame(const FbxVec4d* entries, int32_t count, FbxTickTime time, int32_t frameNumber) override;
    bool EndWrite() override;

private:
    int32_t mMarkerCount = 0;
};

} // namespace Tessarine::fbx
