#pragma once
// Motion Analysis HTR files: a header, the segment hierarchy, a base position per segment and, per segment, a
// block of per-frame translations and rotations. Reading parses the header and the segment table, builds one
// limb node per segment with its curves, keys the frame blocks and records a rest pose; writing prints the
// sections line by line for the HTR writer.

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/motion/FbxMotionTextFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxIOSettings;
class FbxManager;
class FbxNode;
class FbxPose;
class FbxScene;

struct FbxHtrSegment {
    std::string name;
    std::string parentName;
    FbxVec4d baseTranslation;     // centimetres
    FbxAffineMatrix baseRotation; // from the base Euler angles in the file's order
    double boneLength = 0.0;      // centimetres
    FbxNode* node = nullptr;
    FbxAnimCurve* translationCurves[3] = {nullptr, nullptr, nullptr};
    FbxAnimCurve* rotationCurves[3] = {nullptr, nullptr, nullptr};
    FbxAnimCurve* scalingCurves[3] = {nullptr, nullptr, nullptr};
};

class FbxHtrFile : public FbxMotionTextFile {
public:
    // Deepest segment nesting accepted.
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxNameLength = 255;

    explicit FbxHtrFile(FbxIOSettings* settings = nullptr, bool messages = false);
    ~FbxHtrFile() override;

    void SetIOSettings(FbxIOSettings* settings) { mSettings = settings; }
    FbxIOSettings* GetIOSettings() const { return mSettings; }

    // ---- reading ----
    bool ReadHeaderOnly();
    // From the start up to the first frame section title.
    bool Parse();
    FbxHtrSegment* FindFrameSection();
    FbxHtrSegment* FindSegmentByName(const char* name) const;
    FbxHtrSegment* FindSegmentByNode(const FbxNode* node) const;
    void ClearSegments();

    bool BuildSkeleton(FbxManager* manager, FbxScene* scene, FbxNode* parentNode, const char* takeName);
    bool ReadMotion(FbxNode* parentNode);
    bool CreateRestPose(FbxManager* manager, FbxScene* scene, const char* name);
    static FbxPose* FindRestPose(FbxScene* scene, const char* name);

    // ---- what the header said ----
    int32_t GetSegmentCount() const { return mSegmentCount; }
    int32_t GetFrameCount() const { return mFrameCount; }
    int32_t GetFrameRate() const { return mFrameRate; }
    int32_t GetFileVersion() const { return mFileVersion; }
    int32_t GetEulerOrder() const { return mEulerOrder; }
    int32_t GetBoneAxis() const { return mBoneAxis; }
    double GetLengthFactor() const { return mLengthFactor; }
    double GetAngleFactor() const { return mAngleFactor; }
    double GetScaleFactor() const { return mScaleFactor; }
    const std::vector<std::unique_ptr<FbxHtrSegment>>& GetSegments() const { return mSegments; }

    // ---- writing ----
    void WriteHeader(int32_t segments, int32_t frames, int32_t rate);
    void WriteHierarchyTitle();
    void WriteHierarchyLine(const char* name, const char* parent);
    void WriteBasePositionTitle();
    void WriteBasePositionLine(const char* name, double tx, double ty, double tz, double rx, double ry, double rz,
                               double length);
    void WriteSectionTitle(const char* name);
    void WriteFrameLine(int32_t frame, double tx, double ty, double tz, double rx, double ry, double rz);
    void WriteEndOfFile();

    // The rotation of Euler angles (x about X, y about Y, z about Z, degrees) turned in an FBX order 0 to 5.
    static FbxAffineMatrix OrderedRotation(const FbxVec4d& angles, int32_t order);

private:
    bool ReadHeaderSection();
    bool ParseHeaderLine();
    bool ParseHierarchyLine();
    bool ParseBasePositionLine();
    bool ReadFrameLine(FbxHtrSegment& segment, int32_t frame, FbxTickTime time);
    void SetFrameKeys(FbxHtrSegment& segment, int32_t frame, FbxTickTime time, const FbxVec4d& t, const FbxVec4d& r);
    bool FixEndNodes(FbxNode* node, int depth);
    void PlaceEndNode(FbxNode* endNode, const FbxVec4d& position);

    FbxIOSettings* mSettings = nullptr;
    int32_t mFileType = 0;
    int32_t mDataType = 0;
    int32_t mFileVersion = 1;
    int32_t mSegmentCount = 0;
    int32_t mFrameCount = 0;
    int32_t mFrameRate = 60;
    int32_t mEulerOrderIndex = 0;
    int32_t mCalibrationIndex = 0;
    int32_t mRotationUnitsIndex = 0;
    int32_t mGravityAxis = 1;
    int32_t mBoneAxis = 1;
    double mScaleFactor = 1.0;
    int32_t mEulerOrder = 0;
    double mLengthFactor = 0.1;
    double mAngleFactor = 1.0;
    int32_t mState = -1;
    std::vector<std::unique_ptr<FbxHtrSegment>> mSegments;
    int32_t mIndex = 0;
    bool mBaseTInOffset = true;
    bool mBaseRInPrerotation = true;
    bool mHeaderOnly = false;
};

} // namespace Tessarine::fbx
