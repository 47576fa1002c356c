// The deformation stage of Primitive3DNode: the deformer children run on
// borrowed copies of the mesh's point buffers, and the normals are made
// again on the GPU from the moved points.
#include "fwd/geometry/Primitive3DNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/particlebase/ParticleDeformation.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/deformers/FoldingNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/deformers/SplineDeformerNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

bool IsEnabled(const Scenegraph::BaseNode* child)
{
    return child && child->m_enabled && child->m_active;
}

// A particle deformation that moves a shape's points: one that moves the
// points themselves on the mesh's own points (a shape has no subdivision
// levels, and no bones or pieces but a shatter's, which runs those itself).
ParticleDeformation* ShapePointDeformation(Scenegraph::BaseNode* child)
{
    auto* particles = dynamic_cast<ParticleDeformation*>(child);
    return particles && particles->GetMoves() == ParticleDeformation::Moves::kPoints && !particles->RunsOnLevelsOnly()
                   ? particles
                   : nullptr;
}

// The children that take part in the deformation: folding nodes (only
// evaluated: their folds follow an object's fold tree, which a shape has
// not), object deformers, spline deformers and particle mesh deformers.
bool IsDeformerChild(Scenegraph::BaseNode* child)
{
    return IsEnabled(child) && (child->IsKindOf(FoldingNode::kTypeId) ||
                                child->IsKindOf(BaseObjectDeformerNode::kTypeId) ||
                                child->IsKindOf(SplineDeformerNode::kTypeId) || ShapePointDeformation(child));
}

} // namespace

// Deformers write to the points they are given, so they get a copy and the node's own mesh stays
// undeformed for the next frame. The result is null for a null source or a failed borrow;
// otherwise the caller has to give it back or pass it to the cleanup job.
D3D11::StructuredBuffer* Primitive3DNode::BorrowCopy(D3D11::StructuredBuffer* source)
{
    if (!source) return nullptr;
    D3D11::StructuredBuffer* copy = OC::Borrow(source->GetElementCount(), source->GetElementSize());
    if (copy) OC::Copy(copy, source);
    return copy;
}

// Turns the angle into a cosine: 60 degrees gives 0.5, and a wider angle gives a lower threshold.
// The cap takes over below about 2.6 degrees, so 0 degrees gives 0.999 and not 1.
float Primitive3DNode::SmoothingThreshold(float degrees)
{
    const float c = float(std::cos(double(degrees) * 0.017453292519943295));
    return c < 0.999f ? c : 0.999f;
}

// Compares by address, to tell the node's own buffers, which stay with the mesh, from borrowed
// ones that have to be given back. Null counts as not owned.
bool Primitive3DNode::Owns(const D3D11::StructuredBuffer* buffer) const
{
    return buffer && std::find(m_buffers.begin(), m_buffers.end(), buffer) != m_buffers.end();
}

// The result tells whether a deformer child is present, not whether one was evaluated: a particle
// deformation counts although it is left to RunDeformerChildren. False lets ApplyDeformers stop
// before it borrows anything.
bool Primitive3DNode::EvaluateDeformerChildren(Scenegraph::BaseNode* owner, RenderContext* context)
{
    bool any = false;
    for (uint32_t i = 0; i < owner->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = owner->GetChild(i);
        if (!IsDeformerChild(child)) continue;
        any = true;
        // A particle mesh deformer is a particle system: its frame is its own.
        if (ShapePointDeformation(child)) continue;
        // Spline deformers run on the owner's time.
        const bool spline = child->IsKindOf(SplineDeformerNode::kTypeId);
        // The time is put back after each child, or the offsets of several spline deformers would
        // add up. A start time of 250 moves the time on by 2.5.
        const float saved = context->m_time;
        if (spline) context->m_time += float(owner->m_startTime) * 0.01f;
        child->EvaluateHierarchy(owner, context);
        context->m_time = saved;
    }
    return any;
}

// The children form a chain: each works on the points and normals that the one before it left in
// the context's state, so their order can change the shape. Nothing runs when the state has no
// position buffer, as after a failed borrow.
void Primitive3DNode::RunDeformerChildren(Scenegraph::BaseNode* owner, RenderContext* context,
                                          RenderManager* manager, const DeformerBuffers& shared,
                                          const std::function<D3D11::StructuredBuffer*()>& regenerateNormals)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    const bool forced = manager && manager->m_renderOutOfRange;
    for (uint32_t i = 0; i < owner->GetNumChildren() && g.m_objectPositionBuffer; ++i) {
        Scenegraph::BaseNode* child = owner->GetChild(i);
        if (!IsEnabled(child)) continue;
        const bool deformer = child->IsKindOf(BaseObjectDeformerNode::kTypeId);
        ParticleDeformation* particles = ShapePointDeformation(child);
        // Folding nodes drop out here, though they counted as deformers during the evaluation.
        if (!deformer && !particles && !child->IsKindOf(SplineDeformerNode::kTypeId)) continue;
        if (!forced && !child->IsInRangeAt(context->m_time)) continue;
        if (particles) {
            particles->Deform(context, {.vertices = g.m_objectPositionBuffer, .normals = g.m_vertexNormalBuffer}, 0);
        } else if (deformer) {
            // Positions and normals are taken from the state again for each child, since the
            // normal buffer may have been replaced after the one before.
            DeformerBuffers buffers = shared;
            buffers.m_positions = g.m_objectPositionBuffer;
            buffers.m_normals = g.m_vertexNormalBuffer;
            static_cast<BaseObjectDeformerNode*>(child)->DeformMesh(context, buffers);
        } else {
            static_cast<SplineDeformerNode*>(child)->DeformPoints(context, g.m_objectPositionBuffer,
                                                                  g.m_vertexNormalBuffer);
        }
        // Remaking the normals here lets the next child start from normals that fit the moved
        // points. Null keeps the present buffer; otherwise the old one goes back before its
        // pointer is overwritten.
        if (D3D11::StructuredBuffer* normals = regenerateNormals()) {
            OC::GiveBack(g.m_vertexNormalBuffer);
            g.m_vertexNormalBuffer = normals;
        }
    }
}

// Each return of false comes before the first borrow, so those paths leave nothing to give back.
// On true the context's state holds the deformed buffers, and HandOver has already passed the
// borrowed ones to the cleanup job.
bool Primitive3DNode::ApplyDeformers(RenderContext* context, RenderManager* manager)
{
    if (!context || !m_meshGeometry || m_meshGeometry->m_vertexCount == 0 || !m_buffers[kPoints] ||
        !m_buffers[kCornerNormals])
        return false;
    if (!m_deformShader) m_deformShader = AcquireObjectEffect(ObjectEffect::kDeform);
    if (!m_deformShader) return false;
    ObjectGeometryState& g = context->m_objectDeformContext;
    // The state belongs to the context, so whatever an earlier object left in it has to go before
    // this node fills it.
    g.Reset();
    context->m_world = m_worldMatrix;

    // The deformers evaluate their own animation first, on this node's time.
    if (!EvaluateDeformerChildren(this, context)) return false;

    g.m_deformed = 1;
    g.m_objectPositionBuffer = BorrowCopy(m_buffers[kPoints]);
    g.m_vertexNormalBuffer = BorrowCopy(m_buffers[kPointNormals]);
    g.m_vertexUVBuffer = BorrowCopy(m_buffers[kPointUVs]);
    g.m_colourBuffer = BorrowCopy(m_buffers[kPointColours]);
    g.m_pointCountBuffer = m_buffers[kPointCount];
    g.m_triangleCountBuffer = m_buffers[kTriangleCount];

    DeformerBuffers shared;
    shared.m_uvs = g.m_vertexUVBuffer;
    shared.m_colours = g.m_colourBuffer;
    shared.m_neighbourOffsets = m_buffers[kPointEdgeList];
    shared.m_neighbourIndices = m_buffers[kPointNeighbours];
    RunDeformerChildren(this, context, manager, shared, [&] { return GenerateNormals(context); });

    // Corner normals are made once, from the final points, as the chain itself works with point
    // normals. They have to be in place before the tangents, which read them.
    if (D3D11::StructuredBuffer* normals = GenerateIndexedNormals(context)) {
        if (!Owns(g.m_normalBuffer)) OC::GiveBack(g.m_normalBuffer);
        g.m_normalBuffer = normals;
    }
    // This fallback is the node's own buffer, so HandOver will not release it. It has to be set
    // before GenerateIndexedTangents binds it.
    if (!g.m_uvBuffers[0]) g.m_uvBuffers[0] = m_buffers[kCornerUVs];
    D3D11::StructuredBuffer* tangents = GenerateIndexedTangents(context);
    if (g.m_tangentBuffer && g.m_tangentBuffer != m_buffers[kCornerTangents]) OC::GiveBack(g.m_tangentBuffer);
    g.m_tangentBuffer = tangents;

    // Last frame's points, unless the mesh was rebuilt to another count since.
    D3D11::StructuredBuffer* previous = m_previousDeformedPoints;
    // The previous pointer is read before this call, because HandOver gives the cleanup job the
    // address of that member along with this frame's points.
    HandOver(context, manager);
    // Equal counts let point i be paired with point i of the last frame. After a rebuild from 26
    // to 50 points the pairing fails and null is stored.
    const bool matches = previous && previous->GetElementCount() == m_buffers[kPoints]->GetElementCount();
    g.m_previousPositionBuffer = matches ? previous : nullptr;
    return true;
}

// The borrowed buffers are still needed for drawing, so they go to a job that runs after rendering
// instead of straight back. The state keeps its pointers to them.
void Primitive3DNode::HandOver(RenderContext* context, RenderManager* manager)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!g.m_objectPositionBuffer && !g.m_vertexUVBuffer && !g.m_normalBuffer && !g.m_vertexNormalBuffer &&
        !g.m_colourBuffer && !g.m_tangentBuffer)
        return;
    if (!m_cleanupJob) m_cleanupJob = new ObjectDeformerCleanupJob();
    if (m_cleanupJob->GetUsageCount() == 0 && manager) manager->AddPostRenderOperation(m_cleanupJob);
    auto release = [&](D3D11::StructuredBuffer* buffer) {
        if (buffer && !Owns(buffer)) m_cleanupJob->AddBuffer(buffer);
    };
    if (g.m_objectPositionBuffer && !Owns(g.m_objectPositionBuffer)) {
        // Points are kept for the next frame when motion blur or the second colour target asks for
        // them, and also when earlier points are already held.
        if (m_previousDeformedPoints || (manager && (manager->m_motionBlur || manager->m_secondColourTarget)))
            m_cleanupJob->AddPrevious(&m_previousDeformedPoints, g.m_objectPositionBuffer);
        else
            m_cleanupJob->AddBuffer(g.m_objectPositionBuffer);
    }
    // Both pointers may name the same buffer, which was dealt with just above; the test keeps it
    // from being queued twice.
    if (g.m_undeformedPositionBuffer != g.m_objectPositionBuffer) release(g.m_undeformedPositionBuffer);
    release(g.m_uvBuffers[0]);
    release(g.m_vertexUVBuffer);
    release(g.m_colourBuffer);
    release(g.m_normalBuffer);
    release(g.m_vertexNormalBuffer);
    release(g.m_tangentBuffer);
}

// Works in two passes over the state's points: one thread per polygon gathers sums at the points,
// then one per point writes the normal. The caller owns the borrowed result; null means that the
// old normals stay.
D3D11::StructuredBuffer* Primitive3DNode::GenerateNormals(RenderContext* context)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!m_buffers[kPolygonIndices] || !m_buffers[kPolygonList] || !m_buffers[kPoints] || !m_deformShader)
        return nullptr;
    D3D11::StructuredBuffer* positions = g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_buffers[kPoints];
    const uint32_t points = m_buffers[kPoints]->GetElementCount();
    const uint32_t polygons = m_buffers[kPolygonList]->GetElementCount();
    if (!OC::HasTechnique(m_deformShader, "GenerateNormalsUint") || !OC::HasTechnique(m_deformShader, "NormaliseNormals"))
        return nullptr;
    D3D11::StructuredBuffer* sums = OC::Borrow(points, 16);
    if (!sums) return nullptr;
    // A borrowed buffer can still hold what its last user wrote, which would end up in the sums.
    sums->ClearUnorderedAccessView(0);
    OC::Bind(m_deformShader, "VERTEXBUFFER", positions);
    OC::Bind(m_deformShader, "POLYGONLISTBUFFER", m_buffers[kPolygonList]);
    OC::Bind(m_deformShader, "POLYGONINDEXBUFFER", m_buffers[kPolygonIndices]);
    OC::Bind(m_deformShader, "RWNORMALUINTBUFFER", sums);
    OC::Run(m_deformShader, "GenerateNormalsUint", polygons, context);
    // Direct3D 11 does not allow a buffer to be bound for writing and reading at once, so this
    // binding goes before the sums become an input.
    OC::Bind(m_deformShader, "RWNORMALUINTBUFFER", nullptr);

    D3D11::StructuredBuffer* normals = OC::Borrow(points, 16);
    if (normals) {
        OC::Bind(m_deformShader, "NORMALUINTBUFFER", sums);
        OC::Bind(m_deformShader, "RWNORMALBUFFER", normals);
        // One thread per point: every point's sum is turned into its normal.
        OC::Run(m_deformShader, "NormaliseNormals", points, context);
        OC::Bind(m_deformShader, "RWNORMALBUFFER", nullptr);
        OC::Bind(m_deformShader, "NORMALUINTBUFFER", nullptr);
    }
    OC::GiveBack(sums);
    return normals;
}

// Makes a normal per corner rather than per point, so that corners sharing a point can differ
// across a sharp edge. The caller owns the result, and null leaves the state's normals as they
// were.
D3D11::StructuredBuffer* Primitive3DNode::GenerateIndexedNormals(RenderContext* context)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!m_buffers[kPolygonIndices] || !m_buffers[kPolygonList] || !m_buffers[kPoints] ||
        !m_buffers[kPointPolygonList] || !m_buffers[kPointPolygonIndices] || !m_deformShader || !m_meshGeometry)
        return nullptr;
    if (!OC::HasTechnique(m_deformShader, "GenerateIndexedNormals2")) return nullptr;
    const uint32_t corners = m_meshGeometry->m_vertexCount;
    D3D11::StructuredBuffer* normals = OC::Borrow(corners, 16);
    if (!normals) return nullptr;
    D3D11::StructuredBuffer* positions = g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_buffers[kPoints];
    OC::Bind(m_deformShader, "VERTEXBUFFER", positions);
    OC::Bind(m_deformShader, "VERTEXPOLYGONLISTBUFFER", m_buffers[kPointPolygonList]);
    OC::Bind(m_deformShader, "VERTEXPOLYGONINDEXBUFFER", m_buffers[kPointPolygonIndices]);
    OC::Bind(m_deformShader, "REMAPINDEXBUFFER", m_buffers[kCornerRemap]);
    OC::Bind(m_deformShader, "POLYGONLISTBUFFER", m_buffers[kPolygonList]);
    OC::Bind(m_deformShader, "POLYGONINDEXBUFFER", m_buffers[kCornerRemap]);
    OC::BindUInt(m_deformShader, "POINTCOUNT", corners);
    OC::Bind(m_deformShader, "RWVERTEXBUFFER", normals);
    OC::BindFloat(m_deformShader, "SMOOTHINGTHRESHOLD", SmoothingThreshold(m_normalSmoothingAngle.GetValue()));
    OC::Run(m_deformShader, "GenerateIndexedNormals2", corners, context);
    OC::Bind(m_deformShader, "RWVERTEXBUFFER", nullptr);
    return normals;
}

// Takes normals and UVs from the state, so both have to be set first. The corner count comes from
// the state's index buffer; without one the result is null.
D3D11::StructuredBuffer* Primitive3DNode::GenerateIndexedTangents(RenderContext* context)
{
    ObjectGeometryState& g = context->m_objectDeformContext;
    if (!m_deformShader || !g.m_indexBuffer || !OC::HasTechnique(m_deformShader, "GenerateIndexedTangents"))
        return nullptr;
    const uint32_t corners = g.m_indexBuffer->GetElementCount();
    D3D11::StructuredBuffer* tangents = OC::Borrow(corners, 16);
    if (!tangents) return nullptr;
    OC::Bind(m_deformShader, "VERTEXBUFFER", g.m_objectPositionBuffer ? g.m_objectPositionBuffer : m_buffers[kPoints]);
    OC::Bind(m_deformShader, "NORMALBUFFER", g.m_normalBuffer);
    OC::Bind(m_deformShader, "UVBUFFER", g.m_uvBuffers[0]);
    OC::Bind(m_deformShader, "RWVERTEXBUFFER", tangents);
    OC::BindUInt(m_deformShader, "POINTCOUNT", corners);
    m_deformShader->SetInt("USEREMAPPEDVERTICES", 0);
    OC::Bind(m_deformShader, "REMAPINDEXBUFFER", g.m_indexBuffer);
    OC::Run(m_deformShader, "GenerateIndexedTangents", corners, context);
    OC::Bind(m_deformShader, "RWVERTEXBUFFER", nullptr);
    return tangents;
}

} // namespace Tessarine::Fwd
