#pragma once
// A group of cameras: the render side renders one view through each camera
// linked into "Camera Nodes", and the group decides per view which layers
// are drawn (its own filter first, then the view's camera's).

#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Scenegraph {

class MultiCameraNode : public CameraNode {
public:
    static constexpr uint32_t kPrime = 1951;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseCameraNode::kTypeId, kPrime);

    MultiCameraNode();
    ~MultiCameraNode() override;

    uint32_t GetTypeId() const override;
    // "Camera Nodes", then the camera's and Node's inputs.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // Projection, view and previous view become identity.
    void SetAspectRatio(float aspectRatio) override;
    bool RendersLayer(BaseNode* layer, int32_t viewIndex) override;

    NodeInput m_cameraNodes;
    int32_t m_widthResolution = 0;
    int32_t m_heightResolution = 0;
};

} // namespace Tessarine::Scenegraph
