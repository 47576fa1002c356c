#pragma once
// Noise shading: modulates the shading colour with animated fractal noise
// (improved Perlin noise in four dimensions through the shared noise
// textures). Its input is the particle's drawn position in a reference
// frame (the first node linked to "Position Node", else this node), its
// remaining life, or its life plus a per-particle random offset; time,
// scaled by "Animation Rate", is the fourth coordinate. A radial falloff
// around the reference frame ("Inner Radius" full, "Radius" none) limits
// the effect.

#include "fwd/familybase/NoiseTextures.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUNoiseShadingNode
    : public Scenegraph::WithParameters<ParticleGPUNoiseShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleNoiseShadingShader.fx";
    enum InputChannel : int32_t { kPosition = 0, kLife = 1, kLifeWithRandomOffset = 2 };

    ParticleGPUNoiseShadingNode();
    ~ParticleGPUNoiseShadingNode() override;

    // "Position Node", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_positionNode{"Position Node", 1000};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_falloffPower;
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_lacunarity;
    Scenegraph::Envelope m_gain;
    Scenegraph::Envelope m_animationRate;
    Scenegraph::Envelope m_intensityScale;
    float m_noiseColour[4] = {1, 1, 1, 1};
    int32_t m_colourBlendMode = 0;
    int32_t m_numOctaves = 1; // 0 acts as 1; the kernel takes at most 16
    int32_t m_inputChannel = kPosition;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    NoiseTextures m_noiseTextures;
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUNoiseShadingNodeParameter = Scenegraph::Parameter<ParticleGPUNoiseShadingNode>;
inline constexpr ParticleGPUNoiseShadingNodeParameter kParticleGPUNoiseShadingNodeParameters[] = {
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_blendAmount, "Blend Amount", "1"}.Feeds(
                "COLOURBLENDAMOUNT"),
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_radius, "Radius", "100"},
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_innerRadius, "Inner Radius", "10"}.Feeds(
                "INNERRADIUS"),
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_falloffPower, "Falloff Power", "2"}.Feeds(
                "FALLOFFPOWER"),
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_noiseScale, "Noise Scale", "1"}.Feeds(
                "NOISESCALE"),
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_lacunarity, "Lacunarity", "2"}.Feeds(
                "LACUNARITY"),
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_animationRate, "Animation Rate", "1"}
                .Feeds("ANIMATIONRATE"),
        ParticleGPUNoiseShadingNodeParameter{&ParticleGPUNoiseShadingNode::m_intensityScale, "Intensity Scale", "1"}
                .Feeds("INTENSITYSCALE"),
};
constexpr const auto& ParametersOf(const ParticleGPUNoiseShadingNode*)
{
    return kParticleGPUNoiseShadingNodeParameters;
}

} // namespace Tessarine::Fwd
