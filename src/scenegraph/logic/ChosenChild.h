#pragma once
// The traversal of nodes that pass a frame to one chosen child only (the
// child selector, the state machine). A chosen slot that holds no node is
// an assertion record (condition text, source) and is skipped.

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseCameraNode;
class BaseNode;
class BaseRenderManager;
class RenderContext;

// With owner on the context's node path, the chosen child renders its
// hierarchy below owner. chosen: whether a slot was chosen at all.
void RenderChosenChild(BaseNode& owner, bool chosen, BaseNode* child, RenderContext* context,
                       BaseRenderManager* manager, const char* source, const char* condition);

// owner offers itself; when it is in range (or lets children outlive its
// range) only the chosen child is asked, with key 0.
void CollectCameraFromChosenChild(BaseNode& owner, bool chosen, BaseNode* child, float time,
                                  BaseCameraNode*& best, int32_t key, const char* source, const char* condition);

} // namespace Tessarine::Scenegraph
