#pragma once
// Turbulence affector: the velocity affector's range (inner and outer
// radius about a point, line or plane) and modes (directional, repel,
// attract), its strength gated by an animated fractal value noise of the
// particle's position ("Noise Scale", "Noise Threshold"), and a fourth
// mode, turbulent, whose direction itself comes from the noise. A linked
// "Velocity Node" places the range. The same acts on trail points and on
// 2D and 3D velocity fields.

#include "fwd/particles/ParticleAffectorSharedEffect.h"
#include "fwd/particles/ParticleGPUKernelAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

class ParticleGPUTurbulenceAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUTurbulenceAffectorNode, ParticleGPUKernelAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleTurbulenceAffectorShader.fx";
    enum Mode : int32_t { kDirectional = 0, kRepel = 1, kAttract = 2, kTurbulent = 3 };

    ParticleGPUTurbulenceAffectorNode();
    ~ParticleGPUTurbulenceAffectorNode() override;

    // "Velocity Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    BaseShader* GetEffect() override { return m_effect.Get(m_currentShader); }
    // A negative inner radius acts as 0; the outer one stays at least
    // 0.001 beyond it.
    void GetRadii(float& inner, float& outer) const;

    Scenegraph::NodeInput m_velocityNode{"Velocity Node", 1};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_spreadAngle;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_noiseThreshold;
    int32_t m_velocityMode = kDirectional;
    int32_t m_falloffShape = 0;
    // Set by the node type from its "Shader" resource; not owned.
    BaseShader* m_currentShader = nullptr;

private:
    void SetKernelParameters(RenderContext& context, BaseShader& effect, const Core::Matrix44* systemWorld) override;

    ParticleAffectorSharedEffect m_effect;
};

using ParticleGPUTurbulenceAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUTurbulenceAffectorNode>;
inline constexpr ParticleGPUTurbulenceAffectorNodeParameter kParticleGPUTurbulenceAffectorNodeParameters[] = {
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_velocityAmount,
                                                   "Velocity Amount", "1"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_spreadAngle, "Spread Angle",
                                                   "1"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_radius, "Radius"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_innerRadius, "Inner Radius"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_randomness, "Randomness"},
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_noiseScale, "Noise Scale"}
                .Feeds("NOISESCALE"),
        ParticleGPUTurbulenceAffectorNodeParameter{&ParticleGPUTurbulenceAffectorNode::m_noiseThreshold,
                                                   "Noise Threshold"}
                .Feeds("NOISETHRESHOLD"),
};
constexpr const auto& ParametersOf(const ParticleGPUTurbulenceAffectorNode*)
{
    return kParticleGPUTurbulenceAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
