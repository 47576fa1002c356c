#pragma once
// "Volume Renderer": the document side of the particle volume renderer.
// "Resolution" is the voxel grid's edge (256, 512 or 1024; other values
// take the nearest); the colours, alphas, voxel size and fog settle how
// the medium looks. The grid is placed by the renderer's "Bounding Box"
// input and lit by its "Light Node".

#include "fwd/particles/ParticleGPUVolumeRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUVolumeRenderNode : public FwdParticleGPURenderNodeBase {
public:
    FwdParticleGPUVolumeRenderNode();
    ~FwdParticleGPUVolumeRenderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::ParticleGPUVolumeRenderNode& GetVolumeRenderer() { return m_renderer; }

private:
    int32_t m_resolution = 512;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_absorptionColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fogColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Fwd::ParticleGPUVolumeRenderNode m_renderer;
};

} // namespace Tessarine::FwdFX
