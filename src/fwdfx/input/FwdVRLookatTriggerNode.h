#pragma once
// "VR Look-At Trigger": the trigger cube of the run-time node with its
// durations, rate and hit-point markers as properties; it shows both
// trigger values ("Current Value", "Current Value With Button") every
// frame, and an out-of-range or reset-state event sets them back to 0.

#include "fwd/input/VRLookatTriggerNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVRLookatTriggerNode : public FwdBaseNode {
public:
    FwdVRLookatTriggerNode();
    ~FwdVRLookatTriggerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    int32_t GetColour() const override { return 0xFFAAAA; }
    const char* GetTypeName() const override { return "VR Look-At Trigger"; }

    Fwd::VRLookatTriggerNode& GetTriggerNode() { return m_node; }

private:
    float m_hitPointColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_hitPointImage = nullptr;
    Fwd::VRLookatTriggerNode m_node;
};

} // namespace Tessarine::FwdFX
