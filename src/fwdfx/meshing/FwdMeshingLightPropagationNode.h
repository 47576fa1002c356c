#pragma once
// "Procedural Light Propagation": the root that uses its modelling tree as
// a medium absorbing light for the rest of the scene and spreads the light
// of a point cache through it (see Fwd::MeshingLightPropagationNode). Its
// "Attributes" give the colours, the blend and absorption values, the
// volumes' size (64 to 1,024 texels a side, 32 to 512 slices) and the two
// shaders. The generated shader is compiled by the run-time root, never
// stored in the document.

#include "fwd/meshing/MeshingLightPropagationNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingLightPropagationNode
    : public MeshingNodeType<FwdBaseNode, Fwd::MeshingLightPropagationNode> {
public:
    FwdMeshingLightPropagationNode();

    const char* GetTypeName() const override { return "Procedural Light Propagation"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // An out-of-range event gives the root's borrowed volumes back before
    // the base handles it.
    void OnEvent(FXBase::Event& event) override;

private:
    float m_colour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    int32_t m_shadowMapSize = 256;
    int32_t m_shadowMapSlices = 256;
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
};

} // namespace Tessarine::FwdFX
