#pragma once
// The ripple deformer: circular waves spreading from the falloff centre
// (the deformer or its "Falloff Node"): a main wave and three weaker,
// lower echoes starting a quarter, half and three quarters of a time unit
// later, each shaped into travelling fronts by a peaked envelope. Mesh
// vertices move along their normals (or away from the deformer, or along
// its Z axis) in the mesh's own coordinates; particles along +Y by the
// wave's magnitude, whichever its sign.

#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class RippleDeformerNode : public Scenegraph::WithParameters<RippleDeformerNode, BaseObjectDeformerNode> {
public:
    static constexpr uint32_t kPrime = 4003;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseObjectDeformerNode::kTypeId, kPrime);
    static constexpr const char* kEffectName = "RippleDeformerShader.fx";
    // The wave fronts divide by speed x repeat rate: its magnitude is kept
    // at least this (its sign kept, 0 counting as positive).
    static constexpr float kMinimumPeriod = 1e-4f;

    RippleDeformerNode();
    ~RippleDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    void DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool NeedsNormals() const override { return true; }

    // Speed x repeat rate as the kernels divide by it.
    float GetWavePeriod() const;

    Scenegraph::Envelope m_displacementAmount, m_maxDisplacement, m_rippleSpeed, m_ripplePeakSharpness, m_rippleScale,
            m_rippleRepeatRate;
    int32_t m_displacementDirectionMode = 0; // 0 normal, 1 spherical, 2 planar

protected:
    void BindParameters(RenderContext* context, BaseShader* effect) override;
};

using RippleDeformerParameter = Scenegraph::Parameter<RippleDeformerNode>;
inline constexpr RippleDeformerParameter kRippleDeformerParameters[] = {
        RippleDeformerParameter{&RippleDeformerNode::m_displacementAmount, "Displacement Amount", "0.05"}.Feeds(
                "DISPLACEMENTAMOUNT"),
        RippleDeformerParameter{&RippleDeformerNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
        RippleDeformerParameter{&RippleDeformerNode::m_rippleSpeed, "Ripple Speed", "1"}.Feeds("RIPPLESPEED"),
        RippleDeformerParameter{&RippleDeformerNode::m_ripplePeakSharpness, "Ripple Peak Sharpness", "2"}.Feeds(
                "RIPPLEPEAKPOWER"),
        RippleDeformerParameter{&RippleDeformerNode::m_rippleScale, "Ripple Scale", "1"}.Feeds("RIPPLESCALE"),
        RippleDeformerParameter{&RippleDeformerNode::m_rippleRepeatRate, "Ripple Repeat Rate", "5"}.Feeds(
                "RIPPLEREPEATRATE"),
};
constexpr const auto& ParametersOf(const RippleDeformerNode*) { return kRippleDeformerParameters; }

struct RippleDeformerNodeType : Scenegraph::NodeTypeDeclaration<RippleDeformerNode> {
    using N = RippleDeformerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B78E8022-A2C3-453a-BADD-F2EDB36ED324",
                                                            "Ripple Deformer",
                                                            "Ripple Deformer",
                                                            "Deformers",
                                                            0xD5CA97,
                                                            "FwdRippleDeformerNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kRippleDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kRippleDeformerParameters, &N::m_maxDisplacement),
            Row::Of("Attributes", kRippleDeformerParameters, &N::m_rippleSpeed),
            Row::Of("Attributes", kRippleDeformerParameters, &N::m_ripplePeakSharpness),
            Row::Of("Attributes", kRippleDeformerParameters, &N::m_rippleScale),
            Row::Of("Attributes", kRippleDeformerParameters, &N::m_rippleRepeatRate),
            Row{"Attributes", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
};

} // namespace Tessarine::Fwd
