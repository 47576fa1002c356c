/*
 * Turns a collider's shape, size and world transform into one compute pass over a solver's bodies.
 * ApplyCollision picks the technique from the shape, binds the parameters with a conservative cull
 * radius, and leaves the dispatch to the solver. DrawInViewport outlines the same shape in the
 * editor, using the same parameters and transform.
 */
#include "fwd/fields/RigidBodyNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace OC = ObjectCompute;

namespace {

BaseShader* g_colliderEffect = nullptr;

// Length of the row's first three elements, which is the scale the matrix gives that local axis.
// The fourth column is left out.
float RowLength(const Core::Matrix44& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

[[maybe_unused]] const bool g_rigidBodyParametersListed =
        Scenegraph::ListParameterTable("RigidBodyNode", kRigidBodyParameters);

} // namespace

RigidBodyNode::RigidBodyNode() { Scenegraph::NameParameters(*this, kRigidBodyParameters); }

RigidBodyNode::~RigidBodyNode()
{
    // Pairs with Effect, which hands the same two pointers to TakeEffect.
    ReleaseShared(m_builtInEffect, g_colliderEffect);
}

BaseShader* RigidBodyNode::Effect()
{
    return FieldGridPasses::TakeEffect(m_currentEffect, m_builtInEffect, g_colliderEffect, kEffectName);
}

float RigidBodyNode::CullRadius() const
{
    const float a = RowLength(m_worldMatrix, 0), b = RowLength(m_worldMatrix, 1), c = RowLength(m_worldMatrix, 2);
    // The root of the summed squares is never less than the matrix's largest stretch, so the bound
    // holds under rotation and uneven scale, at the cost of being loose. With no scaling it is
    // about 1.732, so a sphere of radius 1 gets 1.732.
    const float scale = std::sqrt(a * a + b * b + c * c);
    if (m_shape == kSphere) return m_radius.GetValue() * scale;
    if (m_shape == kBox) {
        const float x = m_sizeX.GetValue(), y = m_sizeY.GetValue(), z = m_sizeZ.GetValue();
        // The sizes are half extents, so this is the distance from centre to corner: sizes 1, 2
        // and 2 give 3, or about 5.196 after the unscaled factor.
        return std::sqrt(x * x + y * y + z * z) * scale;
    }
    return 0.001f;
}

const char* RigidBodyNode::ShapeTechnique() const
{
    switch (m_shape) {
    case kSphere: return "ApplySphere";
    case kPlane: return "ApplyPlane";
    case kBox: return "ApplyBox";
    // A null name makes ApplyCollision return before it binds or runs anything, so a new shape
    // needs a case here as well as in CullRadius and DrawInViewport.
    default: return nullptr;
    }
}

void RigidBodyNode::ApplyCollision(RenderContext* context, RigidBodySolverShader* solver,
                                   D3D11::StructuredBuffer* bodies)
{
    BaseShader* effect = Effect();
    const char* technique = ShapeTechnique();
    if (!context || !solver || !bodies || !effect || !technique) return;
    // Has to outlive RunBodyPass, so it is a named local and not a temporary.
    RigidBodyPassScope scope(context, m_worldMatrix, m_previousWorldMatrix, true);
    OC::BindFloat(effect, "MASS", m_mass.GetValue());
    OC::BindFloat(effect, "RADIUS", m_radius.GetValue());
    const float size[3] = {m_sizeX.GetValue(), m_sizeY.GetValue(), m_sizeZ.GetValue()};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SIZE")) p->SetFloat3(size);
    effect->SetInt("MODE", m_mode);
    // Read from the context at the time of the call, so the caller must have put the step's
    // duration there first.
    OC::BindFloat(effect, "TIMEDELTA", context->m_deltaTime);
    OC::BindFloat(effect, "CULLRADIUS", CullRadius());
    solver->RunBodyPass(context, effect, technique, bodies);
}

void RigidBodyNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_gizmoRenderer) m_gizmoRenderer.Reset(new EditorObjectRenderer());
    Core::Matrix44 scale;
    const float colour[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    if (m_shape == kSphere) {
        const float r = m_radius.GetValue();
        scale.SetScale(r, r, r);
        // The scale stands on the left so that it acts in the collider's own frame, before the
        // world transform rotates and places it. Swapping the factors would scale along the world
        // axes and move the centre too.
        m_gizmoRenderer->DrawSphereOutline(context, scale * m_worldMatrix, colour);
    } else if (m_shape == kBox) {
        scale.SetScale(m_sizeX.GetValue(), m_sizeY.GetValue(), m_sizeZ.GetValue());
        m_gizmoRenderer->DrawBoxOutline(context, scale * m_worldMatrix, colour);
    } else if (m_shape == kPlane) {
        // A filled quad, so it uses a lower alpha than the outlines, 0.3 against 1.
        const float faint[4] = {0.5f, 0.5f, 1.0f, 0.3f};
        scale.SetScale(m_sizeX.GetValue(), m_sizeY.GetValue(), m_sizeZ.GetValue());
        m_gizmoRenderer->DrawQuad(context, scale * m_worldMatrix, faint);
    }
}

} // namespace Tessarine::Fwd
