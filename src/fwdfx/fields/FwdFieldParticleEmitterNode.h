#pragma once
// "Particle Emitter" (Fields::Emitters): the node type of the field particle
// emitter. It owns one Fwd::FieldParticleEmitterNode and drives both the
// emitter (intensity, velocity scale, velocity output, emit once) and the
// point renderer the emitter draws with (effects, sprite texture, size,
// alpha, randomness, texture animation, flags and blend mode).

#include "fwd/particles/FieldParticleEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// Its rows drive the emitter's point renderer, a second run-time node the
// emitter holds, so the type declares and applies its table itself.
// A class of its own: answers and an apply step of its own.
class FwdFieldParticleEmitterNode
    : public NodeTypeOf<FwdFieldParticleEmitterNode, FwdBaseNode, Fwd::FieldParticleEmitterNode> {
public:
    static constexpr const char* kClassId = "7B8E6924-FC6F-4628-B579-268BD9E94EDE";
    static constexpr const char* kTypeName = "Field Particle Emitter";
    static constexpr const char* kNodeName = "Particle Emitter";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;

    FwdFieldParticleEmitterNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldParticleEmitterNode& GetEmitterNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_depthSortShader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    int32_t m_outputVelocities = 1;
    int32_t m_emitOnce = 0;
    // Applied to the point renderer of the emitter found.
    FXBase::PropertyRowsOf<Fwd::ParticleGPUSortedPointRenderNode, FwdFieldParticleEmitterNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
