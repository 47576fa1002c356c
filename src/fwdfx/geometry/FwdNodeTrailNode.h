#pragma once
// "Node Trail": the document half of the node that records the path of the
// node linked to its "Trail Source Node". It pushes "Show Spline" (1 for
// any value but 0) and the update shader, and clears the trail when the
// node leaves its time range, when the state is reset, and at a time loop
// while "Update Time Mode" is "Locked To Timecode"; see Fwd::NodeTrailNode.

#include "fwd/geometry/NodeTrailNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdNodeTrailNode : public FwdBaseNode {
public:
    FwdNodeTrailNode();
    ~FwdNodeTrailNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Node Trail"; }

    Fwd::NodeTrailNode& GetTrailNode() { return m_node; }

private:
    int32_t m_updateTimeMode = 1;
    int32_t m_showSpline = 1;
    FXBase::Resource* m_shader = nullptr;
    Fwd::NodeTrailNode m_node;
};

} // namespace Tessarine::FwdFX
