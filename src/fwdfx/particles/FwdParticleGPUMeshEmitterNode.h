#pragma once
// "Mesh Emitter": a GPU particle emitter on the surface of the meshes linked
// to its "Object Nodes", placed below a "Particle Root". Its properties
// drive the embedded run-time emitter: the animatable ones through its
// envelopes, the switches and choices copied on every change, "Shader" as a
// replacement emission effect.

#include "fwd/particles/ParticleGPUMeshEmitterNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUMeshEmitterNode : public FwdBaseModifier {
public:
    static const char* const kClassId;

    FwdParticleGPUMeshEmitterNode();
    ~FwdParticleGPUMeshEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the two coefficient curves into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Mesh Emitter"; }
    // True when a linked node can provide geometry.
    bool IsSourceAvailable() const override;

    Fwd::ParticleGPUMeshEmitterNode& GetEmitterNode() { return m_node; }

private:
    int m_spawnMode = 0;
    int m_useVertexColours = 1;
    int m_useMeshColours = 1;
    int m_weightMapIndex = 0;
    int m_bakeTextureColours = 1;
    int m_randomiseOrder = 1;
    int m_respawnEnabled = 1;
    int m_pixelCullMode = 0;
    int m_colourSelectionMode = 0;
    float m_incidenceCoeffs[4] = {1, 1, 1, 1};
    float m_lifeCoeffs[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUMeshEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
