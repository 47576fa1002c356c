/*
 * Builds the procedural type from the shared shading rows and the fractal-noise row table,
 * instantiated here for its own run-time node.
 */
#include "fwdfx/shading/FwdProceduralShadingNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

FwdProceduralShadingNode::FwdProceduralShadingNode() : FwdShadingBaseNode("Procedural", m_node, false)
{
    FXBase::AddPropertyRows(*this, FractalNoiseRows<Fwd::ProceduralShadingNode>::kRows, m_node);
    SetName("Procedural");
}

FwdProceduralShadingNode::~FwdProceduralShadingNode() = default;

} // namespace Tessarine::FwdFX
