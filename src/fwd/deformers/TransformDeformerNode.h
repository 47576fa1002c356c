#pragma once
// The plain deformer: moves every point towards where an affine transform
// puts it. The deform matrix is built from a position, a heading, pitch and
// bank and a scale, or taken from the world matrix of the node linked to
// "Transform Node"; the point moves by the difference times
// "Displacement Amount" and the deformer's "Blend Amount". The work is done
// in world space: the points are placed by the deformer's world matrix,
// transformed, and brought back.

#include "core/system/Ref.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <array>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::Fwd {

class BaseShader;

class TransformDeformerNode : public Scenegraph::WithParameters<TransformDeformerNode, BaseObjectDeformerNode> {
public:
    TransformDeformerNode();
    ~TransformDeformerNode() override;
    TransformDeformerNode(const TransformDeformerNode&) = delete;
    TransformDeformerNode& operator=(const TransformDeformerNode&) = delete;

    // "Transform Node", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) override;
    // The same under owners whose point count is known on the GPU only.
    void DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                            D3D11::DrawIndirectArgumentBuffer* indirect) override;
    bool NeedsNormals() const override { return true; }

    // Scale, then bank, pitch and heading (radians), then the position;
    // the linked node's world matrix instead when "Transform Node" has one.
    Core::Matrix44 GetDeformTransform() const;

    // An effect with the "ApplyDisplacement" technique used instead of the
    // shared one (one reference held); null: the shared one.
    void SetEffectOverride(BaseShader* effect);

    Scenegraph::NodeInput m_transformNode{"Transform Node", 1};
    Scenegraph::Envelope m_amount{"Displacement Amount", 0.0f};
    // Position X, Y, Z; rotation H, P, B (angle envelopes: radians); scale X, Y, Z.
    std::array<Scenegraph::Envelope, 9> m_effector{
        Scenegraph::Envelope{"Effector Position X", 0.0f}, Scenegraph::Envelope{"Effector Position Y", 0.0f},
        Scenegraph::Envelope{"Effector Position Z", 0.0f}, Scenegraph::Envelope{"Effector Rotation H", 0.0f, true},
        Scenegraph::Envelope{"Effector Rotation P", 0.0f, true}, Scenegraph::Envelope{"Effector Rotation B", 0.0f, true},
        Scenegraph::Envelope{"Effector Scale X", 0.0f},    Scenegraph::Envelope{"Effector Scale Y", 0.0f},
        Scenegraph::Envelope{"Effector Scale Z", 0.0f}};
    int32_t m_displacementDirection = 0; // kept for the document; the work does not read it

private:
    void Transform(RenderContext* context, const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* indirect);

    BaseShader* m_effect = nullptr; // one user of the shared effect
    Core::Ref<BaseShader> m_effectOverride;
};

// After the base's envelopes, "Displacement Amount", then the nine
// transform channels (an array the deformer reads by index).
inline constexpr Scenegraph::Parameter<TransformDeformerNode> kTransformDeformerNodeParameters[] = {
        Scenegraph::ListedBlock<TransformDeformerNode, &TransformDeformerNode::m_amount>(),
        Scenegraph::ListedBlock<TransformDeformerNode, &TransformDeformerNode::m_effector>(),
};
constexpr const auto& ParametersOf(const TransformDeformerNode*) { return kTransformDeformerNodeParameters; }

} // namespace Tessarine::Fwd
