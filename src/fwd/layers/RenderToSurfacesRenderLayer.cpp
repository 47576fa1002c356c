/*
 * Forwards the end of a pass unchanged to RenderLayer and gives the class's virtual destructor its
 * one compiled definition.
 */
#include "fwd/layers/RenderToSurfacesRenderLayer.h"

namespace Tessarine::Fwd {

RenderToSurfacesRenderLayer::~RenderToSurfacesRenderLayer() = default;

void RenderToSurfacesRenderLayer::EndPass(RenderContext* context, RenderManager* manager, int32_t passType,
                                          int32_t reserved)
{
    RenderLayer::EndPass(context, manager, passType, reserved);
}

} // namespace Tessarine::Fwd
