/*
 * Runs the clones through a rigid-body solver that keeps its bodies between frames. A frame passes
 * the current settings to the solver, creates or refreshes the bodies from the clone buffer, steps
 * them and blends the result back into the same buffer. The solver belongs to the node and is left
 * out of copies, so a duplicated node simulates on its own.
 */
#include "fwd/cloners/RigidBodyMoEffectorNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_rigidBodyMoEffectorNodeListed =
        Scenegraph::ListParameterTable("RigidBodyMoEffectorNode", kRigidBodyMoEffectorNodeParameters);

} // namespace

Scenegraph::BaseNode* RigidBodyMoEffectorNode::CreateClone()
{
    auto* copy = new RigidBodyMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void RigidBodyMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    BaseMoEffectorNode::CopyTo(destination);
    auto* d = dynamic_cast<RigidBodyMoEffectorNode*>(destination);
    if (!d || d == this) return;
    m_gravity.ShareTrack(&d->m_gravity);
    m_mass.ShareTrack(&d->m_mass);
    // Only the pointer is copied; neither node owns the shader, so it has to outlive both.
    d->m_shaderOverride = m_shaderOverride;
    d->m_initialState = m_initialState;
}

int32_t RigidBodyMoEffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_rigidBodies);
    out.PushBack(&m_rigidBodyAffectors);
    // The 2 counts the inputs pushed above and must change with them, as the base adds only its
    // own count.
    return 2 + BaseMoEffectorNode::GetNodeInputs(out);
}

RigidBodyMoEffectorNode::RigidBodyMoEffectorNode()
{
    Scenegraph::NameParameters(*this, kRigidBodyMoEffectorNodeParameters);
}

float RigidBodyMoEffectorNode::GetSolverMass() const
{
    const float mass = m_mass.GetValue();
    // NaN needs its own test because std::max(NaN, kMinimumMass) would return NaN. Masses of 0 or
    // -3 come out as 0.00001.
    return std::isnan(mass) ? kMinimumMass : std::max(mass, kMinimumMass);
}

void RigidBodyMoEffectorNode::ReleaseFrameResources()
{
    m_solver.ReleaseBuffers();
    BaseMoEffectorNode::ReleaseFrameResources();
}

void RigidBodyMoEffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    m_solver.Visualise(static_cast<RenderContext*>(context));
}

void RigidBodyMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                            D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer*,
                                            const Core::Matrix44& clonerTransform)
{
    if (!context || !cloneBuffer || !countBuffer) return;
    m_solver.m_gravity = m_gravity.GetValue();
    m_solver.m_mass = GetSolverMass();
    m_solver.SetEffect(m_shaderOverride);
    const uint32_t capacity = RigidBodySolverShader::BodyCapacityFor(cloneBuffer->GetElementCount());
    // Bodies carry over only while the capacity derived from the clone buffer stays the same. The
    // initial state is passed only when bodies are created, so changing it has no effect on a
    // running simulation.
    if (m_solver.GetBodies() && m_solver.GetCapacity() == capacity)
        m_solver.UpdateRigidBodiesFromClones(context, cloneBuffer, countBuffer, clonerTransform);
    else
        m_solver.InitRigidBodiesFromClones(context, cloneBuffer, countBuffer, clonerTransform, m_initialState);
    m_solver.Step(context, nullptr, &m_rigidBodyAffectors, &m_rigidBodies);
    // The write-back comes after the step, so the clones receive this frame's positions and not
    // the last one's.
    m_solver.UpdateClonesFromRigidBodies(context, cloneBuffer, countBuffer, clonerTransform,
                                         m_blendAmount.GetValue());
}

} // namespace Tessarine::Fwd
