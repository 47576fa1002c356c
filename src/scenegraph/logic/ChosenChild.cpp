/*
 * Passes rendering and the camera search from an owner node to a single chosen child. Both paths
 * share one test: no choice is skipped silently, while a chosen but null child is also logged.
 */
#include "scenegraph/logic/ChosenChild.h"

#include "core/system/LogMessage.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

namespace {

bool Usable(bool chosen, const BaseNode* child, const char* source, const char* condition)
{
    if (!chosen)
        return false;
    if (!child) {
        TESS_LOG(2, source, condition) << "null entry skipped";
        return false;
    }
    return true;
}

} // namespace

void RenderChosenChild(BaseNode& owner, bool chosen, BaseNode* child, RenderContext* context,
                       BaseRenderManager* manager, const char* source, const char* condition)
{
    // The push and pop stay paired even when no child renders, so the context's path is restored
    // either way.
    context->PushNode(&owner);
    if (Usable(chosen, child, source, condition))
        child->RenderHierarchy(&owner, context, manager);
    context->PopNode();
}

void CollectCameraFromChosenChild(BaseNode& owner, bool chosen, BaseNode* child, float time,
                                  BaseCameraNode*& best, int32_t key, const char* source, const char* condition)
{
    owner.OfferCamera(time, best, key);
    // The owner has already offered itself; out of range, its child is asked only if children do
    // not inherit the range.
    if (!owner.IsInRangeAt(time) && owner.ChildrenInheritTimeRange())
        return;
    if (Usable(chosen, child, source, condition))
        child->CollectActiveCamera(time, best, 0);
}

} // namespace Tessarine::Scenegraph
