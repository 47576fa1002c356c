#pragma once
// The Acclaim skeleton: a root and a tree of bones, each with a direction, a length, a local axis, its degrees of
// freedom (channels in file order) and their limits. The ASF file object fills it, the AMC file object animates
// it, and the Acclaim importer turns it into FBX nodes (BuildNodes / MergeNodes).
//
// Every walk of the bone tree is bounded to kMaxAsfBoneDepth levels: the file object refuses deeper trees, and
// the walks stop there, so a hostile file cannot exhaust the stack.

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxNode;
class FbxScene;

// Deepest bone tree (levels below the root) any walk goes through.
inline constexpr int kMaxAsfBoneDepth = 512;
// Longest bone or skeleton name read from a file.
inline constexpr size_t kMaxAsfNameLength = 50;

// Channel codes, in the order of the "dof" words.
enum EAsfChannel : int32_t { eAsfTx = 0, eAsfTy = 1, eAsfTz = 2, eAsfRz = 3, eAsfRy = 4, eAsfRx = 5 };

// Rotation order of three angles given by axis (x about X, y about Y, z about Z): 0 XYZ, 1 XZY, 2 YZX, 3 YXZ,
// 4 ZXY, 5 ZYX, the axis turned about first named first.
FbxAffineMatrix AsfRotationFromAngles(const FbxVec4d& byAxis, int order);
// The angles, by axis, of the rotation part of the matrix decomposed in the order.
FbxVec4d AsfAnglesFromRotation(const FbxAffineMatrix& matrix, int order);

class FbxAsfBone {
public:
    FbxAsfBone();
    ~FbxAsfBone();
    FbxAsfBone(const FbxAsfBone&) = delete;
    FbxAsfBone& operator=(const FbxAsfBone&) = delete;

    // This bone, then each child's subtree in order; names compare exactly. Null when none matches.
    FbxAsfBone* FindByName(const char* boneName);
    // Takes ownership: sets the bone's parent and appends it.
    void AddChild(std::unique_ptr<FbxAsfBone> bone);
    // Gives ownership back and clears the bone's parent; null when it is not a child.
    std::unique_ptr<FbxAsfBone> RemoveChild(FbxAsfBone* bone);
    int GetChildCount() const { return static_cast<int>(children.size()); }
    FbxAsfBone* GetChild(int index) const { return children[static_cast<size_t>(index)].get(); }

    // Euler order named by the rotation channels read first to last (rx ry rz: XYZ, rz ry rx: ZYX); XYZ without.
    static int RotationOrderFromDofs(const int32_t* channels, int count);
    int RotationOrderFromDofs() const { return RotationOrderFromDofs(dofs, dofCount); }
    bool HasChannel(int32_t channel) const;
    bool HasTranslationChannel() const;
    bool HasRotationChannel() const;
    // Appends a channel (at most six); false when full.
    bool AddDof(int32_t channel);
    // Both matrices from the axis angles and rotationOrder.
    void UpdateAxisMatrices();

    std::string name;
    int32_t dofCount = 0;
    int32_t dofs[6] = {0, 0, 0, 0, 0, 0};
    double limits[6][2] = {};
    uint8_t limitEnabled[6][2] = {};
    int32_t rotationOrder = 0;
    FbxVec4d axis{0, 0, 0, 0};
    FbxVec4d offset{0, 0, 0, 0};
    FbxVec4d direction{0, 0, 0, 0};
    double length = 0.0;
    FbxAsfBone* parent = nullptr;
    FbxAffineMatrix axisMatrix;
    FbxAffineMatrix inverseAxisMatrix;
    FbxAffineMatrix parentAxisMatrix;
    FbxAffineMatrix parentInverseAxisMatrix;
    FbxVec4d parentOffset{0, 0, 0, 0};
    FbxVec4d localTranslation{0, 0, 0, 0};
    FbxVec4d localRotation{0, 0, 0, 0};
    FbxVec4d rootPosition{0, 0, 0, 0};
    // Export: the node the bone was made from and its values.
    FbxNode* node = nullptr;
    FbxAnimCurveNode* translationCurveNode = nullptr;
    FbxAnimCurveNode* rotationCurveNode = nullptr;
    FbxAnimCurveNode* scalingCurveNode = nullptr;
    FbxVec4d nodeTranslation{0, 0, 0, 0};
    FbxVec4d nodePreRotation{0, 0, 0, 0};
    FbxVec4d nodePostRotation{0, 0, 0, 0};
    // Import: tx, ty, tz, rx, ry, rz curves of the motion, made in the scene; owned by the scene.
    FbxAnimCurve* curves[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    bool suppressLimits = false;
    FbxScene* scene = nullptr;

private:
    friend class FbxAsfSkeleton;
    std::vector<std::unique_ptr<FbxAsfBone>> children;
};

class FbxAsfSkeleton {
public:
    FbxAsfSkeleton() = default;
    virtual ~FbxAsfSkeleton();
    FbxAsfSkeleton(const FbxAsfSkeleton&) = delete;
    FbxAsfSkeleton& operator=(const FbxAsfSkeleton&) = delete;
    // Destroys the skeleton (the owner's release).
    void Destroy() { delete this; }

    const char* GetName() const { return name.c_str(); }
    FbxAsfBone* FindByName(const char* boneName) { return root ? root->FindByName(boneName) : nullptr; }
    // Levels below the root of the deepest bone; 0 without a root.
    int Depth() const;

    // Base translations and rotations of every bone from the axes, directions and lengths. With baseTInOffset
    // the rest translation is left to the node's rotation offset (localTranslation stays zero), with
    // baseRInPrerotation the rest rotation to its pre-rotation.
    void ComputeBaseTransforms(bool baseTInOffset, bool baseRInPrerotation);
    // Removes the bones without degrees of freedom, their children taking over their offsets and frames.
    void CollapseDummies(bool baseTInOffset, bool baseRInPrerotation);

    // Import: the root's node and its subtree in the scene, the motion curves attached in the named stack (the
    // scene's current layer of it; none for an empty name), limits applied when asked. Null without a root.
    FbxNode* BuildNodes(FbxScene* scene, const char* stackName, bool limits, bool baseTInOffset,
                        bool baseRInPrerotation);
    // Import into a scene that may hold the skeleton already: a node named like the root below parentNode is
    // reused (curves attached to it and its bone children); otherwise new nodes become parentNode's children.
    void MergeNodes(FbxScene* scene, FbxNode* parentNode, const char* stackName, bool limits, bool baseTInOffset,
                    bool baseRInPrerotation);

    std::string name;
    double mass = 1.0;
    double length = 1.0;
    double angleFactor = 1.0;
    std::unique_ptr<FbxAsfBone> root;
};

} // namespace Tessarine::fbx
