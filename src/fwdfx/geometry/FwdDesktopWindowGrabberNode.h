#pragma once
// "Desktop Window Grabber": relief of the desktop as it is when the node is
// activated, drawn by the document's "Shader" (which reaches the run-time
// node every frame); see Fwd::DesktopWindowGrabber.

#include "fwd/geometry/DesktopWindowGrabber.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdDesktopWindowGrabberNode : public FwdBaseNode {
public:
    FwdDesktopWindowGrabberNode();
    ~FwdDesktopWindowGrabberNode() override;

    // Takes a new snapshot of the desktop, then the base's activation.
    bool Activate() override;
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Desktop Window Grabber"; }

    Fwd::DesktopWindowGrabber& GetGrabberNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::DesktopWindowGrabber m_node;
};

} // namespace Tessarine::FwdFX
