/*
 * Builds line and triangle geometry from GPU particles through a chain of compute passes, then
 * queues it for drawing with the uber shader. Render queues the post-lighting job and then calls
 * QueueGeometry, which uses whatever the last ExecutePostLighting left in the member buffers.
 * ExecutePostLighting passes data along by rebinding buffers on one effect, so the order of its
 * passes and bindings matters. The link buffers carry over between steps, while the vertex and
 * index buffers are borrowed anew and shared by plain pointer with two BaseGeometry objects.
 */
#include "fwd/particles/ParticleGPUMeshWrapRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/Shader.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUMeshWrapRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUMeshWrapRenderNode", kParticleGPUMeshWrapRenderNodeParameters);

} // namespace

namespace {

// Shared by the nodes of this class: GetOwnShader takes a node's one reference and the destructor
// drops it.
BaseShader* g_meshWrapShader = nullptr;
constexpr const char* kMeshWrapEffectFile = ParticleGPUMeshWrapRenderNode::kEffectName;
constexpr uint32_t kMaterialNodeType = 1667;
// Multiplied by 64 where dispatch arguments are generated; 4194304 * 64 = 268435456 still fits in
// a uint32_t.
constexpr uint32_t kMaxDispatchGroups = 4194304;

namespace GG = GeneratedGeometry;
using ObjectCompute::Bind;
using ObjectCompute::BindFloat;
using ObjectCompute::BindUInt;

// Fixes the stage to kPostLighting and adds nothing else; the work is in the node's
// ExecutePostLighting.
class ParticleGPUMeshWrapPostLightingRender : public ParticleGPURenderJob {
public:
    explicit ParticleGPUMeshWrapPostLightingRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostLighting) {}
};

// The kind must match the generator call that later fills the buffer: kDrawInstanced goes with
// GenerateDraw, kDrawIndexedInstanced with GenerateDrawIndexed and kDispatch with
// GenerateDispatch.
Core::Ref<D3D11::DrawIndirectArgumentBuffer> MakeMeshWrapArguments(int32_t kind)
{
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
    arguments->Create(kind);
    return arguments;
}

} // namespace

ParticleGPUMeshWrapRenderNode::ParticleGPUMeshWrapRenderNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUMeshWrapRenderNodeParameters);
    m_material.AddAcceptedType(kMaterialNodeType);
    Scenegraph::EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    // Copies each envelope's default into its current value, so reads such as m_visible.GetValue()
    // start from the default.
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    SetJobs(nullptr, new ParticleGPUMeshWrapPostLightingRender(this), nullptr);
    m_drawCallGenerator = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    m_triangleDrawArguments = MakeMeshWrapArguments(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    m_lineDrawArguments = MakeMeshWrapArguments(D3D11::DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
    m_lineDispatchArguments = MakeMeshWrapArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_triangleDispatchArguments = MakeMeshWrapArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_lineGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    // Line indices are read in pairs. The triangle geometry below keeps the topology BaseGeometry
    // starts with.
    m_lineGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    m_triangleGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    // Held for the node's whole life, because QueueGeometry refuses to queue anything without it.
    m_defaultUberShader = Shader::AcquireDefaultUberShader();
    // QueueGeometry uses this as its world matrix; ExecutePostLighting overwrites it with the
    // particle system's transform.
    m_generatedWorld.SetIdentity();
}

// Buffers go back to the cache before the shader references are dropped. The test on
// m_defaultUberShader keeps releases matched to successful acquires.
ParticleGPUMeshWrapRenderNode::~ParticleGPUMeshWrapRenderNode()
{
    ReturnGenerated();
    ReturnConnections();
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
    m_defaultUberShader = nullptr;
    ReleaseShared(m_ownShader, g_meshWrapShader);
}

// Takes the class-wide effect on first use and keeps the pointer, so repeated calls do not take
// further references. The lambda supplies the effect from its embedded form.
BaseShader* ParticleGPUMeshWrapRenderNode::GetOwnShader()
{
    if (!m_ownShader)
        m_ownShader = TakeShared(g_meshWrapShader, [] { return BaseShader::CreateFromEmbedded(kMeshWrapEffectFile).Detach(); });
    return m_ownShader;
}

// The material input comes first in the list, and the returned count covers it plus what the base
// class appends.
int32_t ParticleGPUMeshWrapRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_material);
    return 1 + ParticleGPURenderNode::GetNodeInputs(out);
}

// Names Scenegraph::Node explicitly, so an override in the particle base class would be bypassed.
void ParticleGPUMeshWrapRenderNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                                   Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::Node::RenderChildren(parent, context, manager);
}

// Works in 64 bits so a large capacity cannot wrap before the clamp. A capacity of 1000 gives 1000
// * 16 * 3 = 48000 indices; the cap of 6291456 is reached at 131072 particles. Both forms divide
// evenly by 2 and by 3, so the list holds whole lines or whole triangles.
uint32_t ParticleGPUMeshWrapRenderNode::PrimitiveListSize(uint32_t capacity)
{
    // Enough for every edge a particle may own as a line or a triangle
    // corner, and never more than the fixed lists.
    const uint64_t wanted = uint64_t(capacity) * kEdgesPerParticle * 3;
    return uint32_t(std::min<uint64_t>(wanted, kMaxPrimitiveIndices));
}

// Gives back the outputs of one generation step. The two geometries hold plain copies of the same
// pointers, so they are cleared here too; otherwise they would go on naming buffers the cache can
// lend to someone else.
void ParticleGPUMeshWrapRenderNode::ReturnGenerated()
{
    for (D3D11::StructuredBuffer** b :
         {&m_positions, &m_normals, &m_colours, &m_uvs, &m_lineCount, &m_triangleCount, &m_lineIndices,
          &m_triangleIndices, &m_lineCornerColours, &m_triangleCornerColours})
        ParticleRender::GiveBack(*b);
    ParticleRender::GiveBack(m_lineRenderIndices);
    ParticleRender::GiveBack(m_triangleRenderIndices);
    for (BaseGeometry* g : {m_lineGeometry.Get(), m_triangleGeometry.Get()}) {
        if (!g) continue;
        g->m_positions = g->m_normals = g->m_uvs = g->m_colours = g->m_indices = nullptr;
        g->m_indexCount = 0;
    }
}

// Kept apart from ReturnGenerated because links must outlive a step: ExecutePostLighting calls
// that one at its start but this one only when the links are replaced or no longer fit.
void ParticleGPUMeshWrapRenderNode::ReturnConnections()
{
    ParticleRender::GiveBack(m_connections);
    ParticleRender::GiveBack(m_connectionAges);
}

// Dropping the links as well means the next step starts with no link history.
void ParticleGPUMeshWrapRenderNode::ReleaseFrameResources()
{
    ReturnGenerated();
    ReturnConnections();
    ParticleGPURenderNode::ReleaseFrameResources();
}

// Sets the inputs shared by the passes of a step. ExecutePostLighting calls it once, before the
// first pass, after it has put the node's world matrix into the context.
void ParticleGPUMeshWrapRenderNode::BindRenderParameters(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect || !buffers || !context) return;
    BindParticleBuffers(effect, buffers);
    BindEmitterMask(effect);
    FeedParameters(effect, *this, kParticleGPUMeshWrapRenderNodeParameters);
    BindFloat(effect, "TIMEDELTA", context->m_deltaTime);
    BindUInt(effect, "USEPARTICLECOLOURS", m_useParticleColours ? 1u : 0u);
    BindUInt(effect, "MAXNUMPARTICLES", buffers->m_particleCount);
    // The node's origin in the particles' space.
    const Core::Matrix44 toParticles = m_worldMatrix * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    // Translation sits in row 3 of the matrix. With unrotated, unscaled transforms, a node at x =
    // 5 and a system at x = 2 give an origin of x = 3.
    const float origin[3] = {toParticles.m[3][0], toParticles.m[3][1], toParticles.m[3][2]};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NODEORIGIN")) p->SetFloat3(origin);
}

// Runs one generation step. The old output is returned before the checks, so a step that stops
// early does not leave the previous mesh to be drawn. Temporary buffers are handed back as soon as
// no later pass reads them, or at the end.
void ParticleGPUMeshWrapRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    // 1.
    ReturnGenerated();
    if (!m_activeShader) m_activeShader = GetOwnShader();
    BaseShader* effect = GetActiveShader();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    if (!context || !buffers || !effect || !buffers->HasParticleBuffers() || !cache) return;
    const uint32_t capacity = buffers->m_particleCount;
    if (capacity == 0) return;
    m_generatedWorld = buffers->m_systemTransform;
    // Links are stored per particle slot, so a set made for another capacity cannot be indexed by
    // the current slots and is dropped.
    if (m_connections && m_connections->GetElementCount() != capacity) ReturnConnections();

    // 2. the particles' world is the node's reference: positions through
    // WorldInverse are relative to the node.
    const ParticleRender::SavedMatrices saved(*context);
    // The products must be refreshed after m_world changes and before BindRenderParameters and the
    // passes use the context.
    context->m_world = m_worldMatrix;
    context->UpdateWorldProducts();
    BindRenderParameters(context);
    GpuMarker section("GenerateMeshWrap");
    // Used for the passes that walk particle slots: a capacity of 65536 gives 1024 groups.
    const uint32_t slotGroups = capacity / 64;

    // 3. the polar grid
    D3D11::StructuredBuffer* polar = ParticleRender::BorrowCleared(kPolarTexels, 4, 0);
    BindFloat(effect, "POLARRESOLUTION", float(kPolarResolution));
    BindUInt(effect, "POLARRESOLUTIONINT", kPolarResolution);
    Bind(effect, "RWPOLARINDEXTEXTURE", polar);
    ParticleRender::Run(context, effect, "OutputPolarIndices", slotGroups, 1);
    Bind(effect, "POLARINDEXTEXTURE", polar);

    // 4. blocks
    D3D11::StructuredBuffer* offsets = ObjectCompute::Borrow(kBlocks, 8);
    D3D11::StructuredBuffer* reduced = ObjectCompute::Borrow(kPolarTexels, 4);
    D3D11::StructuredBuffer* counter = ParticleRender::BorrowCleared(4, 4, 0);
    Bind(effect, "RWINDEXOFFSETCOUNTBUFFER", offsets);
    Bind(effect, "RWREDUCEDINDEXBUFFER", reduced);
    Bind(effect, "RWCOUNTERBUFFER", counter);
    ParticleRender::Run(context, effect, "ReducePolarIndices", 32, 32);
    // Only the reduction needs this counter; step 7 borrows a fresh one that starts from 0 again.
    ParticleRender::GiveBack(counter);
    Bind(effect, "REDUCEDINDEXBUFFER", reduced);
    Bind(effect, "INDEXOFFSETCOUNTBUFFER", offsets);

    // 5. new links
    D3D11::StructuredBuffer* used = ParticleRender::BorrowCleared(capacity, 4, 0);
    // Each entry is 16 bytes, room for four 32-bit links, and 0xFFFFFFFF marks a link that is not
    // set.
    D3D11::StructuredBuffer* fresh = ParticleRender::BorrowCleared(capacity, 16, 0xFFFFFFFFu);
    Bind(effect, "RWUSEDPARTICLECOUNTSBUFFER", used);
    Bind(effect, "RWCONNECTEDPARTICLESBUFFER", fresh);
    Bind(effect, "CONNECTEDPARTICLESBUFFER", m_connections);
    Bind(effect, "CONNECTIONAGESBUFFER", m_connectionAges);
    // On the first step, or after the links were dropped, the two bindings above are null and this
    // flag tells the pass not to rely on them.
    BindUInt(effect, "HASCONNECTIONS", m_connections && m_connectionAges ? 1u : 0u);
    ParticleRender::Run(context, effect, "GenerateConnections", 32, 32);

    // 6. links kept or replaced
    D3D11::StructuredBuffer* next = ParticleRender::BorrowCleared(capacity, 16, 0xFFFFFFFFu);
    D3D11::StructuredBuffer* nextAges = ParticleRender::BorrowCleared(capacity, 4, 0);
    D3D11::StructuredBuffer* counts = ParticleRender::BorrowCleared(capacity, 4, 0);
    Bind(effect, "NEWCONNECTEDPARTICLESBUFFER", fresh);
    Bind(effect, "RWCONNECTEDPARTICLESBUFFER", next);
    Bind(effect, "RWCONNECTIONAGESBUFFER", nextAges);
    Bind(effect, "RWCONNECTIONCOUNTSBUFFER", counts);
    ParticleRender::Run(context, effect, "UpdateConnections", slotGroups, 1);
    // The old pair must go back before the members are overwritten, or its pointers would be lost.
    // It happens after the pass that reads them.
    ReturnConnections();
    ParticleRender::GiveBack(fresh);
    m_connections = next;
    m_connectionAges = nextAges;
    Bind(effect, "CONNECTEDPARTICLESBUFFER", m_connections);
    Bind(effect, "CONNECTIONAGESBUFFER", m_connectionAges);
    Bind(effect, "CONNECTIONCOUNTSBUFFER", counts);

    // 7. edges under their lower slot
    D3D11::StructuredBuffer* edgeOffsets = ObjectCompute::Borrow(capacity, 4);
    D3D11::StructuredBuffer* edgeCounter = ParticleRender::BorrowCleared(4, 4, 0);
    Bind(effect, "RWCONNECTIONOFFSETSBUFFER", edgeOffsets);
    Bind(effect, "RWCOUNTERBUFFER", edgeCounter);
    ParticleRender::Run(context, effect, "AllocateEdgeBuffers", slotGroups, 1);
    Bind(effect, "CONNECTIONOFFSETSBUFFER", edgeOffsets);
    // The same buffer serves twice: it first holds the counts that AllocateEdgeBuffers reads, then
    // restarts from 0 as GatherEdges writes to it.
    if (counts) counts->ClearUnorderedAccessView(0);
    // Sixteen 8-byte entries for each slot, so 1000 particles get room for 16000 edges.
    D3D11::StructuredBuffer* edges = ObjectCompute::Borrow(capacity * kEdgesPerParticle, 8);
    Bind(effect, "RWCONNECTIONCOUNTSBUFFER", counts);
    Bind(effect, "RWEDGECONNECTIONBUFFER", edges);
    ParticleRender::Run(context, effect, "GatherEdges", slotGroups, 1);
    Bind(effect, "EDGECONNECTIONBUFFER", edges);
    Bind(effect, "CONNECTIONCOUNTSBUFFER", counts);

    // 8., 9. lines and triangles in particle slots
    const uint32_t listSize = PrimitiveListSize(capacity);
    D3D11::StructuredBuffer* lineSlots = ObjectCompute::Borrow(listSize, 4);
    m_lineCount = ParticleRender::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* lineAlphas = ObjectCompute::Borrow(listSize, 4);
    Bind(effect, "RWINDEXBUFFER", lineSlots);
    Bind(effect, "RWPRIMITIVECOUNTBUFFER", m_lineCount);
    Bind(effect, "RWPRIMITIVEALPHABUFFER", lineAlphas);
    ParticleRender::Run(context, effect, "GenerateConnectedLines", slotGroups, 1);
    // Has to follow GenerateConnectedLines, which writes the count, and come before the indirect
    // pass that uses the arguments. The fourth argument is 64 times the corners of a primitive:
    // 128 for lines, 192 for triangles below.
    m_drawCallGenerator->GenerateDispatch(m_lineDispatchArguments.Get(), m_lineCount, 0, 64 * 2,
                                          kMaxDispatchGroups * 64);
    D3D11::StructuredBuffer* triangleSlots = ObjectCompute::Borrow(listSize, 4);
    m_triangleCount = ParticleRender::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* triangleAlphas = ObjectCompute::Borrow(listSize, 4);
    // Reuses the three output semantics of the line pass, so these bindings may change only after
    // that pass has run.
    Bind(effect, "RWINDEXBUFFER", triangleSlots);
    Bind(effect, "RWPRIMITIVECOUNTBUFFER", m_triangleCount);
    Bind(effect, "RWPRIMITIVEALPHABUFFER", triangleAlphas);
    ParticleRender::Run(context, effect, "GenerateConnectedTriangles", slotGroups, 1);
    m_drawCallGenerator->GenerateDispatch(m_triangleDispatchArguments.Get(), m_triangleCount, 0, 64 * 3,
                                          kMaxDispatchGroups * 64);

    // 10.
    for (D3D11::StructuredBuffer** b : {&counts, &edgeOffsets, &edgeCounter, &edges}) ParticleRender::GiveBack(*b);

    // 11. vertices
    m_positions = cache->GetStructuredBuffer(capacity, 16, false, true);
    // Keeps a count left by an earlier borrower of the buffer from carrying over into this step.
    if (m_positions) m_positions->ResetCounter();
    m_normals = ObjectCompute::Borrow(capacity, 16);
    m_colours = ObjectCompute::Borrow(capacity, 16);
    m_uvs = ObjectCompute::Borrow(capacity, 16);
    // Slots the vertex pass does not write keep 0xFFFFFFFF, which cannot be mistaken for a vertex
    // index.
    D3D11::StructuredBuffer* remap = ParticleRender::BorrowCleared(capacity, 4, 0xFFFFFFFFu);
    Bind(effect, "USEDPARTICLECOUNTSBUFFER", used);
    Bind(effect, "RWPOSITIONBUFFER", m_positions);
    Bind(effect, "RWNORMALBUFFER", m_normals);
    Bind(effect, "RWCOLOURBUFFER", m_colours);
    Bind(effect, "RWUVBUFFER", m_uvs);
    Bind(effect, "RWREMAPINDEXBUFFER", remap);
    ParticleRender::Run(context, effect, "GenerateVertices", slotGroups, 1);
    Bind(effect, "POSITIONBUFFER", m_positions);
    Bind(effect, "COLOURBUFFER", m_colours);
    Bind(effect, "REMAPINDEXBUFFER", remap);

    // 12., 13. the drawn index lists (unused entries stay 0: degenerate)
    auto indexLists = [&](D3D11::StructuredBuffer* slots, D3D11::StructuredBuffer* alphas,
                          D3D11::StructuredBuffer* count, D3D11::StructuredBuffer*& vertexIndices,
                          D3D11::IndexBuffer*& renderIndices, D3D11::StructuredBuffer*& cornerColours,
                          D3D11::DrawIndirectArgumentBuffer* dispatch, const char* technique) {
        // The three reference parameters write straight into the node's members, so these buffers
        // survive the step and ReturnGenerated gives them back.
        vertexIndices = ParticleRender::BorrowCleared(listSize, 4, 0);
        // This size is in bytes, four for each index: a list of 48000 indices takes 192000 bytes.
        renderIndices = cache->GetIndexBuffer(listSize * 4);
        cornerColours = ObjectCompute::Borrow(listSize, 16);
        D3D11::StructuredBuffer* cornerNormals = ObjectCompute::Borrow(listSize, 16);
        Bind(effect, "GENERATEDINDEXBUFFER", slots);
        Bind(effect, "PRIMITIVECOUNTBUFFER", count);
        Bind(effect, "PRIMITIVEALPHABUFFER", alphas);
        Bind(effect, "RWINDEXBUFFER", vertexIndices);
        Bind(effect, "RWCORNERCOLOURBUFFER", cornerColours);
        Bind(effect, "RWCORNERNORMALBUFFER", cornerNormals);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWRENDERINDEXBUFFER"))
            p->SetUnorderedAccessView(renderIndices ? renderIndices->GetUnorderedAccessView() : nullptr);
        // If one of the borrows failed the pass is skipped, leaving no dispatch with a missing
        // output.
        if (vertexIndices && renderIndices && cornerColours && cornerNormals)
            ParticleRender::RunIndirect(context, effect, technique, dispatch);
        ParticleRender::GiveBack(cornerNormals);
    };
    indexLists(lineSlots, lineAlphas, m_lineCount, m_lineIndices, m_lineRenderIndices, m_lineCornerColours,
               m_lineDispatchArguments.Get(), "GenerateLineIndices");
    indexLists(triangleSlots, triangleAlphas, m_triangleCount, m_triangleIndices, m_triangleRenderIndices,
               m_triangleCornerColours, m_triangleDispatchArguments.Get(), "GenerateIndices");

    // 14. draw arguments and what the elements draw
    m_drawCallGenerator->GenerateDraw(m_triangleDrawArguments.Get(), m_triangleCount, 0, 1);
    m_drawCallGenerator->GenerateDrawIndexed(m_lineDrawArguments.Get(), m_lineCount, 0, 1,
                                             D3D11::GenerateDrawCall::kMaxDrawElements);
    for (BaseGeometry* g : {m_lineGeometry.Get(), m_triangleGeometry.Get()}) {
        g->m_positions = m_positions;
        g->m_normals = m_normals;
        g->m_uvs = m_uvs;
        g->m_colours = m_colours;
        // An upper bound, since the number of particles actually used is known only on the GPU.
        g->m_vertexCount = capacity;
    }
    m_lineGeometry->m_indices = m_lineIndices;
    // The whole list is declared, not just its filled part. For 1000 particles that is 48000
    // indices, or 24000 lines here and 16000 triangles below.
    m_lineGeometry->m_indexCount = m_lineIndices ? listSize : 0;
    m_lineGeometry->m_primitiveCount = listSize / 2;
    m_triangleGeometry->m_indices = m_triangleIndices;
    m_triangleGeometry->m_indexCount = m_triangleIndices ? listSize - listSize % 3 : 0;
    m_triangleGeometry->m_primitiveCount = listSize / 3;
    for (D3D11::StructuredBuffer** b :
         {&polar, &offsets, &reduced, &used, &remap, &lineSlots, &lineAlphas, &triangleSlots, &triangleAlphas})
        ParticleRender::GiveBack(*b);
    // The effect is shared and outlives this step, so these inputs are unbound to stop it naming
    // buffers that have been returned.
    for (const char* semantic :
         {"POLARINDEXTEXTURE", "REDUCEDINDEXBUFFER", "INDEXOFFSETCOUNTBUFFER", "USEDPARTICLECOUNTSBUFFER",
          "REMAPINDEXBUFFER", "GENERATEDINDEXBUFFER", "PRIMITIVEALPHABUFFER", "EDGECONNECTIONBUFFER",
          "CONNECTIONCOUNTSBUFFER", "CONNECTIONOFFSETSBUFFER", "NEWCONNECTEDPARTICLESBUFFER"})
        Bind(effect, semantic, nullptr);
}

const TessarineResource::MaterialParameters& ParticleGPUMeshWrapRenderNode::GetMaterial(RenderContext* context)
{
    return GG::ChooseMaterial(m_material, m_ownMaterial, context);
}

// Only queues the generation job, so QueueGeometry sees the results of the last finished step;
// before a first step there are no positions and nothing is drawn.
void ParticleGPUMeshWrapRenderNode::Render(Scenegraph::RenderContext* sceneContext,
                                           Scenegraph::BaseRenderManager* baseManager)
{
    // 1., 2.
    if (!m_enabled || !sceneContext) return;
    ParticleGPURenderJob* job = GetPostLightingJob();
    TESS_GUARD_VOID(job, Error, GetLogSource(), "m_postLightingRender", "renderer has no post-lighting job");
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_activeShader) m_activeShader = GetOwnShader();
    // Forgets the previous buffer set, so ExecutePostLighting does nothing unless one has been
    // assigned again since.
    m_particleBuffers = nullptr;
    if (!manager) return;
    // The usage count keeps a job that is already queued from being added twice.
    if (m_activeShader && job->GetUsageCount() == 0)
        if (RenderPass* main = manager->GetRenderPass(kMainPass)) main->AddPreRenderJob(job);
    // 3.-8.
    QueueGeometry(context, manager);
}

// Adds up to two render elements, triangles first and then lines, each with its own visibility
// rule. The context's draw flag is saved up front and passed to EndDraw, because both branches may
// change it.
void ParticleGPUMeshWrapRenderNode::QueueGeometry(RenderContext* context, RenderManager* manager)
{
    if (!m_triangleGeometry || !m_positions || !m_defaultUberShader) return;
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    const ParticleRender::SavedMatrices saved(*context);
    context->m_drawSettings.Reset();
    // The generated positions are in the particles' space.
    context->m_world = m_generatedWorld;
    context->UpdateWorldMatrices();
    // Must come before the alpha test below, since choosing the material also puts its values into
    // the context.
    const TessarineResource::MaterialParameters& material = GetMaterial(context);
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    using P = TessarineResource::MaterialParameters;
    // Either alpha at 0 leaves the triangles out: 0.5 * 0 = 0 is not above 0.
    if (m_drawTriangles && context->m_materialState.m_colour[3] * material.Value(P::kAlpha) > 0.0f) {
        if (EffectRenderElement* e =
                    manager->AddUberShaderRenderElement(context, m_triangleGeometry.Get(), m_defaultUberShader)) {
            GG::ApplyMaterialToElement(*e, material, m_ownMaterial, this);
            // The vertices are made on the GPU and no bounds are set for them here, so culling is
            // turned off for this element.
            e->m_frustumCull = false;
        }
    }
    if (m_lineMaterial.m_visible.GetValue() > 0.001f && m_lineGeometry->m_indices) {
        // Undoes a 0 set for the triangles by m_visible: lines follow only their own material's
        // visibility.
        context->m_drawEnabled = 1;
        // Clears what the triangle material left in the state before the line material is applied.
        context->m_materialState.Reset();
        context->m_materialState.SetLineMaterial(m_lineMaterial);
        if (EffectRenderElement* e =
                    manager->AddUberShaderRenderElement(context, m_lineGeometry.Get(), m_defaultUberShader)) {
            e->m_blended = true;
            e->m_lit = false;
            e->m_castsShadows = false;
            e->m_node = this;
            e->m_frustumCull = false;
            e->m_techniqueName = m_lineMaterial.m_expanded != 0 ? "LinesExpandedDefault" : "LinesDefault";
        }
    }
    GG::EndDraw(context, savedDrawEnabled);
}

} // namespace Tessarine::Fwd
