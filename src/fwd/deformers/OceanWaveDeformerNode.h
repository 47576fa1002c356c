#pragma once
// The "Ocean Wave Deformer": makes a mesh, particles or a 2D texture heave
// like the sea. Each operation advances the deformer's ocean spectrum to
// its time (the deformer's animation time for meshes, "Animation Rate" x
// the context's time for particles and images) and samples the spectrum's
// displacement and choppiness textures tiled over the deformer's local XZ
// plane with a period of 1 (plus octaves at 0.5 and 0.25 for meshes).

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "fwd/deformers/OceanSpectrum.h"

namespace Tessarine::Fwd {

class OceanWaveDeformerNode : public Scenegraph::WithParameters<OceanWaveDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr const char* kEffectName = "OceanWaveDeformerShader.fx";

    OceanWaveDeformerNode();
    ~OceanWaveDeformerNode() override;

    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& texture) override;
    bool NeedsNormals() const override { return true; }

    OceanSpectrum& GetSpectrum() { return m_spectrum; }

    Scenegraph::Envelope m_displacementAmount, m_choppyDisplacementAmount;
    int32_t m_displacementDirection = 0; // 0 normal, 1 spherical, 2 planar

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    void DeformVertices(RenderContext* context, const DeformerBuffers& buffers,
                        D3D11::DrawIndirectArgumentBuffer* indirect);

    OceanSpectrum m_spectrum;
    // Meshes follow the deformer's clock; particles and images the
    // context's time x "Animation Rate".
    bool m_useAnimationTime = true;
};

using OceanWaveDeformerParameter = Scenegraph::Parameter<OceanWaveDeformerNode>;
inline constexpr OceanWaveDeformerParameter kOceanWaveDeformerParameters[] = {
        OceanWaveDeformerParameter{&OceanWaveDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        OceanWaveDeformerParameter{&OceanWaveDeformerNode::m_choppyDisplacementAmount, "Choppy Displacement Amount",
                                   "0.05"}
                .Feeds("CHOPPYDISPLACEMENTAMOUNT"),
};
constexpr const auto& ParametersOf(const OceanWaveDeformerNode*) { return kOceanWaveDeformerParameters; }

struct OceanWaveDeformerNodeType : Scenegraph::NodeTypeDeclaration<OceanWaveDeformerNode> {
    using N = OceanWaveDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"CA26CDCA-F2E8-490A-8E67-BE41CA1FEE26",
                                                            "Ocean Wave Deformer",
                                                            "Ocean Wave Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdOceanWaveDeformerNode"};
    static constexpr Scenegraph::NodeTypeNaming kNaming = Scenegraph::NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = BaseObjectDeformerNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kOceanWaveDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kOceanWaveDeformerParameters, &N::m_choppyDisplacementAmount),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
            Row{"Attributes", "Displacement Direction", "2"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::Fwd
