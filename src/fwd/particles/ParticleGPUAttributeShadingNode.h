#pragma once
// Attribute shading: colours particles by one of their own attributes
// (motion components, speed, motion along or facing the node's z axis,
// remaining life, age, fraction of life left), scaled and biased into
// [0, 1]. The value reads the colour ramp linked to "Colour Ramp" or
// weights the target colour, inside a radial falloff around the node.

#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUAttributeShadingNode
    : public Scenegraph::WithParameters<ParticleGPUAttributeShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleAttributeShadingShader.fx";
    enum InputChannel : int32_t {
        kVelocityX = 0,
        kVelocityY = 1,
        kVelocityZ = 2,
        kVelocityAlongDirection = 3,
        kFacingAlongDirection = 4,
        kVelocityMagnitude = 5,
        kLife = 6,
        kTime = 7,
        kNormalisedLife = 8,
    };

    ParticleGPUAttributeShadingNode();
    ~ParticleGPUAttributeShadingNode() override;

    // "Colour Ramp", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Particles are measured in the node's frame (its inverse world matrix).
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    // The axis of channels 0 to 2, else the node's z axis (normalised).
    void FacingDirection(float out[3]) const;
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1000};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_falloffPower;
    Scenegraph::Envelope m_attributeScale;
    Scenegraph::Envelope m_attributeBias;
    float m_targetColour[4] = {1, 1, 1, 1};
    int32_t m_colourBlendMode = 0;
    int32_t m_numOctaves = 1; // kept for the document; the pass does not read it
    int32_t m_inputChannel = kVelocityX;
    int32_t m_useAbsValue = 0;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUAttributeShadingNodeParameter = Scenegraph::Parameter<ParticleGPUAttributeShadingNode>;
inline constexpr ParticleGPUAttributeShadingNodeParameter kParticleGPUAttributeShadingNodeParameters[] = {
        ParticleGPUAttributeShadingNodeParameter{&ParticleGPUAttributeShadingNode::m_blendAmount, "Blend Amount", "1"}
                .Feeds("COLOURBLENDAMOUNT"),
        ParticleGPUAttributeShadingNodeParameter{&ParticleGPUAttributeShadingNode::m_radius, "Radius", "100"},
        ParticleGPUAttributeShadingNodeParameter{&ParticleGPUAttributeShadingNode::m_innerRadius, "Inner Radius", "10"}
                .Feeds("INNERRADIUS"),
        ParticleGPUAttributeShadingNodeParameter{&ParticleGPUAttributeShadingNode::m_falloffPower, "Falloff Power", "2"}
                .Feeds("FALLOFFPOWER"),
        ParticleGPUAttributeShadingNodeParameter{&ParticleGPUAttributeShadingNode::m_attributeScale, "Attribute Scale",
                                                 "1"}
                .Feeds("VALUESCALE"),
        ParticleGPUAttributeShadingNodeParameter{&ParticleGPUAttributeShadingNode::m_attributeBias, "Attribute Bias"}
                .Feeds("VALUEBIAS"),
};
constexpr const auto& ParametersOf(const ParticleGPUAttributeShadingNode*)
{
    return kParticleGPUAttributeShadingNodeParameters;
}

} // namespace Tessarine::Fwd
