#pragma once
// The debug text node's post-render operation: draws the node's text over
// the finished frame.

#include "fwd/render/RenderJob.h"

namespace Tessarine::Fwd {

class DebugTextNode;

class DebugTextRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 500000;

    int32_t GetPriority() override { return kPriority; }
    // The node's DrawText, while the node is set.
    void Execute(RenderContext* context, RenderManager* manager) override;

    DebugTextNode* m_node = nullptr; // the node owns the job
};

} // namespace Tessarine::Fwd
