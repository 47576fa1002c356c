#pragma once
// A cylindrical panorama camera, assembled by the renderer from square
// 90-degree cube-face renders; it has no depth of field.

#include "scenegraph/cameras/CameraNode.h"

namespace Tessarine::Scenegraph {

class CylindricalCameraNode : public CameraNode {
public:
    static constexpr uint32_t kPrime = 2459;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(CameraNode::kTypeId, kPrime);

    CylindricalCameraNode();
    ~CylindricalCameraNode() override;

    uint32_t GetTypeId() const override;
    // Four zeros, whatever the focus settings.
    float* GetDepthOfField(float* out, float time) override;
    bool UsesViewportAspect() override;
    float GetFieldOfViewDegrees() override;
};

} // namespace Tessarine::Scenegraph
