#pragma once
// The "Grid Shading Node" type: a shading node whose value is
// lines of a regular lattice in its own space; its "Grid Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/GridShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdGridShadingNode : public FwdShadingBaseNode {
public:
    static const char* const kClassId;
    static constexpr const char* kAttributes = "Grid Attributes";

    FwdGridShadingNode();

    const char* GetTypeName() const override { return "Grid"; }

    Fwd::GridShadingNode& GetShadingNode() { return m_node; }

private:
    Fwd::GridShadingNode m_node;
};

} // namespace Tessarine::FwdFX
