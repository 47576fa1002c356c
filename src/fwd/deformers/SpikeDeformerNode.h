#pragma once
// The "3D Plasma Deformer": pushes each vertex in or out by a plasma field,
// the sum of three raised sine waves along the deformer's axes,
// P = 0.4 (u_x + u_y + u_z) with u_k = (0.5 sin(q_k N_k + t) + 0.5) ^
// "Spikiness", N the spike counts and t the animation time. The push is
// "Displacement Amount" x the falloff curve x P x the weight-map factor,
// clamped to "Max Displacement" before "Blend Amount" scales it, along the
// vertex normal, the direction from the deformer's centre or the
// deformer's Z axis.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/familybase/ImageNodeInput.h"

namespace Tessarine::Fwd {

class SpikeDeformerNode : public Scenegraph::WithParameters<SpikeDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr const char* kEffectName = "SpikeDeformerShader.fx";

    SpikeDeformerNode();
    ~SpikeDeformerNode() override;

    // "Mask Image", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    bool NeedsNormals() const override { return true; }

    ImageNodeInput m_maskImage{"Mask Image"};
    Scenegraph::Envelope m_displacementAmount, m_numSpikesX, m_numSpikesY, m_numSpikesZ, m_spikiness, m_maxDisplacement;
    int32_t m_displacementDirection = 0; // 0 normal, 1 spherical, 2 planar

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;

private:
    NoiseTextures m_noiseTextures;
};

using SpikeDeformerParameter = Scenegraph::Parameter<SpikeDeformerNode>;
inline constexpr SpikeDeformerParameter kSpikeDeformerParameters[] = {
        SpikeDeformerParameter{&SpikeDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        {&SpikeDeformerNode::m_numSpikesX, "Num Spikes X", "10"},
        {&SpikeDeformerNode::m_numSpikesY, "Num Spikes Y", "10"},
        {&SpikeDeformerNode::m_numSpikesZ, "Num Spikes Z", "10"},
        SpikeDeformerParameter{&SpikeDeformerNode::m_spikiness, "Spikiness", "2"}.Feeds("SPIKINESS"),
        {&SpikeDeformerNode::m_maxDisplacement, "Max Displacement", "10"},
};
constexpr const auto& ParametersOf(const SpikeDeformerNode*) { return kSpikeDeformerParameters; }

struct SpikeDeformerNodeType : Scenegraph::NodeTypeDeclaration<SpikeDeformerNode> {
    using N = SpikeDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D9E7C9D9-843C-4957-865F-C517389B7EF3",
                                                            "3D Plasma Deformer",
                                                            "3D Plasma Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdSpikeDeformerNode"};
    static constexpr const char* kTypeName = "Spike Deformer";
    static constexpr Scenegraph::NodeTypeNaming kNaming = Scenegraph::NodeTypeNaming::kDocumentNode;
    static constexpr uint32_t kApplyTypeId = BaseObjectDeformerNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kSpikeDeformerParameters, &N::m_numSpikesX),
            Row::Of("Attributes", kSpikeDeformerParameters, &N::m_numSpikesY),
            Row::Of("Attributes", kSpikeDeformerParameters, &N::m_numSpikesZ),
            Row::Of("Attributes", kSpikeDeformerParameters, &N::m_spikiness),
            Row{"Attributes", "Animation Rate", "0.1"}.Drives(&N::m_animationRate),
            Row::Of("Attributes", kSpikeDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kSpikeDeformerParameters, &N::m_maxDisplacement),
            // The name is spelled so in documents.
            Row{"Attributes", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::Fwd
