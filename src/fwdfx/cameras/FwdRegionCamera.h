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

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Region Camera"; }

    Fwd::RegionCameraNode& GetCamera() { return m_camera; }

private:
    Fwd::RegionCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
