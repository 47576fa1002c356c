/*
 * Fills a particle system from the vertices of a mesh and lends it the mesh's connections as
 * constraints. PrepareConnections picks the tables, and PrepareConnectionTables copies them with
 * the vertices into borrowed buffers and has the GPU measure the rest lengths. Emit and
 * ApplyAffector bind those buffers through BindMesh, so both do nothing until a mesh has been
 * prepared. The buffers come from a cache: ReleaseMeshBuffers gives them back before new ones are
 * borrowed, and first takes its constraints away from the system that still holds them.
 */
#include "fwd/particles/ParticleGPUMeshDeformerEmitterNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

// An effect that doesn't declare the semantic is left as it is, so a replacement effect may omit
// matrices it has no use for.
void SetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

// A borrowed buffer of the source's shape holding the source, or null.
D3D11::StructuredBuffer* BorrowCopy(D3D11::StructuredBuffer* source, uint32_t elementSize)
{
    // The element size must match exactly because the passes read with a fixed stride. A source of
    // 12-byte elements asked for as 16 gives null, just as an empty or missing one does.
    if (!source || source->GetElementCount() == 0 || source->GetElementSize() != elementSize) return nullptr;
    D3D11::StructuredBuffer* copy = OC::Borrow(source->GetElementCount(), elementSize);
    if (copy) OC::Copy(copy, source);
    return copy;
}

} // namespace

ParticleGPUMeshDeformerEmitterNode::ParticleGPUMeshDeformerEmitterNode() = default;

// Only the class effect is released, and only if this instance took it; the active shader belongs
// to someone else.
ParticleGPUMeshDeformerEmitterNode::~ParticleGPUMeshDeformerEmitterNode()
{
    ReleaseMeshBuffers();
    if (m_classShader) ReleaseObjectEffect(ObjectEffect::kParticleMeshDeformerEmitter);
}

BaseShader* ParticleGPUMeshDeformerEmitterNode::GetClassShader()
{
    // Acquired once per instance, to match the single release in the destructor. If it fails the
    // pointer stays null and the next call tries again.
    if (!m_classShader) m_classShader = AcquireObjectEffect(ObjectEffect::kParticleMeshDeformerEmitter);
    return m_classShader;
}

BaseShader* ParticleGPUMeshDeformerEmitterNode::CurrentShader()
{
    return m_activeShader ? m_activeShader : GetClassShader();
}

void ParticleGPUMeshDeformerEmitterNode::ReleaseMeshBuffers()
{
    // The system must not keep connections that go back to the cache.
    if (m_handedTo && m_handedTo->m_constraints == m_connectionIndices) {
        m_handedTo->m_constraintOffsetCounts = nullptr;
        m_handedTo->m_constraints = nullptr;
        m_handedTo->m_constraintLengths = nullptr;
    }
    // Forgotten even when the system's constraints were no longer ours, in which case they have
    // been left untouched above.
    m_handedTo = nullptr;
    for (D3D11::StructuredBuffer** buffer :
         {&m_meshVertices, &m_connectionIndices, &m_connectionOffsets, &m_connectionLengths, &m_affectorWeights}) {
        // Each pointer is cleared once its buffer is back, so a repeated release can't return the
        // same buffer twice. Any of the five may be null here.
        OC::GiveBack(*buffer);
        *buffer = nullptr;
    }
}

void ParticleGPUMeshDeformerEmitterNode::ReleaseFrameResources()
{
    ParticleGPUEmitterNode::ReleaseFrameResources();
    ReleaseMeshBuffers();
}

void ParticleGPUMeshDeformerEmitterNode::PrepareConnections(RenderContext* context, D3D11::StructuredBuffer* source,
                                                            const ObjectLayer* layer, int32_t level,
                                                            int32_t weightMapIndex)
{
    D3D11::StructuredBuffer* offsets = nullptr;
    D3D11::StructuredBuffer* indices = nullptr;
    // Levels of 0 and below read the layer's own tables; level 2, for example, reads the record
    // GetLevel(2) returns. Without a layer or a record both tables stay null, and only the
    // vertices are copied.
    if (layer && level <= 0) {
        offsets = layer->m_uniqueList.Get();
        indices = layer->m_uniqueIndices.Get();
    } else if (const ObjectLayer::Level* record = layer ? layer->GetLevel(uint32_t(level)) : nullptr) {
        offsets = record->m_slots[ObjectLayer::Level::kUniqueList].Get();
        indices = record->m_slots[ObjectLayer::Level::kUniqueIndices].Get();
    }
    PrepareConnectionTables(context, source, offsets, indices, weightMapIndex);
}

void ParticleGPUMeshDeformerEmitterNode::PrepareConnectionTables(RenderContext* context, D3D11::StructuredBuffer* source,
                                                                 D3D11::StructuredBuffer* offsets,
                                                                 D3D11::StructuredBuffer* indices, int32_t weightMapIndex)
{
    BaseShader* effect = CurrentShader();
    // Leaves before the release, so without an effect the mesh prepared earlier stays in place.
    if (!effect) return;
    ReleaseMeshBuffers();
    m_weightMapIndex = weightMapIndex;
    m_meshVertices = BorrowCopy(source, 16);
    if (!m_meshVertices || !offsets || !indices) return;
    m_connectionOffsets = BorrowCopy(offsets, 8);
    m_connectionIndices = BorrowCopy(indices, 4);
    const uint32_t vertices = m_meshVertices->GetElementCount();
    // One 8-byte element for each connection index, so a connection's length is found at the same
    // position as its index.
    if (m_connectionIndices) m_connectionLengths = OC::Borrow(m_connectionIndices->GetElementCount(), 8);
    // A borrowed buffer may hold old contents; clearing makes connections the pass doesn't write
    // read as zero.
    if (m_connectionLengths) m_connectionLengths->ClearUnorderedAccessView(0);
    m_affectorWeights = OC::Borrow(vertices, 4);
    if (!m_connectionOffsets || !m_connectionIndices || !m_connectionLengths || !m_affectorWeights) {
        // Only the vertex copy stands alone.
        D3D11::StructuredBuffer* kept = m_meshVertices;
        // Taken out of the member while the others are released, since ReleaseMeshBuffers would
        // give the vertex copy back too.
        m_meshVertices = nullptr;
        ReleaseMeshBuffers();
        m_meshVertices = kept;
        return;
    }

    if (context) {
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
    }
    OC::Bind(effect, "MESHVERTEXBUFFER", m_meshVertices);
    OC::BindUInt(effect, "NUMMESHVERTICES", vertices);
    OC::Bind(effect, "CONNECTIONOFFSETCOUNTBUFFER", m_connectionOffsets);
    OC::Bind(effect, "CONNECTIONINDEXBUFFER", m_connectionIndices);
    OC::Bind(effect, "RWCONNECTIONLENGTHBUFFER", m_connectionLengths);
    OC::Bind(effect, "RWAFFECTORWEIGHTBUFFER", m_affectorWeights);
    OC::Bind(effect, "WEIGHTMAPCOUNTOFFSETBUFFER", context ? context->m_objectDeformContext.m_weightMapOffsetBuffer : nullptr);
    OC::Bind(effect, "WEIGHTMAPINDEXVALUEBUFFER", context ? context->m_objectDeformContext.m_weightMapEntryBuffer : nullptr);
    effect->SetInt("WEIGHTMAPINDEX", weightMapIndex);
    SetMatrix(effect, "WORLD", m_worldMatrix);
    // Runs over the vertices, not the connections: the offset table leads from each vertex to its
    // connections, and the weights have one element per vertex.
    OC::Run(effect, "GenerateConnectionLengths", vertices, context);
}

// Needs a prepared mesh and a buffer set; both callers check for them. They also swap the
// emitter's world into the context first, which is the matrix WORLD receives here.
void ParticleGPUMeshDeformerEmitterNode::BindMesh(BaseShader* effect, RenderContext* context,
                                                  ParticleGPUBufferSet* buffers)
{
    // Times are in hundredths, so a start of 100 and an end of 600 give a life of 5.0.
    const float life = float(m_endTime - m_startTime) * 0.01f;
    OC::BindFloat(effect, "LIFE", life);
    OC::BindUInt(effect, "PARTICLEMATERIALINDEX", m_materialIndex);
    OC::Bind(effect, "MESHVERTEXBUFFER", m_meshVertices);
    OC::BindUInt(effect, "NUMMESHVERTICES", m_meshVertices->GetElementCount());
    OC::Bind(effect, "AFFECTORWEIGHTBUFFER", m_affectorWeights);
    // The weights are missing when only the vertex copy could be made, and the flag then tells the
    // effect not to read them.
    OC::BindUInt(effect, "USEWEIGHTMAPS", m_affectorWeights ? 1u : 0u);
    OC::BindFloat(effect, "TIMEDELTA", buffers->m_stepDelta);
    SetMatrix(effect, "WORLD", context ? context->m_world : m_worldMatrix);
    OC::Bind(effect, "RWPOSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(effect, "RWVELOCITYTIMEBUFFER", buffers->m_velocityTime);
    OC::Bind(effect, "RWCOLOURBUFFER", buffers->m_colour);
    OC::Bind(effect, "RWPROPERTYBUFFER", buffers->m_property);
    OC::Bind(effect, "RWEMISSIONPOSITIONBUFFER", buffers->m_emissionPosition);
}

void ParticleGPUMeshDeformerEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = CurrentShader();
    if (!effect || !m_meshVertices || !buffers || !context) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateMeshEmitterParticles");
    if (!technique) return;
    HandConnections(buffers);

    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);
    BindMesh(effect, context, buffers);
    OC::Bind(effect, "RESPAWNLISTBUFFER", buffers->m_respawnList);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RESPAWNCOUNTBUFFER"))
        p->SetRawBuffer(buffers->m_respawnList ? buffers->GetRespawnCountBuffer() : nullptr);
    D3D11::DrawIndirectArgumentBuffer* arguments = buffers->m_respawnList ? buffers->GetRespawnArguments() : nullptr;
    // With a respawn list the GPU's own count sizes the dispatch, so only listed particles are
    // visited. Without usable arguments the pass runs over the whole particle count.
    if (arguments && effect->SetTechnique(technique)) {
        effect->DispatchAllPassesIndirect(*context, arguments);
        // Direct3D 11 doesn't let a buffer be read while it is still bound for writing, so the
        // views are cleared before later passes read the particles.
        UnbindUnorderedViews();
    } else {
        OC::Run(effect, "GenerateMeshEmitterParticles", buffers->m_particleCount, context);
    }
    SwapContextWorld(context, savedWorld);
    // The transform history moves on; twice after a short step.
    MoveTransformsOn(buffers->m_stepDelta < 0.01f);
}

void ParticleGPUMeshDeformerEmitterNode::HandConnections(ParticleGPUBufferSet* buffers)
{
    buffers->m_constraintOffsetCounts = m_connectionOffsets;
    buffers->m_constraints = m_connectionIndices;
    buffers->m_constraintLengths = m_connectionLengths;
    // Remembered so that ReleaseMeshBuffers can find the system and withdraw the pointers before
    // the buffers return to the cache.
    m_handedTo = buffers;
}

void ParticleGPUMeshDeformerEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // The mesh's connections are made again every frame, after the last
    // step's emission handed the previous ones over (and took them back):
    // the affectors of this pass (cloth constraints) see this frame's.
    if (buffers && m_meshVertices) HandConnections(buffers);
    BaseShader* effect = CurrentShader();
    // Checked after the hand-over, so an inactive emitter still supplies constraints and only the
    // velocity pass is skipped.
    if (!effect || !m_meshVertices || !buffers || m_emitterActive.GetValue() < 0.05f) return;
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);
    BindMesh(effect, context, buffers);
    OC::Bind(effect, "EMISSIONPOSITIONBUFFER", buffers->m_emissionPosition);
    OC::Bind(effect, "RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity);
    OC::Run(effect, "GenerateAffectorVelocities", buffers->m_particleCount, context);
    SwapContextWorld(context, savedWorld);
}

} // namespace Tessarine::Fwd
