/*
 * Keeps lists of lines between particles on the GPU and draws them as thin lines or thick
 * triangles. After lighting, UpdateLineConnections lists the active particles, optionally sorts
 * them into a grid, and writes new line lists from the kept ones, which they then replace.
 * DrawPass later culls the kept lines and draws the survivors. Counts go from GPU counters
 * straight into indirect arguments, without being read on the CPU. The lists come from the render
 * target cache and stay in members between passes, so drawing needs an earlier successful update.
 */
#include "fwd/particles/ParticleGPULineConnectionRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleDepthSorter.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/WhiteTexture.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPULineConnectionRenderNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPULineConnectionRenderNode", kParticleGPULineConnectionRenderNodeParameters);

} // namespace

namespace {

// One effect serves the nodes of this class, so parameters bound by one node can be overwritten by
// the next; this is why the bindings are made again before drawing.
BaseShader* g_lineConnectionShader = nullptr;
constexpr const char* kEffectFile = ParticleGPULineConnectionRenderNode::kEffectName;
// Candidates of the search without the grid.
constexpr uint32_t kActiveCountBytes = 64;
constexpr int32_t kShadowBlendIndex = 2;

using ObjectCompute::Bind;
using ObjectCompute::BindFloat;
using ObjectCompute::BindUInt;

// The three job classes add no behaviour of their own; each ties the render node to the phase it
// hands to the base class.
class ParticleGPULineConnectionPreRender : public ParticleGPURenderJob {
public:
    explicit ParticleGPULineConnectionPreRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPreRender) {}
};
class ParticleGPULineConnectionPostLightingRender : public ParticleGPURenderJob {
public:
    explicit ParticleGPULineConnectionPostLightingRender(ParticleGPURenderNode* r)
        : ParticleGPURenderJob(r, kPostLighting)
    {
    }
};
class ParticleGPULineConnectionPostRender : public ParticleGPURenderJob {
public:
    explicit ParticleGPULineConnectionPostRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostRender) {}
};

} // namespace

ParticleGPULineConnectionRenderNode::ParticleGPULineConnectionRenderNode()
{
    Scenegraph::NameParameters(*this, kParticleGPULineConnectionRenderNodeParameters);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_affectedCentre.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    // Starts the envelopes gathered by GetEnvelopes at their defaults, so a node that nobody has
    // configured yet still has usable values.
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    SetJobs(new ParticleGPULineConnectionPreRender(this), new ParticleGPULineConnectionPostLightingRender(this),
            new ParticleGPULineConnectionPostRender(this));
    m_defaultTexture = TakeWhiteTexture();
    m_depthSorter = std::make_unique<ParticleDepthSorter>();
}

ParticleGPULineConnectionRenderNode::~ParticleGPULineConnectionRenderNode()
{
    // Here the counter goes back as well, since no later update will replace it.
    ReturnKeptBuffers(true);
    ReleaseWhiteTexture(m_defaultTexture);
    ReleaseShared(m_ownShader, g_lineConnectionShader);
}

// Created on first use and kept until the destructor. Detach gives up the pointer without
// releasing it, so the reference passes to the shared slot instead of dying with the temporary.
BaseShader* ParticleGPULineConnectionRenderNode::GetOwnShader()
{
    if (!m_ownShader)
        m_ownShader =
                TakeShared(g_lineConnectionShader, [] { return BaseShader::CreateFromEmbedded(kEffectFile).Detach(); });
    return m_ownShader;
}

int32_t ParticleGPULineConnectionRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_affectedCentre);
    return 2 + ParticleGPURenderNode::GetNodeInputs(out);
}

// Limits the user's setting before it reaches buffer sizes or the shader: 0 becomes 1, and
// anything above the maximum becomes the maximum.
uint32_t ParticleGPULineConnectionRenderNode::GetLinesPerParticle() const
{
    return std::clamp(m_maxLinesPerParticle, 1u, kMaxLinesPerParticle);
}

// Sets how many records the line list reserves per particle. It can be larger than the number of
// lines allowed, because small settings are raised to kMinLineBlock.
uint32_t ParticleGPULineConnectionRenderNode::GetLineBlockSize() const
{
    return std::max(GetLinesPerParticle(), kMinLineBlock);
}

bool ParticleGPULineConnectionRenderNode::WantsRenderPass(int32_t passType)
{
    // Shadow casting adds the shadow map pass; the base class decides for the rest.
    if (passType == kShadowMapPass && m_castShadows) return true;
    return ParticleGPURenderNode::WantsRenderPass(passType);
}

void ParticleGPULineConnectionRenderNode::Render(Scenegraph::RenderContext* context,
                                                 Scenegraph::BaseRenderManager* manager)
{
    ++m_frameCounter;
    // Remembers the step of this call for UpdateLineConnections, which runs later and puts it into
    // the context while it works. A null context leaves the previous step in place.
    if (context) m_updateTimeStep = context->m_deltaTime;
    ParticleGPURenderNode::Render(context, manager);
}

// Hands the kept lists back to the cache. Callers rely on GiveBack clearing the pointer, as null
// is how the rest of the class recognises a missing list.
void ParticleGPULineConnectionRenderNode::ReturnKeptBuffers(bool withCounter)
{
    ParticleRender::GiveBack(m_lineList);
    ParticleRender::GiveBack(m_lineParticleCounts);
    ParticleRender::GiveBack(m_activeParticleList);
    if (withCounter) ParticleRender::GiveBack(m_lineCounter);
}

void ParticleGPULineConnectionRenderNode::ReleaseFrameResources()
{
    // Dropping the lists also drops the connections: the next update finds no kept counts, sets
    // HASHELDLINES to 0 and builds its lines from nothing.
    ReturnKeptBuffers(false);
    ParticleGPURenderNode::ReleaseFrameResources();
}

void ParticleGPULineConnectionRenderNode::ExecutePostLighting(RenderContext* context, RenderManager* manager)
{
    UpdateLineConnections(context, manager);
}

// Binds everything that the update and the draws have in common. Both call it, so a parameter
// added here reaches the compute and the drawing techniques alike. Kept lists that do not exist
// yet are bound as null.
void ParticleGPULineConnectionRenderNode::BindLineConnectionParameters(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    if (!effect || !m_particleBuffers || !context) return;
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    BindParticleBuffers(effect, buffers);
    BindEmitterMask(effect);
    FeedParameters(effect, *this, kParticleGPULineConnectionRenderNodeParameters);
    // Thickness follows the system's master size: a value of 0.5 with a scale of 2 binds 1. It is
    // set after FeedParameters so that the scaled value is the one that stays.
    BindFloat(effect, "LINETHICKNESS", m_lineThickness.GetValue() * buffers->m_masterSizeScale);
    ParticleRender::BindFocus(context, effect);
    const float axes[3] = {m_maxDifference[0].GetValue(), m_maxDifference[1].GetValue(), m_maxDifference[2].GetValue()};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MAXAXISDIFFERENCE")) p->SetFloat3(axes);
    Bind(effect, "PARTICLEINDEXBUFFER", m_activeParticleList);
    Bind(effect, "LINEINDEXBUFFER", m_lineList);
    Bind(effect, "LINEPARTICLECOUNTBUFFER", m_lineParticleCounts);
    Bind(effect, "LINECOUNTBUFFER", m_lineCounter);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PARTICLEINDEXCOUNTBUFFER"))
        p->SetRawBuffer(m_activeCount.Get());

    // The inverse of the linked box's world matrix takes world positions into the box's own space.
    // Without a link the identity leaves them as they are.
    Core::Matrix44 cell;
    cell.SetIdentity();
    if (m_boundingBox.GetNumLinks() > 0 && m_boundingBox.GetNode(0))
        cell = Core::MatrixInverse(nullptr, m_boundingBox.GetNode(0)->m_worldMatrix);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CELLTRANSFORM")) p->SetMatrix(cell);
    // Without a linked centre the region is a sphere of radius 100000 around the origin, and the
    // radius envelope is ignored. With one, the position comes from row 3 of its matrix, where
    // these matrices hold the translation.
    float centre[3] = {0, 0, 0};
    float radius = 100000.0f;
    if (m_affectedCentre.GetNumLinks() > 0 && m_affectedCentre.GetNode(0)) {
        const Core::Matrix44& w = m_affectedCentre.GetNode(0)->m_worldMatrix;
        centre[0] = w.m[3][0];
        centre[1] = w.m[3][1];
        centre[2] = w.m[3][2];
        radius = m_affectedRadius.GetValue();
    }
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("AFFECTEDCENTREPOSITION")) p->SetFloat3(centre);
    BindFloat(effect, "AFFECTEDRADIUS", radius);
    BindUInt(effect, "GRIDSIZE", kGridSize);
    BindUInt(effect, "MAXLINESPERPARTICLE", GetLinesPerParticle());
    BindUInt(effect, "MAXNUMPARTICLES", buffers->m_particleCount);
    BindUInt(effect, "HASHELDLINES", m_lineParticleCounts ? 1u : 0u);
}

// Fills the grid buffers in three dispatches, each using what the one before wrote: counts per
// cell, offsets from the counts, then the particles of each cell. The caller must give the four
// buffers back, even when this returns early.
void ParticleGPULineConnectionRenderNode::BuildLocalityGrid(RenderContext* context, BaseShader* effect,
                                                            D3D11::StructuredBuffer* grid[4])
{
    // These names are references into the caller's array, so a buffer borrowed before an early
    // return still reaches the caller and is given back there.
    D3D11::StructuredBuffer*& cellCounts = grid[0];
    D3D11::StructuredBuffer*& cellOffsets = grid[1];
    D3D11::StructuredBuffer*& counter = grid[2];
    D3D11::StructuredBuffer*& cellParticles = grid[3];
    cellCounts = ObjectCompute::Borrow(kGridCells, 4);
    cellOffsets = ObjectCompute::Borrow(kGridCells, 8);
    counter = ObjectCompute::Borrow(4, 4);
    cellParticles = ObjectCompute::Borrow(m_particleBuffers->m_particleCount, 4);
    // If any buffer is missing, the grid is left unbuilt; the caller sees the null entry and
    // searches without it.
    if (!cellCounts || !cellOffsets || !counter || !cellParticles) return;
    cellCounts->ClearUnorderedAccessView(0);
    counter->ClearUnorderedAccessView(0);
    Bind(effect, "RWCELLCOUNTBUFFER", cellCounts);
    Bind(effect, "RWCELLOFFSETCOUNTBUFFER", cellOffsets);
    Bind(effect, "RWCELLCOUNTERBUFFER", counter);
    Bind(effect, "RWCELLPARTICLEBUFFER", cellParticles);
    ParticleRender::RunIndirect(context, effect, "CountCellParticles", m_dispatchArguments.Get());
    // This pass runs over cells, not particles, so its size is fixed. The division truncates, so
    // kGridCells has to stay a multiple of 64 for the groups to cover the whole grid.
    ParticleRender::Run(context, effect, "GenerateCellOffsets", kGridCells / 64, 1);
    // The same count buffer is still bound for the next pass, which must start from zero again and
    // not from the totals that the offsets were made from.
    cellCounts->ClearUnorderedAccessView(0);
    Bind(effect, "CELLOFFSETCOUNTBUFFER", cellOffsets);
    ParticleRender::RunIndirect(context, effect, "GenerateParticleCellBuffer", m_dispatchArguments.Get());
    Bind(effect, "CELLPARTICLEBUFFER", cellParticles);
}

// Builds this update's line lists from the kept ones. The steps depend on each other: the active
// list gives the count, the count gives the dispatch arguments, and the grid and line passes run
// on those arguments.
void ParticleGPULineConnectionRenderNode::UpdateLineConnections(RenderContext* context, RenderManager*)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    BaseShader* effect = GetActiveShader();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // With updating switched off, this returns before touching the kept lists, so they can still
    // be drawn as they stand.
    if (!context || !buffers || !effect || !buffers->m_updateEnabled || !buffers->HasParticleBuffers()) return;
    // When a frame is accumulated from several sub-frames, the lines advance in the first one and
    // the others reuse the result; otherwise the time step would be applied repeatedly.
    if (context->m_accumulatedSubFrames != 0 || !device || !device->GetRenderTargetCache()) return;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    const uint32_t capacity = buffers->m_particleCount;
    if (capacity == 0) return;

    if (!m_drawCallGenerator) m_drawCallGenerator = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    // The context's step is replaced from here on, so every return below this point must put the
    // saved one back.
    const float savedStep = context->m_deltaTime;
    context->m_deltaTime = m_updateTimeStep;
    GpuMarker section("UpdateLineConnections");
    BindLineConnectionParameters(context);
    BindFloat(effect, "TIMEDELTA", m_updateTimeStep);

    // 4. the active particle list
    if (m_activeParticleList && m_activeParticleList->GetElementCount() != capacity)
        ParticleRender::GiveBack(m_activeParticleList);
    if (!m_activeParticleList) {
        m_activeParticleList = cache->GetStructuredBuffer(capacity, 4, true, false);
        if (m_activeParticleList) m_activeParticleList->ClearUnorderedAccessView(0);
    }
    // Kept lines of another capacity cannot be read back safely: start afresh.
    if (m_lineParticleCounts && m_lineParticleCounts->GetElementCount() != capacity) ReturnKeptBuffers(true);
    if (!m_activeParticleList) {
        context->m_deltaTime = savedStep;
        return;
    }
    // The append counter lives beside the buffer's contents, and clearing the contents does not
    // reset it. Without this, new entries would be appended behind those of the previous update.
    m_activeParticleList->ResetCounter();
    BindUInt(effect, "HASHELDLINES", m_lineParticleCounts ? 1u : 0u);
    Bind(effect, "RWPARTICLEINDEXBUFFER", m_activeParticleList);
    // At this point the writable name refers to the kept counts; step 7 points it at the new ones.
    Bind(effect, "RWLINEPARTICLECOUNTBUFFER", m_lineParticleCounts);
    // The groups are spread over x and y because Direct3D 11 allows at most 65535 in one
    // dimension. The shader is told the x count so that it can turn a group's position back into a
    // linear index.
    const ParticleDispatchSize slots = FoldParticleDispatch(capacity);
    BindUInt(effect, "DISPATCHGROUPCOUNT", slots.x);
    ParticleRender::Run(context, effect, "GenerateActiveParticleList", slots.x, slots.y);

    // 5. its count and the dispatch over it
    if (!m_activeCount) {
        m_activeCount = Core::Ref<D3D11::RawBuffer>(new D3D11::RawBuffer());
        m_activeCount->Create(kActiveCountBytes, true, false);
    }
    // Must come after the pass that appends and before the arguments are generated from the count.
    m_activeParticleList->CopyCountTo(m_activeCount.Get());
    if (!m_dispatchArguments) {
        m_dispatchArguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    }
    if (!m_lineDrawArguments) {
        m_lineDrawArguments = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        m_lineDrawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    }
    // From here on the indirect passes cost in proportion to the active particles, not to the
    // capacity of the set.
    m_drawCallGenerator->GenerateDispatchRaw(m_dispatchArguments.Get(), m_activeCount.Get(), 0, 64,
                                             ObjectCompute::kMaxElements);
    Bind(effect, "PARTICLEINDEXBUFFER", m_activeParticleList);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PARTICLEINDEXCOUNTBUFFER"))
        p->SetRawBuffer(m_activeCount.Get());

    // 6. the locality grid
    D3D11::StructuredBuffer* grid[4] = {};
    if (m_useLocalityGrid) BuildLocalityGrid(context, effect, grid);

    // 7. the new lists
    const uint32_t lineCapacity = capacity * GetLineBlockSize();
    // The new list is a separate buffer because the passes below read the kept lines while writing
    // these. Its size is the particle capacity times the block size, so 1000 particles with a
    // block of 32 would take 32000 records.
    D3D11::StructuredBuffer* lines = cache->GetStructuredBuffer(lineCapacity, kLineRecordSize, false, false);
    D3D11::StructuredBuffer* counts = ObjectCompute::Borrow(capacity, 8);
    D3D11::StructuredBuffer* counter = ObjectCompute::Borrow(4, 4);
    if (lines && counts && counter) {
        counts->ClearUnorderedAccessView(0);
        counter->ClearUnorderedAccessView(0);
        if (!m_lineParticleCounts) lines->ClearUnorderedAccessView(0);
        Bind(effect, "RWLINECOUNTBUFFER", counter);
        Bind(effect, "RWLINEINDEXBUFFER", lines);
        Bind(effect, "RWLINEPARTICLECOUNTBUFFER", counts);
        // Both are null on a first update or after the lists were released; HASHELDLINES is 0 in
        // that case.
        Bind(effect, "LINEINDEXBUFFER", m_lineList);
        Bind(effect, "LINEPARTICLECOUNTBUFFER", m_lineParticleCounts);
        BindFloat(effect, "TIMEDELTA", m_updateTimeStep);
        // 8. keep, 9. search
        ParticleRender::RunIndirect(context, effect, "UpdateLineConnections", m_dispatchArguments.Get());
        // The grid search needs all four buffers; if any could not be borrowed, the search without
        // a grid takes over.
        const bool gridReady = m_useLocalityGrid && grid[0] && grid[1] && grid[2] && grid[3];
        ParticleRender::RunIndirect(context, effect, gridReady ? "GenerateLines" : "GenerateLinesNoGrid",
                                    m_dispatchArguments.Get());
        // 10. the new lists become the kept ones
        ParticleRender::GiveBack(m_lineList);
        ParticleRender::GiveBack(m_lineParticleCounts);
        ParticleRender::GiveBack(m_lineCounter);
        // Ownership moves to the members here, so the local pointers must not be given back
        // afterwards.
        m_lineList = lines;
        m_lineParticleCounts = counts;
        m_lineCounter = counter;
    } else {
        // When one of the three is missing, those that were obtained go back and the previous
        // lists remain the kept ones, so the last good lines continue to be drawn.
        ParticleRender::GiveBack(lines);
        ParticleRender::GiveBack(counts);
        ParticleRender::GiveBack(counter);
    }
    // The entries are still null here if the grid was not used.
    for (D3D11::StructuredBuffer*& b : grid) ParticleRender::GiveBack(b);
    context->m_deltaTime = savedStep;
}

// Guards the pointers that DrawLines uses without checking. The draw arguments need no test of
// their own: UpdateLineConnections creates them before it can store a line list.
bool ParticleGPULineConnectionRenderNode::CanDraw()
{
    return m_particleBuffers && GetActiveShader() && m_particleBuffers->m_positionLife && m_lineList
           && m_lineParticleCounts && m_activeParticleList && m_activeCount && m_dispatchArguments;
}

// Culls the kept lines into an index list and draws what is left with the given technique, for the
// context's views or for its single current projection.
void ParticleGPULineConnectionRenderNode::DrawLines(RenderContext* context, BaseShader* effect, const char* technique,
                                                    bool allViews)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !device->GetRenderTargetCache()) return;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    const uint32_t capacity = m_particleBuffers->m_particleCount;
    if (!m_lineGeometry) m_lineGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    if (!m_drawCallGenerator) m_drawCallGenerator = Core::Ref<D3D11::GenerateDrawCall>(new D3D11::GenerateDrawCall());
    // The geometry mainly carries the topology; the numbers actually drawn come from the indirect
    // arguments.
    m_lineGeometry->m_vertexCount = capacity;
    m_lineGeometry->m_primitiveCount = capacity;
    m_lineGeometry->m_topology = m_useThickLines ? Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST
                                                 : Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;

    // Holds one index per record of the line list, so it has room even if nothing is culled.
    D3D11::StructuredBuffer* culled = cache->GetStructuredBuffer(m_lineList->GetElementCount(), 4, true, false);
    D3D11::RawBuffer* culledCount = cache->GetRawBuffer(16);
    // The order matters: reset the counter, append the visible lines, copy the count, then make
    // the draw arguments from it. A line takes 6 vertices as two triangles or 2 as a segment,
    // which must agree with the topology set above.
    auto cull = [&] {
        culled->ResetCounter();
        Bind(effect, "RWCULLEDINDEXBUFFER", culled);
        ParticleRender::RunIndirect(context, effect, "CullParticles", m_dispatchArguments.Get());
        culled->CopyCountTo(culledCount);
        m_drawCallGenerator->GenerateDrawRaw(m_lineDrawArguments.Get(), culledCount, 0, m_useThickLines ? 6u : 2u);
    };
    auto draw = [&] {
        Bind(effect, "CULLEDINDEXBUFFER", culled);
        if (D3D11::ShaderTechnique* t = effect->GetTechnique(technique); t && effect->SetTechnique(t))
            m_lineGeometry->DrawInstancedIndirect(context, effect, nullptr, m_lineDrawArguments.Get());
        // The next view's cull writes to this same buffer, and Direct3D 11 does not allow a
        // resource to be bound for reading and writing at once.
        Bind(effect, "CULLEDINDEXBUFFER", nullptr);
    };
    if (culled && culledCount) {
        // With several views, cull and draw alternate, because each view overwrites the index list
        // and arguments of the one before.
        if (allViews) {
            ParticleRender::CullAndDrawViews(context, effect, cull, draw);
        } else {
            // A single view has no helper to set its projection, so the context's own is bound
            // before culling.
            if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROJECTION2"))
                p->SetMatrix(context->m_projection);
            cull();
            draw();
        }
    }
    // Reached also when just one of the two was obtained, so that one is not lost to the cache.
    ParticleRender::GiveBack(culled);
    ParticleRender::GiveBack(culledCount);
}

// The shadow map pass has its own path with its own conditions; of the others, the main pass alone
// draws.
void ParticleGPULineConnectionRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    if (passType != kMainPass || !context || !CanDraw()) return;
    BaseShader* effect = GetActiveShader();
    const ParticleRender::SavedMatrices saved(*context);
    if (!BeginMainPass(context, effect, m_blendMode)) return;
    // Repeated for each draw because the effect may have been used by another node since the
    // update.
    BindLineConnectionParameters(context);
    // Thick lines over a single view fade where they reach the layer's
    // opaque depth; they read it while the targets are bound without it.
    D3D11::DepthStencil* depth = m_useThickLines ? ParticleRender::ReadableLayerDepth(context) : nullptr;
    // Thick lines fall back to the plain technique when there is no readable depth or an effect
    // lacks the soft version, so an override without it still draws.
    if (!depth || !effect->GetTechnique("RenderThickLinesSoftZ")) {
        DrawLines(context, effect, m_useThickLines ? "RenderThickLines" : "RenderLines", true);
        return;
    }
    D3D11::ShaderParam* depthTexture = effect->GetVariableBySemantic("DEPTHBUFFER");
    if (depthTexture) depthTexture->SetTexture(depth->GetTexture());
    {
        // The inner block limits how long the depth stays detached to this one draw, during which
        // the shader reads it as a texture.
        const ParticleRender::DepthDetached detached;
        DrawLines(context, effect, "RenderThickLinesSoftZ", true);
    }
    // Clears the reference so that later draws with this effect do not keep the layer's depth
    // bound as a texture.
    if (depthTexture) depthTexture->SetTexture(nullptr);
}

// Draws the same kept lines into the shadow map, with a fixed blend index instead of the node's
// blend mode and without the soft depth fade. The false at the end selects the context's single
// projection.
void ParticleGPULineConnectionRenderNode::DrawShadowMap(RenderContext* context)
{
    if (!m_castShadows || !context || !CanDraw()) return;
    BaseShader* effect = GetActiveShader();
    const ParticleRender::SavedMatrices saved(*context);
    if (!BeginMainPass(context, effect, kShadowBlendIndex - 1)) return;
    GpuMarker section("RenderLineConnectionsShadow");
    BindLineConnectionParameters(context);
    DrawLines(context, effect, m_useThickLines ? "RenderThickLines" : "RenderLines", false);
}

} // namespace Tessarine::Fwd
