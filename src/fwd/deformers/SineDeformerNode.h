#pragma once
// The sine deformer: points move along a direction (the normal, away from
// the deformer, or along its Y axis) by a sine wave running across the
// deformer's Z and X axes ("Sine Scale Major Axis", "Sine Scale Minor
// Axis") and along the clock. Mesh vertices, particles, 2D textures (in
// the deformer's world space, with a plain linear falloff) and volumes.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class SineDeformerNode : public Scenegraph::WithParameters<SineDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 4007;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "SineDeformerShader.fx";

    SineDeformerNode();
    ~SineDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void Deform2D(RenderContext* context, D3D11::RenderTarget*& texture) override;
    void Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume) override;
    bool NeedsNormals() const override { return true; }

    // "Noise Amount" is kept for the document; no kernel reads it.
    Scenegraph::Envelope m_displacementAmount, m_noiseAmount, m_maxDisplacement, m_sineScaleMajorAxis,
            m_sineScaleMinorAxis;
    int32_t m_displacementDirectionMode = 0; // 0 normal, 1 spherical, 2 planar (the Y axis)

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;
};

using SineDeformerParameter = Scenegraph::Parameter<SineDeformerNode>;
inline constexpr SineDeformerParameter kSineDeformerParameters[] = {
        SineDeformerParameter{&SineDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        SineDeformerParameter{&SineDeformerNode::m_noiseAmount, "Noise Amount", "1"}.Feeds("NOISEAMOUNT"),
        SineDeformerParameter{&SineDeformerNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds("MAXDISPLACEMENT"),
        SineDeformerParameter{&SineDeformerNode::m_sineScaleMajorAxis, "Sine Scale Major Axis", "1"}.Feeds(
                "SINESCALEMAJORAXIS"),
        SineDeformerParameter{&SineDeformerNode::m_sineScaleMinorAxis, "Sine Scale Minor Axis", "1"}.Feeds(
                "SINESCALEMINORAXIS"),
};
constexpr const auto& ParametersOf(const SineDeformerNode*) { return kSineDeformerParameters; }

struct SineDeformerNodeType : Scenegraph::NodeTypeDeclaration<SineDeformerNode> {
    using N = SineDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"33EC9267-E2E2-4B21-9CB5-E7E7BABD2003",
                                                            "Sine Deformer",
                                                            "Sine Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdSineDeformerNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kSineDeformerParameters, &N::m_sineScaleMajorAxis),
            Row::Of("Attributes", kSineDeformerParameters, &N::m_sineScaleMinorAxis),
            Row::Of("Attributes", kSineDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kSineDeformerParameters, &N::m_noiseAmount),
            Row::Of("Attributes", kSineDeformerParameters, &N::m_maxDisplacement),
            Row{"Attributes", "Animation Rate", "0"}.Drives(&N::m_animationRate),
            Row{"Attributes", "Displacement Direction", "2"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::Fwd
