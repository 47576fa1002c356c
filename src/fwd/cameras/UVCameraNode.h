#pragma once
// The UV camera at run time: the linked objects (all without links) are
// drawn at their texture coordinates, so the layer's output is their
// unwrapped surface. After the layer's multisample resolve the covered
// texels are spread into the empty gutter around each UV island, "UV
// Border (Pixels)" texels wide (at most 64), so that filtering at an
// island's edge does not pick up the background.

#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/cameras/UVCameraNode.h"

namespace Tessarine::Fwd {

class UVCameraNode : public Scenegraph::UVCameraNode {
public:
    UVCameraNode();
    ~UVCameraNode() override;

    void ResolveRenderLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

private:
    VisionProcessingUtils m_vision;
};

} // namespace Tessarine::Fwd
