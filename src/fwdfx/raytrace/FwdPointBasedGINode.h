#pragma once
// "Point Based GI": the document side of the point-based global
// illumination node. "Shader" (an effect replacing the built-in one), the
// debug settings and "Tile Size" go to the embedded run-time node; "Max
// Sample Distance" and "Point Density" drive its envelopes. Leaving the
// time bar or a reset gives the node's images and sample history back.

#include "fwd/raytrace/PointBasedGINode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdPointBasedGINode : public FwdBaseModifier {
public:
    FwdPointBasedGINode();
    ~FwdPointBasedGINode() override;

    const char* GetTypeName() const override { return "Point Based GI"; }
    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::PointBasedGINode& GetPointBasedGINode() { return m_node; }

private:
    Fwd::PointBasedGINode m_node;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
