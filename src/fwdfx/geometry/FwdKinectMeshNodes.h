#pragma once
// The depth-camera node types of the geometry family. "Kinect Mesh" turns
// the colour, depth and mask images that feed it into a lit mesh (the
// run-time KinectMeshNode) and saves the current mesh as an OBJ file; five
// modifier types reshape that mesh on the GPU (smooth, collapse, extrude,
// clone, project an image); "Kinect1 Skeleton" drives a rig from a depth
// camera's body tracking, which needs a live sensor: without one its
// source is reported unavailable and the rig stands still.

#include "fwd/geometry/KinectMeshModifierNodes.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/geometry/ObjWriter.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"
#include "fwd/input/KinectSkeletonNode.h"
#include "scenegraph/devices/KinectSkeletonNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The OBJ of a depth mesh: the engine's header, "o" and "g layer",
// the vertices, their texture coordinates when given, then one face a
// record of four indices (0xFFFFFFFF marks an unused corner; a face with
// fewer than three corners is left out).
Fwd::ObjWriter KinectMeshObj(const std::string& objectName, const std::vector<float>& positions,
                             const std::vector<float>& uvs, const std::vector<uint32_t>& faces, uint32_t vertexCount,
                             uint32_t faceCount);

class FwdKinectMeshNode : public FwdBaseNode {
public:
    static constexpr const char* kSaveMeshAction = "Save Mesh As Wavefront OBJ";

    FwdKinectMeshNode();
    ~FwdKinectMeshNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Kinect Mesh"; }
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    // Writes the current mesh to the path; false (nothing written) when the
    // mesh is not there yet or the file cannot be written.
    bool SaveMeshAsObj(const std::string& path);

    Fwd::KinectMeshNode& GetMeshNode() { return m_node; }

private:
    Fwd::KinectMeshNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_generatorShader = nullptr;
    float m_constantColour[4] = {1, 1, 1, 1};
    float m_lineColour[4] = {0.5f, 0.5f, 0.5f, 1};
    FXBase::MaterialPropertyGroup m_material;
};

// The shared part of the five modifier types: the "Shader" property and
// the push of the generator shader.
class FwdKinectMeshModifierNode : public FwdBaseModifier {
public:
    FwdKinectMeshModifierNode(const char* name, Fwd::KinectMeshModifierBaseNode& node);
    ~FwdKinectMeshModifierNode() override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return m_typeName; }

private:
    const char* m_typeName;
    Fwd::KinectMeshModifierBaseNode& m_base;
    FXBase::Resource* m_shader = nullptr;
};

class FwdKinectMeshSmoothModifierNode : public FwdKinectMeshModifierNode {
public:
    FwdKinectMeshSmoothModifierNode();
    Fwd::KinectMeshSmoothNode& GetModifierNode() { return m_node; }

private:
    Fwd::KinectMeshSmoothNode m_node;
};

class FwdKinectMeshCollapseModifierNode : public FwdKinectMeshModifierNode {
public:
    FwdKinectMeshCollapseModifierNode();
    Fwd::KinectMeshCollapseNode& GetModifierNode() { return m_node; }

private:
    Fwd::KinectMeshCollapseNode m_node;
};

class FwdKinectMeshExtrudeModifierNode : public FwdKinectMeshModifierNode {
public:
    FwdKinectMeshExtrudeModifierNode();
    Fwd::KinectMeshExtrudeNode& GetModifierNode() { return m_node; }
    // The base's step, then the colour into the extrude node.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    Fwd::KinectMeshExtrudeNode m_node;
    float m_colour[4] = {1, 1, 1, 1};
};

class FwdKinectMeshCloneModifierNode : public FwdKinectMeshModifierNode {
public:
    FwdKinectMeshCloneModifierNode();
    Fwd::KinectMeshClonerNode& GetModifierNode() { return m_node; }

private:
    Fwd::KinectMeshClonerNode m_node;
};

class FwdKinectMeshProjectImageModifierNode : public FwdKinectMeshModifierNode {
public:
    FwdKinectMeshProjectImageModifierNode();
    Fwd::KinectMeshProjectImageNode& GetModifierNode() { return m_node; }

private:
    Fwd::KinectMeshProjectImageNode m_node;
};

class FwdKinectSkeletonNode : public FwdBaseNode {
public:
    FwdKinectSkeletonNode();
    ~FwdKinectSkeletonNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Kinect Mocap Skeleton"; }
    // A render device, a depth-camera handler with a skeleton sensor 0 and
    // a current frame with a tracked body; false otherwise (always here:
    // this platform has no depth-camera runtime).
    bool IsSourceAvailable() const;

    Scenegraph::KinectSkeletonNode& GetSkeletonNode() { return m_node; }

private:
    Fwd::KinectSkeletonNode m_node;
    int32_t m_useActiveSkeleton = 1, m_avatarIndex = 0;
};

} // namespace Tessarine::FwdFX
