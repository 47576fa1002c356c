#pragma once
// "Realflow Particle Animation": plays the particle tracks of a RealFlow
// data resource as points through its embedded run-time node, with the
// playback speed, time window, size, alpha, scale, three colours over a
// particle's life, an optional texture and an optional replacement effect.

#include "fwd/particles/RealflowParticleNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdRealflowParticleNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdRealflowParticleNode();
    ~FwdRealflowParticleNode() override;

    // Base values; then data, effect, texture, stride and colours into the
    // given run-time node when it is a RealFlow particle node, else into
    // this type's own, and the six envelopes bound.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Realflow Particle Animation"; }

    Fwd::RealflowParticleNode& GetParticleNode() { return m_node; }

private:
    FXBase::Resource* m_animation = nullptr;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_texture = nullptr;
    float m_colourStart[4] = {1, 1, 1, 1};
    float m_colourMid[4] = {1, 1, 1, 1};
    float m_colourEnd[4] = {1, 1, 1, 1};
    Fwd::RealflowParticleNode m_node;
};

} // namespace Tessarine::FwdFX
