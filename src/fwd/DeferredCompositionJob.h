#pragma once
// The deferred shading of a frame, queued by the render manager as a post
// job of the G-buffer pass: every deferred layer's G-buffer is lit into its
// composition buffer (DeferredComposition.fx). Stands where the deferred
// renderer's lighting and composition jobs go.

#include "core/system/Ref.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderJob.h"

namespace Tessarine::Fwd {

class RenderLayer;

class DeferredCompositionJob : public RenderJob {
public:
    void Execute(RenderContext* context, RenderManager* manager) override;
    // Lets the effect go (the device is going).
    void ReleaseEffect();

private:
    bool EnsureEffect();
    void Compose(RenderLayer* layer, RenderContext* context, RenderManager* manager);

    Core::Ref<BaseShader> m_effect;
    bool m_failed = false;
};

} // namespace Tessarine::Fwd
