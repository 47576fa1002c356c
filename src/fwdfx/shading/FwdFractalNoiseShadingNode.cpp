/*
 * Builds the noise shading node type: the constructor hands the embedded run-time node to the
 * base, then binds the noise rows to that same node.
 */
#include "fwdfx/shading/FwdFractalNoiseShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

const char* const FwdFractalNoiseShadingNode::kClassId = "CF93D34B-568B-497E-A1E3-11DBF393411C";

FwdFractalNoiseShadingNode::FwdFractalNoiseShadingNode() : FwdShadingBaseNode("Fractal Noise", m_node, false)
{
    FXBase::AddPropertyRows(*this, FractalNoiseRows<Fwd::FractalNoiseShadingNode>::kRows, m_node);
    SetName("Fractal Noise");
}

} // namespace Tessarine::FwdFX
