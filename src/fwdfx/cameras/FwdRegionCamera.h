#pragma once
// The "Region Camera" node type: a camera that frames an axis-aligned
// rectangle of one of the planes through the origin ("Axis" X, Y or Z)
// from "Distance" away, whatever the output's shape. It has no transform
// of its own: its pose follows from the rectangle.

#include "fwd/cameras/RegionCameraNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdRegionCamera : public FwdBaseModifier {
public:
    FwdRegionCamera();
    ~FwdRegionCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Region Camera"; }

    Fwd::RegionCameraNode& GetCamera() { return m_camera; }

private:
    float m_distance = 10.0f;
    float m_topLeftX = -10.0f;
    float m_topLeftY = -10.0f;
    float m_bottomRightX = 10.0f;
    float m_bottomRightY = 10.0f;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 5.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.01f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_displayHeadIndex = 0;
    int32_t m_orthographic = 0;
    int32_t m_axis = 2;
    Fwd::RegionCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
