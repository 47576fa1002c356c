#pragma once
// Acclaim AMC motion files: a few header keywords, then frames, each a frame number line followed by one line
// per bone with its degree-of-freedom values in the order of the bone's "dof" list. Reading makes one key per
// frame on each of the bone's curves (created in the scene, attached to nodes by FbxAsfSkeleton::BuildNodes);
// writing prints the header and frames from the nodes a skeleton was built from.
//
// The skeleton is the caller's and must stay alive while the file reads or writes motion for it.

#include "sdk/fbx/motion/FbxAsfFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Tessarine::fbx {

class FbxAnimLayer;
class FbxScene;

// What the header pass found.
struct FbxAmcHeader {
    bool rateFound = false;
    double rate = 0.0;
    // First frame of ":FRAME-RANGE" (0 without one) and the number of frames to read.
    long long first = 0;
    long long frames = 0;
};

class FbxAmcFile : public FbxAsfFile {
public:
    explicit FbxAmcFile(FbxIOSettings* settings = nullptr) : FbxAsfFile("AMC", settings) {}

    // Scans the whole file: the rate, the frame range and the frame count (the range's length when it is valid
    // and shorter than the frames present). False on an unsupported ":FORMAT" or a line that is no frame.
    bool ReadHeader(FbxAmcHeader& header);
    // Whether ReadHeader has run on this file.
    bool HeaderRead() const { return mHeaderRead; }
    // Reads the frames into new curves of every bone (made in the scene): frame number k is at
    // startSeconds + periodSeconds * (k - 1); at most frameCount frames (all for 0). The curves are filtered
    // afterwards, also when reading fails.
    bool ReadMotion(FbxScene* scene, FbxAsfSkeleton& skeleton, double startSeconds, double periodSeconds,
                    long long frameCount, bool baseTInOffset, bool baseRInPrerotation);

    // Writing, appended to out.
    static void WriteHeader(std::string& out, bool writeRate, double rate, bool writeRange, long long first,
                            long long last);

private:
    bool mHeaderRead = false;
    // The skeleton's bones by name (the first of a name, in tree order), made for one motion read.
    std::unordered_map<std::string, FbxAsfBone*> mBonesByName;
    bool ReadFrameBones(FbxAsfSkeleton& skeleton, int64_t ticks, bool baseT, bool baseR);
    void FilterCurves(FbxAsfSkeleton& skeleton);
};

} // namespace Tessarine::fbx
