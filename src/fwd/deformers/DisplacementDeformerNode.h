#pragma once
// The displacement deformer: pushes points along a direction (the normal,
// away from the deformer, or along its Z axis) by the sum of a per-point
// random value ("Noise Amount"), four octaves of 4D noise animated by the
// clock ("Fractal Noise Amount", "Fractal Noise Scale", "Fractal Noise
// Threshold"), a grid pattern placed by "Grid Node" ("Grid Amount") and
// the red channel of the "Video Processing Node" texture placed by "Image
// Node" ("Texture Amount"), times "Displacement Amount", clamped to
// "Max Displacement". It moves mesh vertices, particles, 2D textures and
// volumes.

#include "core/system/Ref.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/familybase/ImageNodeInput.h"

#include <memory>

namespace Tessarine::Fwd {

class NoiseTextures;

class DisplacementDeformerNode : public Scenegraph::WithParameters<DisplacementDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 4001;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "DisplacementDeformerShader.fx";
    static constexpr float kGridSoftness = 0.3f;

    DisplacementDeformerNode();
    ~DisplacementDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Image Node", "Grid Node", "Video Processing Node", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& texture) override;
    void Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume) override;
    bool NeedsNormals() const override { return true; }

    // The document's "Image" texture (one reference held); kept for the
    // document, the kernels sample the "Video Processing Node" texture.
    void SetImageTexture(D3D11::Texture* texture);
    D3D11::Texture* GetImageTexture() const { return m_imageTexture.Get(); }

    Scenegraph::NodeInput m_imageNode{"Image Node", 1};
    Scenegraph::NodeInput m_gridNode{"Grid Node", 1};
    ImageNodeInput m_videoProcessingNode{"Video Processing Node", 1};
    Scenegraph::Envelope m_displacementAmount, m_noiseAmount, m_fractalNoiseAmount, m_fractalNoiseScale,
            m_fractalNoiseThreshold, m_gridAmount, m_textureAmount, m_maxDisplacement;
    int32_t m_displacementDirectionMode = 0; // 0 normal, 1 spherical, 2 planar

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    Core::Ref<D3D11::Texture> m_imageTexture;
    std::unique_ptr<NoiseTextures> m_noiseTextures;
};

using DisplacementDeformerParameter = Scenegraph::Parameter<DisplacementDeformerNode>;
inline constexpr DisplacementDeformerParameter kDisplacementDeformerParameters[] = {
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_displacementAmount, "Displacement Amount"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_noiseAmount, "Noise Amount"}.Feeds("NOISEAMOUNT"),
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_fractalNoiseAmount, "Fractal Noise Amount"}.Feeds(
                "FRACTALNOISEAMOUNT"),
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_fractalNoiseScale, "Fractal Noise Scale"}.Feeds(
                "FRACTALNOISESCALE"),
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_fractalNoiseThreshold, "Fractal Noise Threshold"}
                .Feeds("FRACTALNOISETHRESHOLD"),
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_gridAmount, "Grid Amount"}.Feeds("GRIDWEIGHT"),
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_textureAmount, "Texture Amount"}.Feeds(
                "TEXTUREAMOUNT"),
        DisplacementDeformerParameter{&DisplacementDeformerNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
};
constexpr const auto& ParametersOf(const DisplacementDeformerNode*) { return kDisplacementDeformerParameters; }

} // namespace Tessarine::Fwd
