#pragma once
// "Bounding Box": a transformable box region (the unit cube of its
// transform) that other nodes read; the editor view shows its edges.

#include "fwd/geometry/BoundingBoxNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdBoundingBoxNode : public FwdBaseNode {
public:
    FwdBoundingBoxNode();
    ~FwdBoundingBoxNode() override;

    const char* GetTypeName() const override { return "Bounding Box"; }

    Fwd::BoundingBoxNode& GetBoxNode() { return m_node; }

private:
    Fwd::BoundingBoxNode m_node;
};

} // namespace Tessarine::FwdFX
