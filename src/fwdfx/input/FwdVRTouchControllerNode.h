#pragma once
// "VR Controller": picks one tracked device of the head-mounted display
// ("Controller Id") and shows where it is: while the run-time node takes
// its transform from the device, the six position and rotation properties
// of "Transform" are written with it every frame and the whole group is
// shown as output.

#include "fwd/input/VRTouchControllerNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdVRTouchControllerNode : public FwdBaseNode {
public:
    FwdVRTouchControllerNode();
    ~FwdVRTouchControllerNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void Update(FXBase::UpdateContext& context) override;
    int32_t GetColour() const override { return 0xFFAAAA; }
    const char* GetTypeName() const override { return "VR Controller"; }

    Fwd::VRTouchControllerNode& GetControllerNode() { return m_node; }

private:
    Fwd::VRTouchControllerNode m_node;
};

} // namespace Tessarine::FwdFX
