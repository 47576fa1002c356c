// The post effects' answers to the rooms below them (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/postfx/EnvironmentMapNode.h"
#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "fwd/postfx/Voronoi2DNode.h"

namespace Tessarine::Fwd::FamilyHooks {

uint32_t EnvironmentMapNodeTypeId() { return EnvironmentMapNode::kTypeId; }

D3D11::TextureArray* EnvironmentMapPrefilteredCube(Scenegraph::BaseNode* node)
{
    // The kind check is what makes the cast below valid; a node of another kind yields null. The
    // node itself must not be null.
    if (!node->IsKindOf(EnvironmentMapNode::kTypeId)) return nullptr;
    return static_cast<EnvironmentMapNode*>(node)->GetPrefilteredCube();
}

uint32_t Voronoi2DNodeTypeId() { return Voronoi2DNode::kTypeId; }

uint32_t FrameDelayNodeTypeId() { return FrameDelayPostProcessNode::kTypeId; }

FrameDelayPostProcessNode* AsFrameDelay(Scenegraph::BaseNode* node)
{
    // Same check before the cast, so callers can pass a node of any kind and test the result.
    return node->IsKindOf(FrameDelayPostProcessNode::kTypeId) ? static_cast<FrameDelayPostProcessNode*>(node) : nullptr;
}

D3D11::RenderTarget* FrameDelayCopyOfFrame(FrameDelayPostProcessNode* delay, uint32_t index, RenderContext* context)
{
    // With a delay count of 3, indices 0 to 2 are passed on and 3 gives null.
    return index < delay->GetDelayCount() ? delay->CopyOfFrame(index, context) : nullptr;
}

} // namespace Tessarine::Fwd::FamilyHooks
