#pragma once
// Volume shadow shading: a particle cloud shadows itself from the spot
// light linked to "Light Node". Each frame the particles are depth-sorted
// in the light's view with the node's own sorter; a fraction of them
// ("Particle Use Amount", nearest first) leave opacity samples in a
// 256 x 256 grid of cells (at most 16 a cell) over the light's view, and
// every selected particle's shading rgb is multiplied by the
// transmittance of the samples in front of it in its cell. Other kinds of
// light cast nothing. The two grid buffers are borrowed from the
// render-target cache and held until the next frame's pass or the node's
// destruction, which give them back.

#include "core/math/Matrix44.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ParticleGPUVolumeShadowShadingNode
    : public Scenegraph::WithParameters<ParticleGPUVolumeShadowShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleVolumeShadingShader.fx";
    static constexpr uint32_t kGridSize = 256;
    static constexpr uint32_t kMaxSampleCount = 16;
    static constexpr uint32_t kCellCount = kGridSize * kGridSize;
    static constexpr uint32_t kSampleCount = kCellCount * kMaxSampleCount;
    // The depth range of the sort in the light's view.
    static constexpr float kSortFarDepth = 50.0f;

    ParticleGPUVolumeShadowShadingNode();
    ~ParticleGPUVolumeShadowShadingNode() override;

    // "Light Node", "Affected Emitters", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Nothing without a linked light, an effect or a spot-light record of
    // that light in the context's light list.
    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;
    // view x projection x the grid mapping (x and y to 0..1, the z bias).
    static Core::Matrix44 ShadowSampleTransform(const Core::Matrix44& view, const Core::Matrix44& projection,
                                                float zBias);
    // The held grid buffers (null outside a held frame).
    D3D11::StructuredBuffer* GetSampleBuffer() const { return m_sampleBuffer; }
    D3D11::StructuredBuffer* GetSampleCountBuffer() const { return m_sampleCountBuffer; }
    BaseShader* GetEffect();

    Scenegraph::NodeInput m_lightNode{"Light Node", 1};
    Scenegraph::Envelope m_particleSize;
    Scenegraph::Envelope m_particleAlpha;
    Scenegraph::Envelope m_particleUseAmount;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    void ReturnSampleBuffers();

    ParticleDepthSorter m_depthSorter;
    D3D11::StructuredBuffer* m_sampleBuffer = nullptr;      // borrowed, held into the next frame
    D3D11::StructuredBuffer* m_sampleCountBuffer = nullptr; // borrowed, held into the next frame
    BaseShader* m_shader = nullptr;                         // one reference on the shared effect
};

using ParticleGPUVolumeShadowShadingNodeParameter = Scenegraph::Parameter<ParticleGPUVolumeShadowShadingNode>;
inline constexpr ParticleGPUVolumeShadowShadingNodeParameter kParticleGPUVolumeShadowShadingNodeParameters[] = {
        ParticleGPUVolumeShadowShadingNodeParameter{&ParticleGPUVolumeShadowShadingNode::m_particleSize,
                                                    "Particle Size", "1.0"}
                .Feeds("PARTICLESIZE"),
        ParticleGPUVolumeShadowShadingNodeParameter{&ParticleGPUVolumeShadowShadingNode::m_particleAlpha,
                                                    "Particle Alpha", "1.0"}
                .Feeds("PARTICLEALPHA"),
        ParticleGPUVolumeShadowShadingNodeParameter{&ParticleGPUVolumeShadowShadingNode::m_particleUseAmount,
                                                    "Particle Use Amount", "1.0"},
};
constexpr const auto& ParametersOf(const ParticleGPUVolumeShadowShadingNode*)
{
    return kParticleGPUVolumeShadowShadingNodeParameters;
}

struct ParticleGPUVolumeShadowShadingNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUVolumeShadowShadingNode> {
    using N = ParticleGPUVolumeShadowShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7D4FD988-FC65-452b-B175-86C802F88257",
                                                            "Volume Shadow Shading",
                                                            "Volume Shadow Shading",
                                                            "Particles::Shading",
                                                            0x509AFF,
                                                            "FwdParticleGPUVolumeShadowNode"};
    static constexpr Row kShadingRows[] = {
            AffectorShaderRow<N>(),
            Row::Of(kAffectorAttributes, kParticleGPUVolumeShadowShadingNodeParameters, &N::m_particleSize),
            Row::Of(kAffectorAttributes, kParticleGPUVolumeShadowShadingNodeParameters, &N::m_particleAlpha),
            Row::Of(kAffectorAttributes, kParticleGPUVolumeShadowShadingNodeParameters, &N::m_particleUseAmount),
    };
};

} // namespace Tessarine::Fwd
