#pragma once
// "Point Cache": the document side of the point cache node. "Shader" (an
// effect replacing the built-in one), the debug view settings and "Apply
// Lighting" go to the embedded run-time node; "Point Density" drives its
// envelope. Leaving the time bar or a reset gives the node's buffers back.

#include "fwd/raytrace/PointCacheNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdPointCacheNode : public FwdBaseModifier {
public:
    FwdPointCacheNode();
    ~FwdPointCacheNode() override;

    const char* GetTypeName() const override { return "Point Cache"; }
    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::PointCacheNode& GetPointCacheNode() { return m_node; }

private:
    Fwd::PointCacheNode m_node;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
