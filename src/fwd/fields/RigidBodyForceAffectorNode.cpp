/*
 * Binds the affector's settings to a compute effect and has the solver run it over a body buffer.
 * ApplyForces does this on request from a solver, while DrawInViewport only shows the two radii in
 * the editor. Both read the same parameters and world matrix, and the effect is shared between the
 * nodes of this type.
 */
#include "fwd/fields/RigidBodyForceAffectorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/editor/EditorObjectRenderer.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace OC = ObjectCompute;

namespace {
BaseShader* g_forceAffectorEffect = nullptr;

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_rigidBodyForceAffectorParametersListed =
        Scenegraph::ListParameterTable("RigidBodyForceAffectorNode", kRigidBodyForceAffectorParameters);
} // namespace

RigidBodyForceAffectorNode::RigidBodyForceAffectorNode()
{
    Scenegraph::NameParameters(*this, kRigidBodyForceAffectorParameters);
}

RigidBodyForceAffectorNode::~RigidBodyForceAffectorNode()
{
    // Gives up this node's hold on the shared effect; the global is passed along with the node's
    // own pointer.
    ReleaseShared(m_builtInEffect, g_forceAffectorEffect);
}

BaseShader* RigidBodyForceAffectorNode::Effect()
{
    return FieldGridPasses::TakeEffect(m_currentEffect, m_builtInEffect, g_forceAffectorEffect, kEffectName);
}

void RigidBodyForceAffectorNode::ApplyForces(RenderContext* context, RigidBodySolverShader* solver,
                                             D3D11::StructuredBuffer* bodies)
{
    BaseShader* effect = Effect();
    if (!context || !solver || !bodies || !effect) return;
    // A named local, so it stays alive until the function returns and covers the body pass at the
    // end.
    RigidBodyPassScope scope(context, m_worldMatrix, m_previousWorldMatrix, false);
    OC::BindFloat(effect, "INNERRADIUS", m_innerRadius.GetValue());
    OC::BindFloat(effect, "OUTERRADIUS", m_outerRadius.GetValue());
    // Attraction is repulsion with the sign turned: an amount of 2 is bound as -2 for kAttract and
    // as 2 for the other modes.
    OC::BindFloat(effect, "AMOUNT", m_forceMode == kAttract ? -m_amount.GetValue() : m_amount.GetValue());
    OC::BindFloat(effect, "RANDOMNESS", m_randomness.GetValue());
    effect->SetInt("FORCEMODE", m_forceMode);
    effect->SetInt("FALLOFFMODE", m_falloffMode);
    solver->RunBodyPass(context, effect, "ApplyForces", bodies);
}

void RigidBodyForceAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    // Created on the first viewport draw, so a node that is never shown there has no gizmo
    // renderer.
    if (!m_gizmoRenderer) m_gizmoRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {0.8f, 0.8f, 1.0f, 0.7f};
    // Keeps the outer gizmo from collapsing to zero size or going negative.
    const float outer = std::max(m_outerRadius.GetValue(), 0.001f);
    Scenegraph::DrawFalloffGizmo(m_gizmoRenderer.Get(), context, colour, m_worldMatrix, 0.0001f, outer);
    // The inner radius is held between 0 and the outer one: with radii of 12 and 10 it is drawn at
    // 10, and -1 is drawn at 0.
    Scenegraph::DrawFalloffGizmo(m_gizmoRenderer.Get(), context, colour, m_worldMatrix, 0.0001f,
                                 std::max(std::min(m_innerRadius.GetValue(), outer), 0.0f));
}

} // namespace Tessarine::Fwd
