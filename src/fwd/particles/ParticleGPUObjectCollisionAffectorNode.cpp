/*
 * Runs the collision stage of the object collision affector on the GPU. ApplyCollision chooses a
 * linked octree or the node's own, rebuilds its own when needed over the box from GetBoundsMatrix,
 * binds octree, light cache, collision event and particle buffers to one effect, and dispatches.
 * Events that collect an emit list are served after the dispatch, since the dispatch fills that
 * list. m_built and m_lightCache carry over between passes, and ReleaseFrameResources resets the
 * first.
 */
#include "fwd/particles/ParticleGPUObjectCollisionAffectorNode.h"

#include "core/math/BoundingBox.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/geometry/TriangleOctreeSource.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUCollisionAffectorNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUObjectCollisionAffectorNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPUObjectCollisionAffectorNode", kParticleGPUObjectCollisionAffectorNodeParameters);

} // namespace

namespace {
BaseShader* g_objectCollisionEffect = nullptr;
} // namespace

// One effect pointer is shared by the nodes of this type through m_effect; the octree belongs to
// this node alone.
ParticleGPUObjectCollisionAffectorNode::ParticleGPUObjectCollisionAffectorNode()
    : m_effect(g_objectCollisionEffect, kEffectName), m_octree(std::make_unique<TriangleOctree>())
{
    m_octreeNode.AddAcceptedType(kTriangleOctreeNodeTypeId);
    m_collisionEventNodes.AddAcceptedType(ParticleGPUEventNode::kTypeId);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUObjectCollisionAffectorNodeParameters);
}

ParticleGPUObjectCollisionAffectorNode::~ParticleGPUObjectCollisionAffectorNode()
{
    // The cache is borrowed from the render target cache, so it is handed back rather than
    // deleted. The octree goes with its unique_ptr, which needs the full TriangleOctree type that
    // the header only forward declares.
    ShadowMapResources::GiveBack(m_lightCache);
}

int32_t ParticleGPUObjectCollisionAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectNodes);
    out.PushBack(&m_octreeNode);
    out.PushBack(&m_collisionEventNodes);
    out.PushBack(&m_boundingBox);
    // The 4 has to match the number of inputs pushed above, as the base class adds its own count
    // to it.
    return 4 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUObjectCollisionAffectorNode::ReleaseFrameResources()
{
    m_octree->ReleaseBuffers();
    // Without this reset a node with static objects would go on tracing an octree whose buffers
    // were just released.
    m_built = false;
    ParticleGPUAffectorNode::ReleaseFrameResources();
}

Core::Matrix44 ParticleGPUObjectCollisionAffectorNode::GetBoundsMatrix(RenderContext& context)
{
    // A linked box wins over the objects' bounds; a link that yields no node falls through to the
    // union below.
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(0)) return box->m_worldMatrix;
    Core::BoundingBox all;
    for (uint32_t i = 0; i < m_objectNodes.GetNumLinks(); ++i) {
        ObjectInstanceData instance;
        // Links without a usable instance are left out, so the union can stay empty even when
        // objects are linked.
        if (!m_objectNodes.GetObjectInstance(instance, context, false, i)) continue;
        const Core::BoundingBox own(Core::Vector3(instance.m_bounds[0], instance.m_bounds[1], instance.m_bounds[2]),
                                    Core::Vector3(instance.m_bounds[3], instance.m_bounds[4], instance.m_bounds[5]));
        Core::BoundingBox placed;
        Core::BoundingBox::Transformed(placed, own, instance.m_world);
        Core::BoundingBox::Union(all, all, placed);
    }
    Core::Matrix44 m;
    m.SetIdentity();
    if (!all.IsEmpty()) {
        const float lows[3] = {all.min.x, all.min.y, all.min.z}, highs[3] = {all.max.x, all.max.y, all.max.z};
        for (int a = 0; a < 3; ++a) {
            // Half the extent goes on the diagonal and the centre in the fourth row, so a cube
            // from -1 to 1 lands on the widened box. Bounds of 1 to 3 give lo 0.5 and hi 3.5,
            // hence scale 1.5 and centre 2. The widening also gives flat objects some thickness.
            const float lo = lows[a] - 0.5f, hi = highs[a] + 0.5f;
            m.m[a][a] = 0.5f * (hi - lo);
            m.m[3][a] = 0.5f * (hi + lo);
        }
    } else {
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 0.0f; // an empty union: a degenerate box
    }
    return m;
}

void ParticleGPUObjectCollisionAffectorNode::ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    namespace OC = ObjectCompute;
    if (!context || !buffers || !buffers->HasParticleBuffers() || !buffers->m_previousPositionLife) return;
    bool live = false;
    // One coefficient of 0.001 or more is enough to run the stage; negative ones do not count.
    for (float c : m_lifeEffectCoeffs) live = live || c >= 0.001f;
    if (!live) return;
    TriangleOctree* octree = m_octree.get();
    Scenegraph::BaseNode* linked = m_octreeNode.GetNumLinks() > 0 ? m_octreeNode.GetNode(0) : nullptr;
    // A null link or a node that is no TriangleOctreeSource gives null here, and the node falls
    // back to its own octree.
    auto* shared = dynamic_cast<TriangleOctreeSource*>(linked);
    const bool useLinked = shared != nullptr;
    if (useLinked) octree = shared->GetTriangleOctree();
    BaseShader* effect = GetEffect();
    if (!effect || !effect->GetTechnique("ApplyCollisions")) return;
    if (!useLinked && m_objectNodes.GetNumLinks() == 0) return;

    const SavedTime saved(*context);
    // A linked octree is never rebuilt from here. The own one is built on the first pass after a
    // release, and on each pass while m_dynamic is set.
    const bool rebuild = !useLinked && (!m_built || m_dynamic);
    if (rebuild) {
        // Build takes no box argument: the bounds reach it through the context's world matrix, so
        // that matrix and its products must be up to date before the call.
        context->m_world = GetBoundsMatrix(*context);
        context->UpdateWorldProducts();
        octree->ReleaseBuffers();
        octree->Build(context, context->GetRenderManager(), &m_objectNodes, nullptr, false, false);
        m_built = true;
    }
    if (!octree->IsTraceable() || !octree->GetTriangleBuffer()) return;
    octree->BindToShader(effect);

    // The light cache: one uint4 per captured triangle, cleared when the
    // own octree is built again.
    const uint32_t triangles = std::max(octree->GetTriangleBuffer()->GetElementCount(), 1u);
    // Entries are indexed by triangle, so a cache of another size is swapped: going from 1200 to
    // 800 triangles returns the old buffer and fetches one of 800. An equal count keeps the
    // buffer.
    if (m_lightCache && m_lightCache->GetElementCount() != triangles) ShadowMapResources::GiveBack(m_lightCache);
    bool fresh = false;
    if (!m_lightCache)
        if (D3D11::RenderTargetCache* cache = ShadowMapResources::Cache()) {
            m_lightCache = cache->GetStructuredBuffer(triangles, 16, false, false);
            fresh = true;
        }
    // A fresh buffer may hold old contents, and after a rebuild the entries no longer belong to
    // the same triangles. Otherwise the deposits of earlier passes stay.
    if (m_lightCache && (rebuild || fresh)) m_lightCache->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWTRIANGLELIGHTCACHE", m_lightCache);

    D3D11::StructuredBuffer* emitList = nullptr;
    ParticleGPUEventNode* event = ParticleGPUCollisionAffectorNode::BindCollisionEvent(m_collisionEventNodes, *context,
                                                                                       *buffers, effect, emitList);
    m_falloffWeightsValid = false;
    BindParticleBuffers(buffers, effect);
    {
        GpuMarker section("ObjectCollisionAffector");
        OC::BindFloat(effect, "COLLISIONVELOCITYSCALE", m_collisionVelocityScale.GetValue());
        const float radius = m_particleCollisionRadius.GetValue();
        // Zero, negative and NaN radii all go out as 0.
        OC::BindFloat(effect, "PARTICLECOLLISIONRADIUS", radius > 0.0f ? radius : 0.0f);
        OC::Run(effect, "ApplyCollisions", buffers->m_particleCount, context);
    }
    // The write bindings are dropped before EmitFromList takes the list, because Direct3D 11 does
    // not let a buffer be read as a shader input while it is still bound for writing.
    OC::Bind(effect, "RWCOLLISIONEMITINDEXBUFFER", nullptr);
    OC::Bind(effect, "RWPARTICLEASKBUFFER", nullptr);
    if (emitList) event->EmitFromList(context, buffers, emitList);
}

} // namespace Tessarine::Fwd
