#pragma once
// Biovision BVH files: the joint hierarchy (names, offsets, channel lists) and one line of channel values per
// frame. Reading parses the hierarchy into a joint table, builds one limb node per joint and keys the nodes'
// local translation and rotation frame by frame; writing prints the same grammar line by line for the BVH
// writer, which walks the scene and supplies the values.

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
class FbxScene;

struct FbxBvhJoint {
    // Channel codes in file order.
    enum EChannel : int32_t { eXposition, eYposition, eZposition, eXrotation, eYrotation, eZrotation };

    FbxBvhJoint* parent = nullptr;
    std::vector<FbxBvhJoint*> children; // not owned: the file's joint list owns every joint
    std::string name;                   // at most 127 characters; End Sites are named "End"
    int32_t channelCount = 0;
    int32_t channels[6] = {0, 0, 0, 0, 0, 0};
    bool isEndSite = false;
    FbxVec4d offset;
    FbxVec4d translation;
    FbxVec4d rotation; // XYZ Euler degrees of the current frame
    FbxVec4d previousRotation;
    FbxNode* node = nullptr;
    FbxAnimCurve* translationCurves[3] = {nullptr, nullptr, nullptr};
    FbxAnimCurve* rotationCurves[3] = {nullptr, nullptr, nullptr};
};

class FbxBvhFile : public FbxMotionTextFile {
public:
    // Deepest joint nesting accepted; a deeper tree is refused as invalid rather than walked.
    static constexpr int kMaxDepth = 256;
    // A joint name keeps at most this many characters.
    static constexpr int kMaxNameLength = 127;

    explicit FbxBvhFile(FbxIOSettings* settings = nullptr, bool messages = false);
    ~FbxBvhFile() override;

    void SetIOSettings(FbxIOSettings* settings) { mSettings = settings; }
    FbxIOSettings* GetIOSettings() const { return mSettings; }

    // ---- reading ----
    // The option pass: finds the "MOTION" header and puts the frame count and the frame rate into the settings.
    bool ReadHeader();
    // The whole hierarchy and the motion header; any line outside the grammar fails.
    bool ReadHierarchy();
    // One node with a limb skeleton per joint below the parent, and the take's stack with its curves.
    bool BuildNodes(FbxManager* manager, FbxScene* scene, FbxNode* parent, const char* takeName);
    // Keys every frame line into the joints' curves; false when a frame line is incomplete.
    bool ReadMotion();

    const std::vector<std::unique_ptr<FbxBvhJoint>>& GetJoints() const { return mJoints; }
    int32_t GetChannelCount() const { return mTotalChannels; }
    int32_t GetFrameCount() const { return mFrameCount; }
    double GetFrameTime() const { return mFrameTime; }

    // ---- writing (called by the BVH writer in tree order) ----
    void WriteJointHeader(const char* name, bool isRoot, const FbxVec4d& offset, int indent, bool rotationOnly,
                          bool orderFlag);
    void WriteEndSite(const FbxVec4d& offset, int indent);
    void WriteJointEnd(int indent);
    void WriteMotionHeader(int32_t frames, double frameTime);
    // values: the three rotation values in the order of the written rotation channels.
    void WriteJointValues(bool isRoot, const FbxVec4d& translation, const double* rotationValues, bool rotationOnly);
    void WriteFrameEnd();

    // The channel values of one frame applied to a joint: position channels replace the offset, rotation
    // channels compose in file order; the result is kept as XYZ Euler angles.
    static void ComputeFrame(FbxBvhJoint& joint, const double* values);
    // A number as printf's "%.<precision>g" prints it in the C locale, without consulting any locale.
    static std::string FormatNumber(double value, int precision);

private:
    bool ReadMotionHeader(bool setFrameCount);
    bool ReadJointBody(FbxBvhJoint* joint, int depth);
    bool ReadEndSite(FbxBvhJoint* parent);
    bool ReadName(std::string& name);
    void SetFrameKeys(FbxBvhJoint& joint, int32_t frame, FbxTickTime time);
    void ClearJoints();

    FbxIOSettings* mSettings = nullptr;
    std::vector<std::unique_ptr<FbxBvhJoint>> mJoints;
    int32_t mTotalChannels = 0;
    int32_t mFrameCount = 0;
    double mFrameTime = 0.0;
};

} // namespace Tessarine::fbx
