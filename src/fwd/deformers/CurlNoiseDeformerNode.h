#pragma once
// The "Curl Noise Deformer": displaces vertices, particles and 2D images
// along the curl of an animated gradient noise field. The gradients come
// from three tables of slowly turning random vectors (seeds 171717, 1337
// and 69) written each frame into the flow-noise texture (4 x 256 float
// RGBA; the effects read texel 0 of each row, the first table's vectors).
// The noise at q is improved gradient noise over the lattice of
// q x "Noise Size" x 7.142857 whose corner gradients are indexed by the sum
// of the corner's coordinates; the field is 5000 x the curl of (n, n, n) by
// central differences (epsilon 0.0001).

#include "core/math/CurlNoiseVectorTable.h"
#include "core/system/Ref.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/familybase/ImageNodeInput.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class CurlNoiseDeformerNode : public Scenegraph::WithParameters<CurlNoiseDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 503;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "CurlNoiseDeformerShader.fx";
    static constexpr uint32_t kSeeds[3] = {171717u, 1337u, 69u};
    static constexpr float kSpeedVariation = 0.2f;
    static constexpr float kTableTimeScale = 0.15f;
    static constexpr float kNoiseScale = 7.142857f;
    static constexpr float kAmountScale = 1.0f / 128.0f;
    static constexpr uint32_t kFlowColumns = 4;
    static constexpr uint32_t kFlowRows = 256;

    CurlNoiseDeformerNode();
    ~CurlNoiseDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& texture) override;
    bool NeedsNormals() const override { return true; }

    // The tables turned to the time of the animation time: T = time x 0.15
    // x "Simulation Speed"; the rows written into the flow-noise texture
    // (made on first use). False without a texture.
    bool UpdateFlowNoiseTexture();
    // The texels of the rows for the tables as they stand: row i holds
    // t0[i], t1[i] as (y, z, x), t2[i] as (z, x, y) and zero (w 0).
    void FillFlowTexels(float* texels) const;
    // The tables' time for an animation time.
    float TableTime() const;

    D3D11::Texture* GetFlowNoiseTexture() const { return m_flowNoise.Get(); }
    const Core::CurlNoiseVectorTable& GetTable(int i) const { return m_tables[i]; }

    ImageNodeInput m_maskImage{"Mask Image"};
    Scenegraph::Envelope m_simulationSpeed, m_noiseSize, m_displacementAmount;
    int32_t m_displacementDirection = 0; // reaches the effect; the kernels do not read it

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    Core::CurlNoiseVectorTable m_tables[3];
    Core::Ref<D3D11::Texture> m_flowNoise;
};

using CurlNoiseDeformerParameter = Scenegraph::Parameter<CurlNoiseDeformerNode>;
inline constexpr CurlNoiseDeformerParameter kCurlNoiseDeformerParameters[] = {
        {&CurlNoiseDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"},
        {&CurlNoiseDeformerNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&CurlNoiseDeformerNode::m_noiseSize, "Noise Size", "1"},
};
constexpr const auto& ParametersOf(const CurlNoiseDeformerNode*) { return kCurlNoiseDeformerParameters; }

} // namespace Tessarine::Fwd
