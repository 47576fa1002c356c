#pragma once
// Voxel cone shading: lights particles, and trail points, with
// self-shadowing from the point and spot lights linked to "Lights". Every
// call sums the particles' opacity (and the trail points', as opaque) into
// a 128-cubed grid over the box [-1, 1]^3 of the grid frame (the node
// linked to "Bounds Node", else this node), filters it into a five-level
// chain and marches a widening cone from each particle towards each light;
// the light arrives attenuated by exp(-opacity x "Density Scale") and the
// shading rgb is multiplied by the sum. The trail renderers linked to
// "Sources" add their points to the grid and have them relit; a trail
// renderer with this node as a child calls ShadeTrails. The light record
// holds 16 point and 16 spot lights: further ones are left out (logged
// once). The volumes are borrowed from the render-target cache within
// each call.

#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUVoxelConeShadingNode
    : public Scenegraph::WithParameters<ParticleGPUVoxelConeShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleVoxelConeShadingShader.fx";
    static constexpr uint32_t kGridResolution = 128;
    static constexpr uint32_t kLevels = 5;

    ParticleGPUVoxelConeShadingNode();
    ~ParticleGPUVoxelConeShadingNode() override;

    // "Bounds Node", "Lights", "Sources", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    void ShadeTrails(RenderContext* context, ParticleGPUTrailRenderNode* renderer) override;

    // The record of the linked lights in range at the context's time, for
    // the grid frame: point and spot entries, the first 16 of each.
    void FillLightRecord(const RenderContext& context, const Core::Matrix44& grid,
                         ShaderShared::ForwardLightingConstantBufferStruct& record);
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_boundsNode{"Bounds Node", 1};
    Scenegraph::NodeInput m_lights{"Lights", 1000};
    Scenegraph::NodeInput m_sources{"Sources", 1000};
    Scenegraph::Envelope m_densityScale;
    uint32_t m_gridResolution = kGridResolution;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    // Builds the opacity chain from the particles (when given), the trail
    // renderer (when given) and the "Sources", binds it and the light
    // record, runs the passes, and gives the volumes back.
    void Shade(RenderContext* context, ParticleGPUBufferSet* buffers, ParticleGPUTrailRenderNode* renderer,
               BaseShader* effect);
    void SplatTrails(RenderContext* context, BaseShader* effect, ParticleGPUTrailRenderNode* renderer);
    void RelightTrails(RenderContext* context, BaseShader* effect, ParticleGPUTrailRenderNode* renderer);

    ShaderShared::ForwardLightingConstantBufferStruct m_lightRecord{};
    bool m_loggedLightLimit = false;
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUVoxelConeShadingNodeParameter = Scenegraph::Parameter<ParticleGPUVoxelConeShadingNode>;
inline constexpr ParticleGPUVoxelConeShadingNodeParameter kParticleGPUVoxelConeShadingNodeParameters[] = {
        ParticleGPUVoxelConeShadingNodeParameter{&ParticleGPUVoxelConeShadingNode::m_densityScale, "Density Scale",
                                                 "1.0"},
};
constexpr const auto& ParametersOf(const ParticleGPUVoxelConeShadingNode*)
{
    return kParticleGPUVoxelConeShadingNodeParameters;
}

struct ParticleGPUVoxelConeShadingNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUVoxelConeShadingNode> {
    using N = ParticleGPUVoxelConeShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"69B8C93D-C851-4D10-8051-740633F1F00A",
                                                            "Voxel Cone Shading",
                                                            "Voxel Cone Shading Node",
                                                            "Particles::Shading",
                                                            0x509AFF,
                                                            "FwdParticleGPUVoxelConeShadingNode"};
    static constexpr Row kShadingRows[] = {
            AffectorShaderRow<N>(),
            Row::Of(kAffectorAttributes, kParticleGPUVoxelConeShadingNodeParameters, &N::m_densityScale),
    };
};

} // namespace Tessarine::Fwd
