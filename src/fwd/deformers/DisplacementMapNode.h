#pragma once
// The displacement map: points pushed along a direction (the normal, away
// from the deformer, or along its Z axis) by a scalar read from a mapping
// image: the document's "Image" texture, a node linked to "Image" (its
// texture, or a "Noise" post process's pattern), looked up through the
// mapping of the node linked to "Mapping" (without one every point reads 1).
// Mesh vertices, particles and 2D textures.

#include "core/system/Ref.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/Parameter.h"
#include "fwd/familybase/ImageNodeInput.h"

namespace Tessarine::Scenegraph {
class MappingNode;
}

namespace Tessarine::Fwd {

class DisplacementMapNode : public Scenegraph::WithParameters<DisplacementMapNode, BaseObjectDeformerNode> {
public:
    static constexpr const char* kEffectName = "DisplacementMapDeformerShader.fx";

    DisplacementMapNode();
    ~DisplacementMapNode() override;

    // "Image", "Mapping", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& texture) override;
    // Only along the normals.
    bool NeedsNormals() const override { return m_displacementDirectionMode == 0; }

    // The document's "Image" texture (one reference held), or none.
    void SetImageTexture(D3D11::Texture* texture);
    D3D11::Texture* GetImageTexture() const { return m_imageTexture.Get(); }
    // The last "Mapping" link that is a mapping node in its time range, and
    // the last "Image" link in its time range; null for none.
    Scenegraph::MappingNode* FindMapping(const RenderContext* context) const;
    Scenegraph::BaseNode* FindImageNode(const RenderContext* context) const;

    ImageNodeInput m_image{"Image", 1000};
    Scenegraph::NodeInput m_mapping{"Mapping", 1000};
    Scenegraph::Envelope m_displacementAmount, m_maxDisplacement;
    int32_t m_displacementDirectionMode = 0; // 0 normal, 1 spherical, 2 planar

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    Core::Ref<D3D11::Texture> m_imageTexture;
};

using DisplacementMapParameter = Scenegraph::Parameter<DisplacementMapNode>;
inline constexpr DisplacementMapParameter kDisplacementMapParameters[] = {
        DisplacementMapParameter{&DisplacementMapNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        DisplacementMapParameter{&DisplacementMapNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
};
constexpr const auto& ParametersOf(const DisplacementMapNode*) { return kDisplacementMapParameters; }

} // namespace Tessarine::Fwd
