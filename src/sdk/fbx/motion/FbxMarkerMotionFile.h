#pragma once
// The marker motion file: what every optical-marker format (AOA and MCD, TRC, C3D) gives the generic marker reader
// and writer. A file holds, for a fixed set of markers, one position per marker per frame, marker names (or none)
// and a frame rate. The reader asks for the header, the names and the frames in turn; the writer hands over the
// header, the names and one frame after another and ends with EndWrite.
//
// A frame is a list of four doubles per marker: x, y, z in the file's units and the occlusion value (1.0 occluded,
// 0.0 visible). A frame may hold more entries than the header declares; the extra ones are unnamed markers.
//
// Files opened for writing write a temporary file beside the destination and rename it over the destination when
// EndWrite succeeds, so that a failed export leaves an existing file untouched and write errors are seen.

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx {

// One frame record: one entry per marker position found in that frame, in marker order.
using FbxMarkerFrame = std::vector<FbxVec4d>;

class FbxMarkerMotionFile {
public:
    FbxMarkerMotionFile() = default;
    FbxMarkerMotionFile(const FbxMarkerMotionFile&) = delete;
    FbxMarkerMotionFile& operator=(const FbxMarkerMotionFile&) = delete;
    // Closes the file.
    virtual ~FbxMarkerMotionFile();

    // Opens a file by path: mode "r"/"rb" to read, "w"/"wb" to write (through a temporary file, see above).
    virtual bool Open(const char* path, const char* mode) = 0;
    // Opens bytes held in memory for reading; the bytes stay the caller's and must outlive the reads.
    virtual bool OpenMemory(const void* data, size_t size) = 0;
    // Closes; a file opened for writing is put in place as far as it was written, unless a write failed.
    virtual bool Close() = 0;

    // The header: marker count, start time (the caller sets it to 0 before the call), frame count, frame rate in
    // frames per second and the factor that turns file units into centimetres.
    virtual bool ReadHeader(int32_t& markerCount, FbxTickTime& start, int32_t& frameCount, double& frameRate,
                            double& unitFactor) = 0;
    // Fills the names, which hold one empty text per declared marker; the actor flag keeps actor prefixes.
    virtual bool ReadMarkerNames(std::vector<FbxText>& names, bool actorPrefix) = 0;
    // Appends one frame's entries, advances the time by the period and increments the counter (the formats that
    // store them set the time and counter from the file instead).
    virtual bool ReadFrame(FbxMarkerFrame& frame, int32_t markerCount, FbxTickTime& time, int32_t& counter,
                           FbxTickTime period, bool exactZeroAsOccluded) = 0;
    // Asked once after the last frame.
    virtual bool ReadComplete() = 0;
    // Where the read is, as the place of a refused file: its line for the text formats, its byte for C3D.
    virtual FbxPlace ReadPlace() const = 0;

    // The factor is -1.0 when the writer asks for the real-number form of the formats that have one.
    virtual bool WriteHeader(int32_t markerCount, FbxTickTime start, int32_t frameCount, double frameRate,
                             double factor) = 0;
    virtual bool WriteMarkerNames(const std::vector<FbxText>& names) = 0;
    // Entries of four doubles (x, y, z in centimetres, occlusion); the frame number counts from 1.
    virtual bool WriteFrame(const FbxVec4d* entries, int32_t count, FbxTickTime time, int32_t frameNumber) = 0;
    // Finishes the file: everything is on disk under its final name when this answers true.
    virtual bool EndWrite() = 0;
};

} // namespace Tessarine::fbx
