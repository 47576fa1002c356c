// The layers' answers to the render core (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToSurfacesNode.h"
#include "fwd/layers/RenderToTextureNode.h"

namespace Tessarine::Fwd::FamilyHooks {

bool IsRenderLayerNode(const Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(RenderLayerNode::kTypeId);
}

// The return value says whether the node is of this type, and appliesChildren is written only when
// it is. A null node fails the cast and gives false.
bool RenderToSurfacesRunsChildren(const Scenegraph::BaseNode* node, bool& appliesChildren)
{
    auto* surfaces = dynamic_cast<const RenderToSurfacesNode*>(node);
    if (!surfaces) return false;
    appliesChildren = surfaces->m_passThrough == 0;
    return true;
}

// A node in pass-through still answers true but leaves yielded as the caller set it, so callers
// should initialise it. The node must not be null.
bool RenderToTextureSlotTexture(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(RenderToTextureNode::kTypeId)) return false;
    auto* rtt = static_cast<RenderToTextureNode*>(node);
    if (!rtt->m_passThrough) yielded = rtt->GetOutputTexture();
    return true;
}

// Differs from the slot variant in ignoring pass-through: the output texture is handed out either
// way.
bool RenderToTextureImage(Scenegraph::BaseNode* node, D3D11::Texture*& yielded)
{
    if (!node->IsKindOf(RenderToTextureNode::kTypeId)) return false;
    yielded = static_cast<RenderToTextureNode*>(node)->GetOutputTexture();
    return true;
}

bool RenderToTextureMotionTarget(Scenegraph::BaseNode* node, const D3D11::RenderTarget*& motion)
{
    if (!node->IsKindOf(RenderToTextureNode::kTypeId)) return false;
    motion = static_cast<RenderToTextureNode*>(node)->m_layer.m_motionTarget;
    return true;
}

} // namespace Tessarine::Fwd::FamilyHooks
