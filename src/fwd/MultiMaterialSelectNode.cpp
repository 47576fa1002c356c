/*
 * Resolves the links of one input to material parameters and writes the first two into the render
 * context's two material states, through GetMaterial for the lookup and
 * MaterialNode::FillShadingState for the conversion.
 */
#include "fwd/MultiMaterialSelectNode.h"

#include "fwd/MaterialNode.h"
#include "fwd/RenderContext.h"

namespace Tessarine::Fwd {

MultiMaterialSelectNode::MultiMaterialSelectNode()
{
    m_materials.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
}

MultiMaterialSelectNode::~MultiMaterialSelectNode() = default;

int32_t MultiMaterialSelectNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_materials);
    // The node's own input precedes those of the base, and the count returned covers both.
    return 1 + BaseNode::GetNodeInputs(out);
}

TessarineResource::MaterialParameters* MultiMaterialSelectNode::GetMaterial(uint32_t index) const
{
    if (index >= m_materials.GetNumLinks()) return nullptr;
    Scenegraph::BaseNode* node = m_materials.GetNode(index);
    if (!node || !node->IsKindOf(TessarineResource::MaterialNode::kTypeId)) return nullptr;
    // Points into the linked node, so it is good only while that node lives.
    return &static_cast<TessarineResource::MaterialNode*>(node)->m_parameters;
}

bool MultiMaterialSelectNode::ApplyToRenderContext(RenderContext* context) const
{
    const TessarineResource::MaterialParameters* first = GetMaterial(0);
    const TessarineResource::MaterialParameters* second = GetMaterial(1);
    // Both materials are looked up before either state is written, so a missing second one leaves
    // the context as it was.
    if (!context || !first || !second) return false;
    MaterialNode::FillShadingState(*first, context->m_materialState);
    MaterialNode::FillShadingState(*second, context->m_materialState2);
    return true;
}

} // namespace Tessarine::Fwd
