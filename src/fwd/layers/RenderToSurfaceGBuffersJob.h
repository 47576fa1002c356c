#pragma once
// After the G-buffer pass (-5), before lighting: merges a render-to-surfaces
// node's G-buffers into the frame's first layer, so that what the node
// rendered is lit together with the scene. The context's camera state is
// kept around the merge.

#include "fwd/render/RenderJob.h"

#include <cstdint>

namespace Tessarine::Fwd {

class RenderToSurfacesNode;

class RenderToSurfaceGBuffersJob : public RenderJob {
public:
    explicit RenderToSurfaceGBuffersJob(RenderToSurfacesNode* node) : m_node(node) {}

    int32_t GetPriority() override { return 5; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    RenderToSurfacesNode* m_node; // the owner; cleared before it goes
};

} // namespace Tessarine::Fwd
