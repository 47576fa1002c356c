#pragma once
// "Final Gathering": the document side of Fwd::FinalGatheringNode. Its
// effect ("Shader"), the grid's effect ("Grid Shader", kept for saved
// projects: the node gathers through its own triangle octree, which takes
// no effect from the document, so a given grid effect is reported once as
// not used), the bounce count (0 to 16), the grid and light-map sizes and
// four envelopes.

#include "fwd/postfx/FinalGatheringNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFinalGatheringNode : public FwdBaseModifier {
public:
    FwdFinalGatheringNode();
    ~FwdFinalGatheringNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Final Gathering"; }

    Fwd::FinalGatheringNode& GetGatheringNode() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::Resource* m_gridShaderResource = nullptr;
    bool m_gridShaderReported = false;
    int32_t m_numBounces = 0;
    int32_t m_gridSize = 16;
    int32_t m_lightmapSize = 256;
    Fwd::FinalGatheringNode m_node;
};

} // namespace Tessarine::FwdFX
