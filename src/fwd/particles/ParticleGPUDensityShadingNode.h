#pragma once
// Density shading: scales each particle's shading colour by how crowded
// its neighbourhood is. Every frame the live particles are counted into a
// 128-cubed grid spanning the box [-1, 1]^3 of the grid frame (the world
// matrix of the node linked to "Bounds Node", else this node's), the
// counts are blurred along each axis with a five-tap filter, and each
// selected particle's rgb is multiplied by the blurred count of its cell
// times "Density Scale". Counting and looking up both map particles
// through the grid frame. The volumes are borrowed from the render-target
// cache within each call.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUDensityShadingNode
    : public Scenegraph::WithParameters<ParticleGPUDensityShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleDensityShadingShader.fx";
    static constexpr uint32_t kGridResolution = 128;
    // Blur taps at offsets -2 to 2.
    static constexpr float kKernelWeights[5] = {0.06f, 0.165f, 0.55f, 0.165f, 0.06f};

    ParticleGPUDensityShadingNode();
    ~ParticleGPUDensityShadingNode() override;

    // "Bounds Node", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_boundsNode{"Bounds Node", 1};
    Scenegraph::Envelope m_densityScale;
    uint32_t m_gridResolution = kGridResolution;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUDensityShadingNodeParameter = Scenegraph::Parameter<ParticleGPUDensityShadingNode>;
inline constexpr ParticleGPUDensityShadingNodeParameter kParticleGPUDensityShadingNodeParameters[] = {
        ParticleGPUDensityShadingNodeParameter{&ParticleGPUDensityShadingNode::m_densityScale, "Density Scale", "1.0"}
                .Feeds("DENSITYSCALE"),
};
constexpr const auto& ParametersOf(const ParticleGPUDensityShadingNode*)
{
    return kParticleGPUDensityShadingNodeParameters;
}

struct ParticleGPUDensityShadingNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUDensityShadingNode> {
    using N = ParticleGPUDensityShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"355C7902-14D3-44dc-815E-30112231339E",
                                                            "Density Shading",
                                                            "Density Shading",
                                                            "Particles::Shading",
                                                            0x509AFF,
                                                            "FwdParticleGPUDensityShadingNode"};
    static constexpr Row kShadingRows[] = {
            AffectorShaderRow<N>(),
            Row::Of(kAffectorAttributes, kParticleGPUDensityShadingNodeParameters, &N::m_densityScale),
    };
};

} // namespace Tessarine::Fwd
