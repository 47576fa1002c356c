#pragma once
// The layer a render-to-surfaces node renders its children into: a render
// layer in every respect, owned by the node.

#include "fwd/render/RenderLayer.h"

namespace Tessarine::Fwd {

class RenderToSurfacesRenderLayer : public RenderLayer {
public:
    RenderToSurfacesRenderLayer() = default;
    ~RenderToSurfacesRenderLayer() override;

    void EndPass(RenderContext* context, RenderManager* manager, int32_t passType, int32_t reserved) override;
};

} // namespace Tessarine::Fwd
