#pragma once
// Distance shading: tints particles by their distance from a point, a line
// (the y axis) or a plane (the xy plane) of a reference frame, this node's
// or that of the first node linked to "Position Node". A falloff from
// "Inner Radius" (0) to "Radius" (1), raised to "Falloff Power" and
// optionally inverted, weights the distance colour, which is multiplied,
// added, subtracted or blended into the shading colour; mode 4 scales the
// shading alpha by the falloff instead. Particles are measured where they
// are drawn (position plus displacement).

#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUDistanceShadingNode
    : public Scenegraph::WithParameters<ParticleGPUDistanceShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleDistanceShadingShader.fx";
    enum DistanceMode : int32_t { kPoint = 0, kLine = 1, kPlane = 2 };

    ParticleGPUDistanceShadingNode();
    ~ParticleGPUDistanceShadingNode() override;

    // "Position Node", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_positionNode{"Position Node", 1000};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_falloffPower;
    float m_distanceColour[4] = {1, 1, 1, 1};
    int32_t m_colourBlendMode = 0;
    int32_t m_distanceMode = kPoint;
    int32_t m_invertDistance = 0;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUDistanceShadingNodeParameter = Scenegraph::Parameter<ParticleGPUDistanceShadingNode>;
inline constexpr ParticleGPUDistanceShadingNodeParameter kParticleGPUDistanceShadingNodeParameters[] = {
        ParticleGPUDistanceShadingNodeParameter{&ParticleGPUDistanceShadingNode::m_blendAmount, "Blend Amount", "1"}
                .Feeds("COLOURBLENDAMOUNT"),
        ParticleGPUDistanceShadingNodeParameter{&ParticleGPUDistanceShadingNode::m_radius, "Radius", "1"}.Feeds(
                "DISTANCESCALE"),
        ParticleGPUDistanceShadingNodeParameter{&ParticleGPUDistanceShadingNode::m_innerRadius, "Inner Radius", "0"}
                .Feeds("INNERRADIUS"),
        ParticleGPUDistanceShadingNodeParameter{&ParticleGPUDistanceShadingNode::m_falloffPower, "Falloff Power", "2"}
                .Feeds("FALLOFFPOWER"),
};
constexpr const auto& ParametersOf(const ParticleGPUDistanceShadingNode*)
{
    return kParticleGPUDistanceShadingNodeParameters;
}

} // namespace Tessarine::Fwd
