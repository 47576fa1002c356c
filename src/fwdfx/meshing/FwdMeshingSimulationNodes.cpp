/*
 * Applies what the two simulation nodes share through one template, then gives each its own event
 * handling. Both evaluate their properties before the base sees the event; only the
 * reaction-diffusion node also restarts its simulation.
 */
#include "fwdfx/meshing/FwdMeshingSimulationNodes.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

template <class Self, class Runtime> void MeshingSimulationNodeType<Self, Runtime>::ApplyOwn(Runtime& node)
{
    const MeshingGridSides grid =
            MeshingGrid(*this, Self::kGridNames, {this->m_gridWidth, this->m_gridHeight, this->m_gridDepth});
    node.m_gridWidth = decltype(node.m_gridWidth)(grid.m_width);
    node.m_gridHeight = decltype(node.m_gridHeight)(grid.m_height);
    node.m_gridDepth = decltype(node.m_gridDepth)(grid.m_depth);
    // The code is read by row index, not from a kept value, so the shared rows must stay first in
    // kRows.
    node.m_customCsgCode = this->RowText(kMeshingSimulationCodeRow);
    // Null without a compiled shader: the node takes its built-in one.
    node.m_shader.m_inUse = ShaderResource::GetShaderOf(this->m_sdfShader);
}

// The template's body is visible only here, so a further node type needs its own instantiation.
template class MeshingSimulationNodeType<FwdMeshingReactionDiffusionNode, Fwd::MeshingReactionDiffusionNode>;
template class MeshingSimulationNodeType<FwdMeshingMeltNode, Fwd::MeshingMeltNode>;

// --- "Reaction-Diffusion" -------------------------------------------------------

void FwdMeshingReactionDiffusionNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    // The time test amounts to 0.1 in event units: time 0 restarts the simulation, time 1 (0.01 s)
    // does not. The other two events restart it whatever their time.
    const int type = event.GetType();
    // Event times are in hundredths of a second.
    if ((type == FXBase::EVENT_TIME && event.GetTime() * 0.01 < 0.001) || type == FXBase::EVENT_OUTOFRANGE ||
        type == FXBase::EVENT_RESETSTATE)
        m_node.ResetSimulation();
    FwdBaseModifier::OnEvent(event);
}

// --- "Melt" ---------------------------------------------------------------------

void FwdMeshingMeltNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
