#pragma once
// What the render manager needs of a post-process node: apply the effect
// into the current render layer (pass 1, or the deferred renderer's stages).

namespace Tessarine::Fwd {

class RenderContext;
class RenderManager;

class PostProcessNode {
public:
    virtual void ApplyPostProcess(RenderContext* context, RenderManager* manager) = 0;

protected:
    ~PostProcessNode() = default;
};

} // namespace Tessarine::Fwd
