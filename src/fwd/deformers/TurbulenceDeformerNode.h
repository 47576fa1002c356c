#pragma once
// The turbulence deformer: points move by a 3D vector of animated 4D
// simplex noise (one octave: "Noise Scale", the clock), times "Displacement
// Amount", the falloff and the weight map, clamped to "Max Displacement".
// 2D textures are warped by two channels of fractal noise ("Lacunarity",
// "Gain") drawn into a half-size target first, weakened by "Mask Image".
// Mesh vertices, particles, 2D textures and volumes.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "fwd/familybase/ImageNodeInput.h"

#include <memory>

namespace Tessarine::Fwd {

class NoiseTextures;

class TurbulenceDeformerNode : public Scenegraph::WithParameters<TurbulenceDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 4013;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "TurbulenceDeformerShader.fx";
    static constexpr const char* kNoiseTechnique = "GenerateNoise2D";

    TurbulenceDeformerNode();
    ~TurbulenceDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // The noise into a target of half the source's width and height (at
    // least 1), then the warp; the noise's horizontal coordinate and the
    // warp's horizontal offset follow the source's aspect (width / height).
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& texture) override;
    void Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume) override;
    bool NeedsNormals() const override { return true; }

    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_displacementAmount, m_noiseScale, m_lacunarity, m_gain, m_maxDisplacement;

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    std::unique_ptr<NoiseTextures> m_noiseTextures;
};

// MASKTEXTURE (the input's texture at the context's time) and
// MASKTEXTUREAMOUNT (1 with one, else 0).
void BindDeformerMask(BaseShader* effect, const RenderContext* context, const ImageNodeInput& mask);

using TurbulenceDeformerParameter = Scenegraph::Parameter<TurbulenceDeformerNode>;
inline constexpr TurbulenceDeformerParameter kTurbulenceDeformerParameters[] = {
        TurbulenceDeformerParameter{&TurbulenceDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        TurbulenceDeformerParameter{&TurbulenceDeformerNode::m_noiseScale, "Noise Scale", "1"}.Feeds("NOISESCALE"),
        TurbulenceDeformerParameter{&TurbulenceDeformerNode::m_lacunarity, "Lacunarity", "2"}.Feeds("LACUNARITY"),
        TurbulenceDeformerParameter{&TurbulenceDeformerNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        TurbulenceDeformerParameter{&TurbulenceDeformerNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
};
constexpr const auto& ParametersOf(const TurbulenceDeformerNode*) { return kTurbulenceDeformerParameters; }

struct TurbulenceDeformerNodeType : Scenegraph::NodeTypeDeclaration<TurbulenceDeformerNode> {
    using N = TurbulenceDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7F637A1D-5025-43ED-B422-936B3E661D4D",
                                                            "Turbulence Deformer",
                                                            "Turbulence Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdTurbulenceDeformerNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kTurbulenceDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kTurbulenceDeformerParameters, &N::m_noiseScale),
            Row::Of("Attributes", kTurbulenceDeformerParameters, &N::m_lacunarity),
            Row::Of("Attributes", kTurbulenceDeformerParameters, &N::m_gain),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
};

} // namespace Tessarine::Fwd
