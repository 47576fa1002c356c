/*
 * Lets a field affector also work on a fluid solver's velocity and on an image node's finished
 * image, by routing both to the Apply2D and Apply3D that derived classes supply. IsPostAffector
 * decides which: a node that answers true acts on the image and skips the solver, any other does
 * the reverse. The quad and the gizmo renderer are made on first use.
 */
#include "fwd/fields/FieldAffectorNode.h"

#include "d3d11/RenderDevice.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

BaseGeometry* g_affectorQuad = nullptr;

} // namespace

FieldAffectorNode::FieldAffectorNode() = default;

FieldAffectorNode::~FieldAffectorNode()
{
    ReleaseShared(m_quad, g_affectorQuad);
}

BaseGeometry* FieldAffectorNode::GetQuad()
{
    // Without a render device nothing is made and the result is null; a later call tries again.
    if (!m_quad && D3D11::RenderDevice::GetInstance())
        m_quad = TakeShared(g_affectorQuad, [] { return CreateQuadGeometry(false, false, false); });
    return m_quad;
}

void FieldAffectorNode::AffectFinishedImage(RenderContext* context, D3D11::RenderTarget*& image,
                                            D3D11::RenderTarget*& scratch)
{
    // The image takes the colour slot and the scratch target the velocity slot.
    if (IsPostAffector()) Apply2D(context, &image, &scratch, 0);
}

bool FieldAffectorNode::IsKindOf(uint32_t typeId) const
{
    return typeId == FluidSolverChild::kPrime || Node::IsKindOf(typeId);
}

void FieldAffectorNode::ActOnFluidSolver(Fluid3DSolver& solver, RenderContext* context,
                                         const Core::Matrix44& worldToGrid, float localTime)
{
    if (!context || !solver.m_ownVelocity || IsPostAffector()) return;
    // The affector passes take field cells in grid space (-1 to 1) and
    // place the region by the node's world matrix: for the solver that is
    // the node's placement in the grid.
    const Core::Matrix44 savedWorld = m_worldMatrix;
    const float savedTime = context->m_time;
    // Local to world, then world to grid; Apply3D reads the member, so it has to be swapped before
    // the call and put back after it.
    m_worldMatrix = savedWorld * worldToGrid;
    context->m_time = localTime;
    // No density is offered here: the first slot has a valid address but holds null, and an
    // Apply3D must cope with that.
    D3D11::VolumeTexture* density = nullptr;
    Apply3D(context, &density, &solver.m_ownVelocity, 0);
    context->m_time = savedTime;
    m_worldMatrix = savedWorld;
}

void FieldAffectorNode::DrawAffectorGizmo(Scenegraph::RenderContext* context, float inner, float outer)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {0.8f, 0.8f, 1.0f, 0.7f};
    Scenegraph::DrawFalloffGizmo(m_editorRenderer.Get(), context, colour, m_worldMatrix, inner, outer);
}

} // namespace Tessarine::Fwd
