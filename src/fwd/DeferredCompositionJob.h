#pragma once
// The deferred shading of a frame, queued by the render manager as a post
// job of the G-buffer pass: every deferred layer's G-buffer is lit into its
// composition buffer (DeferredComposition.fx). Stands where the deferred
// renderer's lighting and composition jobs go.

#include "fwd/RenderJob.h"

namespace Tessarine::Fwd {

class BaseShader;
class RenderLayer;

class DeferredCompositionJob : public RenderJob {
public:
    ~DeferredCompositionJob() override;

    void Execute(RenderContext* context, RenderManager* manager) override;
    // Lets the effect go (the device is going).
    void ReleaseEffect();

private:
    bool EnsureEffect();
    void Compose(RenderLayer* layer, RenderContext* context, RenderManager* manager);

    BaseShader* m_effect = nullptr;
    bool m_failed = false;
};

} // namespace Tessarine::Fwd
