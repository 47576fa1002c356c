#pragma once
// "Particle Emitter" (Fields::Emitters): the node type of the field particle
// emitter. It owns one Fwd::FieldParticleEmitterNode and drives both the
// emitter (intensity, velocity scale, velocity output, emit once) and the
// point renderer the emitter draws with (effects, sprite texture, size,
// alpha, randomness, texture animation, flags and blend mode).

#include "fwd/fields/FieldParticleEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldParticleEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldParticleEmitterNode();
    ~FwdFieldParticleEmitterNode() override;

    const char* GetTypeName() const override { return "Field Particle Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldParticleEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldParticleEmitterNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_depthSortShader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    int32_t m_outputVelocities = 1;
    int32_t m_emitOnce = 0;
    // Applied to the point renderer of the emitter found.
    FXBase::PropertyRowsOf<Fwd::ParticleGPUSortedPointRenderNode, FwdFieldParticleEmitterNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
