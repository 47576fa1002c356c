#pragma once
// One bridge node per FBX node that the engine can use: its name, its place
// in the tree, the kind of attribute it was made for and, per animation take,
// the local matrix of every sampled frame. Everything but the library
// pointers (valid while FBXFile::Load runs) outlives the library's scene.

#include "core/math/Matrix44.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::fbx
{
class FbxNode;
class FbxNodeAttribute;
class FbxPose;
class FbxTickTime;
} // namespace Tessarine::fbx

namespace Tessarine::TessarineFBX
{

struct MeshRecord;

// The kind codes the importer dispatches on.
enum NodeKind : int32_t {
    kNodeNull = 0,
    kNodeMesh = 1,
    kNodeLight = 2,
    kNodeCamera = 3,
    kNodeBone = 4,
};

// The frames one take baked for a node: one local matrix per frame, from the
// take's start on, at the reader's frame rate.
struct TakeTrack
{
    int32_t take = 0;
    std::vector<Core::Matrix44> frames;
};

// What a pose says of a node: its matrix and whether that is local to the
// parent's global one; held is false when the pose does not hold the node.
struct PoseMatrix
{
    bool held = false;
    bool local = false;
    fbx::FbxAffineMatrix matrix;
};

class FBXBaseNode
{
public:
    FBXBaseNode() = default;
    virtual ~FBXBaseNode() = default;
    FBXBaseNode(const FBXBaseNode&) = delete;
    FBXBaseNode& operator=(const FBXBaseNode&) = delete;

    virtual int32_t Kind() const = 0;

    // Stores the library node, its name and the attribute it was made for.
    bool Init(fbx::FbxNode* node, fbx::FbxNodeAttribute* attribute);
    // Stores the node's matrices at the time and appends the local one to the
    // take's track: the pose's matrix when the pose holds the node, else the
    // animated global transform. The parent must have been sampled at the
    // same time first.
    void SampleAnimation(const fbx::FbxTickTime& time, fbx::FbxPose* pose, int32_t take);
    // The rest transform: the pose's matrix when the pose holds the node,
    // else the static values; into the current and the rest matrices, no
    // track. Parents first, as above.
    void SampleRest(fbx::FbxPose* pose);
    // The pose's matrix of the node; not held without a pose or node.
    PoseMatrix FindPoseMatrix(fbx::FbxPose* pose) const;
    // One frame of the node from its parent's global matrix at the frame
    // (null without a parent) and its evaluated global matrix (read when
    // the pose does not hold the node): the global matrix into global, the
    // local one returned.
    static Core::Matrix44 BakeFrame(const PoseMatrix& pose, const fbx::FbxAffineMatrix* parentGlobal,
                                    const fbx::FbxAffineMatrix& evaluated, fbx::FbxAffineMatrix& global);

    const std::string& GetName() const { return m_name; }
    FBXBaseNode* GetParent() const { return m_parent; }
    const std::vector<FBXBaseNode*>& GetChildren() const { return m_children; }
    const std::vector<TakeTrack>& GetTakeTracks() const { return m_takeTracks; }
    // The track of the take, or null when the take gave this node no frame.
    const TakeTrack* FindTakeTrack(int32_t take) const;
    // Mesh nodes only: the node's mesh record, else null.
    MeshRecord* GetMeshRecord() const { return m_meshRecord; }

    // Valid while the reader's Load runs only.
    fbx::FbxNode* m_sdkNode = nullptr;
    fbx::FbxNodeAttribute* m_attribute = nullptr;

    std::string m_name;
    FBXBaseNode* m_parent = nullptr;
    std::vector<FBXBaseNode*> m_children; // not owned
    // The last sampled matrices (identity until the first sample).
    Core::Matrix44 m_localTransform;
    fbx::FbxAffineMatrix m_globalTransform;
    // The local matrix at rest: the rest pose's when it holds the node, else
    // the evaluated transform at time 0 without any take. What a scene
    // without animation shows.
    Core::Matrix44 m_restTransform;
    std::vector<TakeTrack> m_takeTracks;
    MeshRecord* m_meshRecord = nullptr; // owned by the reader
};

class FBXNullNode : public FBXBaseNode
{
public:
    int32_t Kind() const override { return kNodeNull; }
};

class FBXMeshNode : public FBXBaseNode
{
public:
    int32_t Kind() const override { return kNodeMesh; }
};

class FBXLightNode : public FBXBaseNode
{
public:
    int32_t Kind() const override { return kNodeLight; }
};

class FBXCameraNode : public FBXBaseNode
{
public:
    int32_t Kind() const override { return kNodeCamera; }
};

class FBXBoneNode : public FBXBaseNode
{
public:
    int32_t Kind() const override { return kNodeBone; }
};

} // namespace Tessarine::TessarineFBX
