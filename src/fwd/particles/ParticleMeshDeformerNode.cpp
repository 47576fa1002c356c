/*
 * Moves a mesh's vertices in place with one compute pass that reads the particle standing for each
 * vertex. A call first lets the embedded emitter take in the mesh, then makes sure the particle
 * system has the right size, and only then binds the particle buffers, the weights and the
 * parameters and dispatches.
 */
#include "fwd/particles/ParticleMeshDeformerNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUMeshDeformerEmitterNode.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleMeshDeformerNodeListed =
        Scenegraph::ListParameterTable("ParticleMeshDeformerNode", kParticleMeshDeformerNodeParameters);

} // namespace

namespace {
namespace OC = ObjectCompute;
} // namespace

ParticleMeshDeformerNode::ParticleMeshDeformerNode()
{
    Scenegraph::NameParameters(*this, kParticleMeshDeformerNodeParameters);
}

int32_t ParticleMeshDeformerNode::ApplyToVertexBuffer(RenderContext* context, const ObjectLayer* layer,
                                                      D3D11::StructuredBuffer* vertices,
                                                      D3D11::StructuredBuffer* normals, int32_t level)
{
    BaseShader* effect = CurrentShader();
    if (!effect || !vertices || !context) return 0;

    AttachEmitter();
    // Runs ahead of the capacity check, so the emitter has seen the mesh even in a call that ends
    // by only sizing the particle system.
    m_emitter->PrepareConnections(context, vertices, layer, level, m_weightMapIndex);
    const uint32_t count = vertices->GetElementCount();
    // The particle count has to match the vertex count before the pass may pair them; until then
    // the vertices stay as they came.
    if (!EnsureCapacity(count)) return 0;
    if (!OC::HasTechnique(effect, "ApplyDisplacement")) return 0;

    BindMapping(effect, context);
    ParticleGPUBufferSet* buffers = GetBufferSet();
    OC::Bind(effect, "POSITIONLIFEBUFFER", buffers ? buffers->m_positionLife : nullptr);
    OC::Bind(effect, "MOTIONBUFFER", buffers ? buffers->m_motion : nullptr);
    OC::Bind(effect, "NORMALBUFFER", normals);
    OC::Bind(effect, "RWVERTEXBUFFER", vertices);
    OC::BindUInt(effect, "POINTCOUNT", count);
    // Sets DEFORMERAMOUNT and DEFORMERVELOCITY, the two semantics named in the parameter table.
    FeedParameters(effect, *this, kParticleMeshDeformerNodeParameters);
    OC::Bind(effect, "WEIGHTMAPCOUNTOFFSETBUFFER", context->m_objectDeformContext.m_weightMapOffsetBuffer);
    OC::Bind(effect, "WEIGHTMAPINDEXVALUEBUFFER", context->m_objectDeformContext.m_weightMapEntryBuffer);
    effect->SetInt("WEIGHTMAPINDEX", m_weightMapIndex);
    BindWorld(effect, context);
    OC::Run(effect, "ApplyDisplacement", count);
    // Drops the write binding so that the effect does not hold on to the caller's vertex buffer
    // after the pass.
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
    // The early exits return 0 as well, so the result does not tell whether the vertices were
    // moved.
    return 0;
}

} // namespace Tessarine::Fwd
