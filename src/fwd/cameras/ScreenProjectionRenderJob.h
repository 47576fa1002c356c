#pragma once
// The one job that every screen projection node of a frame shares: after
// pass 1 it gives the first layer a new, cleared colour target and lets
// each node that registered in this frame draw its part of the rendered
// frame into it, in the order they registered.

#include "core/system/DynamicArray.h"
#include "fwd/render/RenderJob.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ScreenProjectionNode;

class ScreenProjectionRenderJob : public RenderJob {
public:
    ScreenProjectionRenderJob() = default;
    ~ScreenProjectionRenderJob() override = default;

    int32_t GetPriority() override { return 100000; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    // The nodes of this frame (not owned).
    void ClearNodes() { m_nodes.SetCount(0); }
    void AddNode(ScreenProjectionNode* node) { m_nodes.PushBack(node); }
    // A node that goes away leaves the list.
    void RemoveNode(const ScreenProjectionNode* node);
    int32_t GetNodeCount() const { return m_nodes.GetCount(); }
    ScreenProjectionNode* GetNode(int32_t index) const { return m_nodes[index]; }

private:
    DynamicArray<ScreenProjectionNode*> m_nodes;
};

} // namespace Tessarine::Fwd
