#pragma once
// "Parent To Vertex": pins its children to one point of the geometry it
// sits below (or is linked to), chosen by an animatable "Vertex Index".

#include "fwd/rigs/ParentToVertexNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdParentToVertexNode : public FwdBaseNode {
public:
    FwdParentToVertexNode();
    ~FwdParentToVertexNode() override;

    // Base values; then the low-latency flag and the "Vertex Index"
    // envelope of the given run-time node when it is one of this kind, else
    // of this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Parent To Vertex"; }

    Fwd::ParentToVertexNode& GetVertexNode() { return m_node; }

private:
    float m_vertexIndex = 0.0f;
    int m_lowLatency = 0;
    Fwd::ParentToVertexNode m_node;
};

} // namespace Tessarine::FwdFX
