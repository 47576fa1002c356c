#pragma once
// The distortion deformer: points shift sideways as a disturbed video
// signal does: a sine band along Y jittered by two random tables, now and
// then a horizontal tear, and a coarse grain per cell. Mesh vertices and
// particles ("Mask Image" is bound for effects that read it).

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "fwd/familybase/ImageNodeInput.h"

namespace Tessarine::Fwd {

class DistortionDeformerNode : public Scenegraph::WithParameters<DistortionDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 4019;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "DistortDeformerShader.fx";
    // The index offsets of "RANDOMTABLE" and "RANDOMTABLE2".
    static constexpr uint32_t kTableOffsets[2] = {0, 13};

    DistortionDeformerNode();
    ~DistortionDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool NeedsNormals() const override { return true; }

    // The shared random table k (0 or 1), made with the first use; null
    // without a device.
    D3D11::Texture* GetRandomTable(uint32_t k);

    ImageNodeInput m_maskImage{"Mask Image", 1000};
    Scenegraph::Envelope m_displacementAmount, m_noiseScale, m_sineScale, m_distortYScale, m_maxDisplacement;

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    D3D11::Texture* m_tables[2] = {nullptr, nullptr}; // one reference each on the shared tables
};

using DistortionDeformerParameter = Scenegraph::Parameter<DistortionDeformerNode>;
inline constexpr DistortionDeformerParameter kDistortionDeformerParameters[] = {
        DistortionDeformerParameter{&DistortionDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        DistortionDeformerParameter{&DistortionDeformerNode::m_noiseScale, "Noise Scale", "1"}.Feeds("NOISESCALE"),
        DistortionDeformerParameter{&DistortionDeformerNode::m_sineScale, "Sine Scale", "1"}.Feeds("SINESCALE"),
        DistortionDeformerParameter{&DistortionDeformerNode::m_distortYScale, "Distort Y Scale", "1"}.Feeds(
                "DISTORTYSCALE"),
        DistortionDeformerParameter{&DistortionDeformerNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
};
constexpr const auto& ParametersOf(const DistortionDeformerNode*) { return kDistortionDeformerParameters; }

struct DistortionDeformerNodeType : Scenegraph::NodeTypeDeclaration<DistortionDeformerNode> {
    using N = DistortionDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"F858C8F9-A7C9-47B6-97A3-D94821477E59",
                                                            "Distortion Deformer",
                                                            "Distortion Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdDistortionDeformerNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kDistortionDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kDistortionDeformerParameters, &N::m_noiseScale),
            Row::Of("Attributes", kDistortionDeformerParameters, &N::m_sineScale),
            Row::Of("Attributes", kDistortionDeformerParameters, &N::m_distortYScale),
            Row{"Attributes", "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
};

} // namespace Tessarine::Fwd
