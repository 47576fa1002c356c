#pragma once
// Curl noise affector: moves the particles inside a sphere of "Radius"
// along a divergence-free flow, the curl of a gradient-noise potential
// whose lattice gradients turn slowly over time (a CurlNoiseVectorTable
// animated to the affector's time). "Fluid Simulation Speed" scales both
// the animation and the time step; "Noise Size" sets the frequency and
// "Curl Noise Amount" the strength, which "Normalise Noise Parameters"
// divides by the frequency so that a finer pattern keeps its speed. The
// affector works in its local space (its transform relative to its
// parent); a linked "Velocity Transform" turns the result.

#include "core/math/CurlNoiseVectorTable.h"
#include "core/system/Ref.h"
#include "fwd/particles/ParticleAffectorDeclaration.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUCurlNoiseAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUCurlNoiseAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleCurlNoiseAffectorShader.fx";
    // Rows of the flow noise texture (one per gradient vector).
    static constexpr uint32_t kFlowRows = 256;
    // Scale of "Noise Size" into lattice cells, and of "Curl Noise Amount".
    static constexpr float kNoiseScale = 7.142857f;
    static constexpr float kAmountScale = 0.0078125f;

    ParticleGPUCurlNoiseAffectorNode();
    ~ParticleGPUCurlNoiseAffectorNode() override;

    // "Velocity Transform", "Mask Node", "Curl Noise Amount Modulator",
    // "Noise Size Modulator", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                       D3D11::StructuredBuffer* trails) override;
    void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity) override;
    void ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity) override;

    BaseShader* GetEffect();
    // The flow noise rows for the vector table as it stands: 4 x 256
    // float4 texels, column 0 = v[i], column 1 = v[i + 37] turned (y, z, x),
    // column 2 = v[i + 69] turned (z, x, y), column 3 = 0.
    void FillFlowNoise(float* texels) const;
    const Core::CurlNoiseVectorTable& GetVectorTable() const { return m_vectorTable; }
    D3D11::Texture* GetFlowNoiseTexture() const { return m_flowNoise.Get(); }
    // The noise scale and amount the kernels use.
    float GetNoiseScale() const;
    float GetAmount() const;

    Core::CurlNoiseVectorTable m_vectorTable;
    Scenegraph::NodeInput m_velocityTransform{"Velocity Transform", 1};
    Scenegraph::NodeInput m_maskNode{"Mask Node", 1};
    Scenegraph::NodeInput m_amountModulator{"Curl Noise Amount Modulator"};
    Scenegraph::NodeInput m_noiseSizeModulator{"Noise Size Modulator"};
    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_noiseSize;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    int32_t m_normaliseNoiseParameters = 0;
    BaseShader* m_currentShader = nullptr;

private:
    struct SavedContext;
    // True when the effect should run (life curve and amount not near 0);
    // scales the context's time and step and sets the local world matrix.
    bool BeginApply(RenderContext& context, SavedContext& saved);
    void EndApply(RenderContext& context, const SavedContext& saved);
    void SetParameters(RenderContext& context, BaseShader& effect);
    bool UpdateFlowNoise(float time);

    Core::Ref<D3D11::Texture> m_flowNoise;
    BaseShader* m_classEffect = nullptr;
};

using ParticleGPUCurlNoiseAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUCurlNoiseAffectorNode>;
inline constexpr ParticleGPUCurlNoiseAffectorNodeParameter kParticleGPUCurlNoiseAffectorNodeParameters[] = {
        ParticleGPUCurlNoiseAffectorNodeParameter{&ParticleGPUCurlNoiseAffectorNode::m_simulationSpeed,
                                                  "Fluid Simulation Speed", "1"},
        ParticleGPUCurlNoiseAffectorNodeParameter{&ParticleGPUCurlNoiseAffectorNode::m_amount, "Curl Noise Amount",
                                                  "10.0"},
        ParticleGPUCurlNoiseAffectorNodeParameter{&ParticleGPUCurlNoiseAffectorNode::m_noiseSize, "Noise Size", "1.0"},
        ParticleGPUCurlNoiseAffectorNodeParameter{&ParticleGPUCurlNoiseAffectorNode::m_radius, "Radius", "10.0"}.Feeds(
                "AFFECTORRADIUS"),
        ParticleGPUCurlNoiseAffectorNodeParameter{&ParticleGPUCurlNoiseAffectorNode::m_randomness, "Randomness"}.Feeds(
                "POSTIIONRANDOMESS"),
};
constexpr const auto& ParametersOf(const ParticleGPUCurlNoiseAffectorNode*)
{
    return kParticleGPUCurlNoiseAffectorNodeParameters;
}

struct ParticleGPUCurlNoiseAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUCurlNoiseAffectorNode> {
    using N = ParticleGPUCurlNoiseAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"49DC3382-956E-421C-8619-B5471ED9A8FE",
                                                            "Curl Noise Fluid Affector",
                                                            "Curl Noise Affector",
                                                            "Particles::Affectors",
                                                            0x535FFF,
                                                            "FwdParticleGPUCurlNoiseAffectorNode"};
    static constexpr const char* kTypeName = "Curl Noise Affector";
    static constexpr ParticleAffectorShape kShape{.m_lifeEveryFrame = true, .m_sharedAnswers = true};
    static constexpr Row kAffectorRows[] = {
            Row::Of(kAffectorAttributes, kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_simulationSpeed),
            Row::Of(kAffectorAttributes, kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_amount),
            Row::Of(kAffectorAttributes, kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_noiseSize),
            Row{kAffectorAttributes, "Normalise Noise Parameters", "0"}
                    .Copies(&N::m_normaliseNoiseParameters)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row::Of(kAffectorAttributes, kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_radius),
            Row::Of(kAffectorAttributes, kParticleGPUCurlNoiseAffectorNodeParameters, &N::m_randomness),
            AffectorLifeEffectRow<N>(),
            AffectorShaderRow<N>(),
    };
};

// The field type over the same affector: the field-oriented set of its
// properties (ranges default to 1000, no life curve).
struct FieldCurlNoiseAffectorNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUCurlNoiseAffectorNode> {
    using N = ParticleGPUCurlNoiseAffectorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"61B8D23A-BB6C-4BD7-8DBB-9CDA2CAF083F",
                                                            "Curl Noise Affector",
                                                            "Field Curl Noise Affector Node",
                                                            "Fields::Affectors",
                                                            0x7733AA,
                                                            "FwdFieldCurlNoiseAffectorNode"};
    static constexpr Row kAffectorRows[] = {
            Row{kAffectorAttributes, "Fluid Simulation Speed", "1"}.Drives(&N::m_simulationSpeed),
            Row{kAffectorAttributes, "Curl Noise Amount", "10.0"}.Drives(&N::m_amount),
            Row{kAffectorAttributes, "Noise Size", "1.0"}.Drives(&N::m_noiseSize),
            Row{kAffectorAttributes, "Normalise Noise Parameters", "0"}
                    .Copies(&N::m_normaliseNoiseParameters)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row{kAffectorAttributes, "Radius", "1000.0"}.Drives(&N::m_radius),
            Row{kAffectorAttributes, "Randomness", "0"}.Drives(&N::m_randomness),
            AffectorShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
