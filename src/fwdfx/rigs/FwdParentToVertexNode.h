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

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Parent To Vertex"; }

    Fwd::ParentToVertexNode& GetVertexNode() { return m_node; }

private:
    Fwd::ParentToVertexNode m_node;
};

} // namespace Tessarine::FwdFX
