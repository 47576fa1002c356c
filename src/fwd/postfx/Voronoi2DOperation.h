#pragma once
// The render job that runs a 2D Voronoi node's generator once per frame:
// queued by the node as a pre-render job of the G-buffer pass (or as a
// frame-wide pre-render operation), it rebuilds or moves the node's point
// set and triangulation before anything draws it.

#include "fwd/render/RenderJob.h"

#include <cstdint>

namespace Tessarine::Fwd {

class Voronoi2DNode;

class Voronoi2DOperation : public RenderJob {
public:
    static constexpr int32_t kInitialPriority = 90000;
    static constexpr int32_t kFramePriority = 25000;

    explicit Voronoi2DOperation(Voronoi2DNode* node) : m_node(node) {}

    int32_t GetPriority() override { return m_priority; }
    // The node's GenerateDelaunay; a record and nothing without a node.
    void Execute(RenderContext* context, RenderManager* manager) override;

    Voronoi2DNode* m_node = nullptr; // not owned; cleared by the node's destructor
    int32_t m_priority = kInitialPriority;
};

} // namespace Tessarine::Fwd
