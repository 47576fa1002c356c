#pragma once
// "Spline": a transformable spline through the nodes linked to its "Spline
// Nodes" (or through knots an importer gave it), for other nodes to follow.
// The node type chooses how time runs along it (by knots or by length,
// optionally normalised to 0..1), whether it loops and whether it is shown.

#include "fwd/rigs/SplineNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdSplineNode : public FwdBaseNode {
public:
    FwdSplineNode();
    ~FwdSplineNode() override;

    const char* GetTypeName() const override { return "Spline"; }

    Fwd::SplineNode& GetSpline() { return m_spline; }

private:
    Fwd::SplineNode m_spline;
};

} // namespace Tessarine::FwdFX
