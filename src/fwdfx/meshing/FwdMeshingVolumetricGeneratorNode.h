#pragma once
// "Procedural Volume Generator": the root that renders its modelling tree
// as a lit, self-shadowing density volume. Its "Attributes" give the grid
// (voxels per axis, pushed as blocks of 16), the colours, the density and
// shadow settings and the two shaders. The generated shader is compiled by
// the run-time root, never stored in the document.

#include "fwd/meshing/MeshingVolumetricGeneratorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdMeshingVolumetricGeneratorNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingVolumetricGeneratorNode> {
public:
    FwdMeshingVolumetricGeneratorNode();

    const char* GetTypeName() const override { return "Procedural Volume Generator"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // An out-of-range event gives the root's borrowed volumes back before
    // the base handles it.
    void OnEvent(FXBase::Event& event) override;

    // Voxels per axis as blocks of 16: 4 below 80, at most 256 (the
    // run-time root uses at most 64).
    static int32_t BlocksOf(int32_t voxels);

private:
    int32_t m_gridWidth = 256;
    int32_t m_gridHeight = 256;
    int32_t m_gridDepth = 256;
    float m_colour[4] = {1, 1, 1, 1};
    float m_shadowTintColour[4] = {0.5f, 0.5f, 0.5f, 1};
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
};

} // namespace Tessarine::FwdFX
