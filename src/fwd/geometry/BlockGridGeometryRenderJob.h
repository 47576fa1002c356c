#pragma once
// The block grid's pre-render job: places the grid's vertices on the GPU
// before the frame's passes, so the elements its node queued draw this
// frame's relief.

#include "fwd/render/RenderJob.h"

namespace Tessarine::Fwd {

class BlockGridGeometryNode;

class BlockGridGeometryRenderJob : public RenderJob {
public:
    explicit BlockGridGeometryRenderJob(BlockGridGeometryNode* node) : m_node(node) {}
    void Execute(RenderContext* context, RenderManager* manager) override;

    BlockGridGeometryNode* m_node = nullptr;
};

} // namespace Tessarine::Fwd
