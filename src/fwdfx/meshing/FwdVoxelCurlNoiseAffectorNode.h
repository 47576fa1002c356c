#pragma once
// "Voxel Curl Noise Affector": the document side of the voxel root's
// curl-noise child. "Shader" gives the run-time affector its effect (none
// without a compiled one); the speed, amount, noise size and radius drive
// its envelopes.

#include "fwd/meshing/VoxelCurlNoiseAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVoxelCurlNoiseAffectorNode : public FwdBaseNode {
public:
    FwdVoxelCurlNoiseAffectorNode();
    ~FwdVoxelCurlNoiseAffectorNode() override;

    const char* GetTypeName() const override { return "Voxel Curl Noise Affector"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::VoxelCurlNoiseAffectorNode& GetAffector() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::VoxelCurlNoiseAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
