/*
 * Moves mesh points towards the place an affine matrix gives them, by a compute pass over the
 * position buffer. Both mesh entry points lead to Transform, which picks the override effect or
 * the shared one, binds the matrix and the amounts, and dispatches. The context's world matrix is
 * replaced for the dispatch and put back afterwards, so callers find the context as they left it.
 */
#include "fwd/deformers/TransformDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {
// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_transformDeformerNodeListed = Scenegraph::ListParameterTable("TransformDeformerNode", kTransformDeformerNodeParameters);
} // namespace

namespace {
namespace OC = ObjectCompute;
}

TransformDeformerNode::TransformDeformerNode() = default;

TransformDeformerNode::~TransformDeformerNode()
{
    // Gives back the use taken in Transform; the override is a separate reference that
    // m_effectOverride drops by itself.
    if (m_effect) ReleaseObjectEffect(ObjectEffect::kTransformDeform);
}

int32_t TransformDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_transformNode);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void TransformDeformerNode::SetEffectOverride(BaseShader* effect)
{
    m_effectOverride = Core::Ref<BaseShader>::Share(effect);
}

// The leftmost factor acts first: with scale X 2, no rotation and position X 3, a point at x = 1
// goes to 1 x 2 + 3 = 5. Reordering the product would scale or turn the translation too.
Core::Matrix44 TransformDeformerNode::GetDeformTransform() const
{
    // Only the first link counts. A linked object that is not a Scenegraph::Node fails the cast,
    // and the envelopes below are used instead.
    if (m_transformNode.GetNumLinks() > 0)
        if (auto* linked = dynamic_cast<Scenegraph::Node*>(m_transformNode.GetNode(0))) return linked->m_worldMatrix;
    Core::Matrix44 scale, bank, pitch, heading, move;
    scale.SetScale(m_effector[6].GetValue(), m_effector[7].GetValue(), m_effector[8].GetValue());
    // The rotation channels are stored as heading, pitch, bank (3, 4, 5) but applied in reverse,
    // hence the falling indices.
    bank.SetRotationZ(m_effector[5].GetValue());
    pitch.SetRotationX(m_effector[4].GetValue());
    heading.SetRotationY(m_effector[3].GetValue());
    move.SetTranslation(m_effector[0].GetValue(), m_effector[1].GetValue(), m_effector[2].GetValue());
    return scale * bank * pitch * heading * move;
}

void TransformDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    Transform(context, buffers, nullptr);
}

void TransformDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                               D3D11::DrawIndirectArgumentBuffer* indirect)
{
    Transform(context, buffers, indirect);
}

void TransformDeformerNode::Transform(RenderContext* context, const DeformerBuffers& buffers,
                                      D3D11::DrawIndirectArgumentBuffer* indirect)
{
    // The early returns all come before the context is changed, so none of them has to restore it.
    if (!context || !buffers.m_positions) return;
    BaseShader* effect = m_effectOverride.Get();
    if (!effect) {
        if (!m_effect) m_effect = AcquireObjectEffect(ObjectEffect::kTransformDeform);
        effect = m_effect;
    }
    if (!effect) return;
    // The points are placed by this node's world matrix for the work.
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = m_worldMatrix;
    // Needed after each write to m_world, here and at the end, to bring the matrices derived from
    // it into line.
    context->UpdateWorldMatrices();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DEFORMTRANSFORM")) p->SetMatrix(GetDeformTransform());
    OC::BindFloat(effect, "AMOUNT", m_amount.GetValue());
    OC::BindFloat(effect, "BLENDAMOUNT", m_blendAmount.GetValue());
    OC::Bind(effect, "RWVERTEXBUFFER", buffers.m_positions);
    const uint32_t count = buffers.m_positions->GetElementCount();
    OC::BindUInt(effect, "POINTCOUNT", count);
    // A null indirect leaves the count as the size of the work.
    DispatchPoints(context, effect, "ApplyDisplacement", count, indirect);
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
