#pragma once
// "Voxel Global Illumination": the document side of the voxel global
// illumination node. "Shader" replaces the built-in effect; "Resolution",
// "Iterative", "Stagger Updates Over Multiple Frames" and "Ambient
// Occlusion Only" go to the embedded run-time node, the four float
// properties drive its envelopes of the same names.

#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVoxelGlobalIlluminationNode : public FwdBaseModifier {
public:
    FwdVoxelGlobalIlluminationNode();
    ~FwdVoxelGlobalIlluminationNode() override;

    const char* GetTypeName() const override { return "Voxel Global Illumination"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Out of range and reset give the node's volumes back.
    void OnEvent(FXBase::Event& event) override;

    Fwd::VoxelGlobalIlluminationNode& GetIlluminationNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    int32_t m_resolution = 128;
    Fwd::VoxelGlobalIlluminationNode m_node;
};

} // namespace Tessarine::FwdFX
