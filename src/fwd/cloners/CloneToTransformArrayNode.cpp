/*
 * Makes clone records from the transform records of a linked point array, using a compute shader.
 * TransformArrayOf is the one test of whether a link is usable, and both HasActiveSource and
 * GenerateRecords go through it, so they agree on what counts as a source. GenerateRecords then
 * borrows a buffer for the requested count, binds the array and the settings, dispatches, and
 * unbinds both buffers before handing the records back.
 */
#include "fwd/cloners/CloneToTransformArrayNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/rigs/PointArrayNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cloneToTransformArrayNodeListed =
        Scenegraph::ListParameterTable("CloneToTransformArrayNode", kCloneToTransformArrayNodeParameters);

} // namespace

namespace {

// The linked point array when it hands over transform records, else null.
PointArrayNode* TransformArrayOf(Scenegraph::BaseNode* node)
{
    // Three conditions must hold: the right kind of node, a transform buffer, and at least one
    // entry. An array with a buffer but a count of 0 is treated like no link.
    if (!node || !node->IsKindOf(Scenegraph::PointArrayNode::kTypeId)) return nullptr;
    auto* array = dynamic_cast<PointArrayNode*>(node);
    return array && array->GetCurrentTransforms() && array->GetCurrentTransformCount() > 0 ? array : nullptr;
}

} // namespace

CloneToTransformArrayNode::CloneToTransformArrayNode()
    : WithParameters(ObjectEffect::kCloneToTransformArray, "CloneToTransformArrayNode"),
      m_transformArraySource("Transform Array Source", 1)
{
    Scenegraph::NameParameters(*this, kCloneToTransformArrayNodeParameters);
    m_transformArraySource.AddAcceptedType(Scenegraph::PointArrayNode::kTypeId);
}

CloneToTransformArrayNode::~CloneToTransformArrayNode() = default;

int32_t CloneToTransformArrayNode::GetSourceInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_transformArraySource);
    return 1;
}

bool CloneToTransformArrayNode::HasActiveSource(RenderContext& context)
{
    // The extra test makes a linked but empty array inactive, where a plain link test would accept
    // it.
    return HasActiveLink(m_transformArraySource, context,
                         [](Scenegraph::BaseNode* node) { return TransformArrayOf(node) != nullptr; });
}

int64_t CloneToTransformArrayNode::GetRequestedClones() const { return CheckedCount(m_numClones.GetValue()); }

D3D11::StructuredBuffer* CloneToTransformArrayNode::GenerateRecords(RenderContext& c, RenderManager&, uint32_t,
                                                                    int64_t& requested)
{
    BaseShader* effect = GetEffect();
    const int64_t n = GetRequestedClones();
    // Written before the exits below, so the requested count is known even if no records are made.
    requested = n;
    PointArrayNode* array =
        TransformArrayOf(m_transformArraySource.GetNumLinks() ? m_transformArraySource.GetNode(0) : nullptr);
    if (!effect || n < 1 || !array) return nullptr;

    D3D11::StructuredBuffer* records = BorrowCloneBuffer(n);
    if (!records) return nullptr;
    ObjectCompute::Bind(effect, "TRANSFORMARRAYBUFFER", array->GetCurrentTransforms());
    BindUInt(effect, "TRANSFORMARRAYNUMPOINTS", array->GetCurrentTransformCount());
    const char* technique = "GenerateCloneTransformsTransformArray";
    if (effect->GetTechnique(technique)) {
        ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", records);
        BindCloneValues(effect, n, m_firstClone.GetValue(), m_cloneScale.GetValue());
        BindUInt(effect, "ROTATIONAFFECTSCLONES", m_rotationsFromArray ? 1 : 0);
        BindUInt(effect, "SCALEAFFECTSCLONES", m_scalesFromArray ? 1 : 0);
        // Identity, because no further matrix is to be applied to the array's transforms; the
        // node's own world is not used here.
        c.m_world.SetIdentity();
        c.UpdateWorldMatrices();
        Dispatch(effect, technique, c, GroupsFor(ClampToUInt(n)));
        ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    }
    ObjectCompute::Bind(effect, "TRANSFORMARRAYBUFFER", nullptr);
    return records;
}

} // namespace Tessarine::Fwd
