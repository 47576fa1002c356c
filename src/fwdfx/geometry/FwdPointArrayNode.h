#pragma once
// "Transform Array": renders its children once at each point of its "Point
// Sources" (a GPU source's first 64 points, or the linked nodes'
// transforms), up to "Max Element Count" times. "Low Latency (Slower)"
// reads the GPU points of this frame, waiting for the GPU.

#include "fwd/rigs/PointArrayNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdPointArrayNode : public FwdBaseNode {
public:
    FwdPointArrayNode();
    ~FwdPointArrayNode() override;

    const char* GetTypeName() const override { return "Transform Array"; }

    Fwd::PointArrayNode& GetPointArrayNode() { return m_node; }

private:
    Fwd::PointArrayNode m_node;
};

} // namespace Tessarine::FwdFX
