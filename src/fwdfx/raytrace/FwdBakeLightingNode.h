#pragma once
// "Bake Lighting": the document side of the light-baking node. Its integers
// choose the bake target, the texture size, the oversampling of vertex
// colours and the pass-through and preview switches; two floats drive the
// run-time envelopes. It reports its type name as "Render To Texture".

#include "fwd/raytrace/BakeLightingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdBakeLightingNode : public FwdBaseModifier {
public:
    FwdBakeLightingNode();
    ~FwdBakeLightingNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Render To Texture"; }

    Fwd::BakeLightingNode& GetBakeNode() { return m_node; }

private:
    Fwd::BakeLightingNode m_node;
    int32_t m_bakeTarget = 0;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_samplesPerVertex = 1;
};

} // namespace Tessarine::FwdFX
