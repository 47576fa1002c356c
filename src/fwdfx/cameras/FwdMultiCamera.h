#pragma once
// The "Multi Camera" node type: the cameras linked into its "Camera Nodes"
// input are drawn side by side in one frame, each in a cell of a grid of
// four cells a row. "Width Resolution" and "Height Resolution" give the
// cell's size (0: the output width shared among the cameras, and the
// output height); both are capped at 8192.

#include "fwd/cameras/MultiCameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdMultiCamera : public FwdBaseNode {
public:
    static constexpr uint32_t kMaxResolution = 8192;

    FwdMultiCamera();
    ~FwdMultiCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Multi Camera"; }

    Fwd::MultiCameraNode& GetCamera() { return m_camera; }

private:
    int32_t m_widthResolution = 0;
    int32_t m_heightResolution = 0;
    Fwd::MultiCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
