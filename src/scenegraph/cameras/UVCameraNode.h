#pragma once
// A camera that draws objects in their texture (UV) space: view and
// projection are identity, and "Object Nodes" limits it to some objects
// (no links: every object). Light baking and clone-to-mesh nodes embed one.

#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class UVCameraNode : public WithParameters<UVCameraNode, BaseCameraNode, Node> {
public:
    static constexpr uint32_t kPrime = 1543;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseCameraNode::kTypeId, kPrime);
    static constexpr uint32_t kObjectNodeTypeId = 211;

    UVCameraNode();
    ~UVCameraNode() override;

    uint32_t GetTypeId() const override;
    // "Object Nodes", then the camera's and Node's inputs.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // View and projection identity; the aspect ratio is ignored.
    void SetAspectRatio(float aspectRatio) override;
    float GetNearPlane() override;
    float GetFarPlane() override;
    float GetPriority() override;
    bool IsOrthographic() override;

    float GetFieldOfViewDegrees();
    Core::Matrix44& GetLensMatrix(Core::Matrix44& out);
    // True without "Object Nodes" links, else whether the node is linked.
    bool IncludesNode(const BaseNode* node) const;

    NodeInput m_objectNodes;
    Envelope m_priority;
    int32_t m_flipX = 0;
    int32_t m_flipY = 0;
    int32_t m_invertNormals = 0;
    int32_t m_uvBorderPixels = 0;
    int32_t m_uvChannel = 0;
};

using UVCameraNodeParameter = Parameter<UVCameraNode>;
inline constexpr UVCameraNodeParameter kUVCameraNodeParameters[] = {
        UVCameraNodeParameter{&UVCameraNode::m_priority, "Priority", "0"},
};
constexpr const auto& ParametersOf(const UVCameraNode*) { return kUVCameraNodeParameters; }

} // namespace Tessarine::Scenegraph
