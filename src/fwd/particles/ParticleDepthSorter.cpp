/*
 * Sorts particles by depth on the GPU by counting them into depth cells, turning the counts into
 * running sums and then writing a cell index buffer. Sort drives the passes in that order, each
 * consuming what the one before wrote, and calls ScanCellCounts for the sums. The sorters share
 * one effect, and the working buffers are borrowed from the ObjectCompute cache and given back.
 * The index buffer and the indirect draw arguments outlive the call as members.
 */
#include "fwd/particles/ParticleDepthSorter.h"

#include "core/math/Matrix44.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <vector>

namespace Tessarine::Fwd {

namespace {

// One effect for the sorters, passed to TakeShared and ReleaseShared by each sorter that uses it.
BaseShader* g_depthSortShader = nullptr;
constexpr const char* kDepthSortEffect = "ParticleDepthSortShader.fx";
constexpr uint32_t kScanGroup = 64;
// A level of at most this many entries is scanned by one group.
constexpr uint32_t kScanTopLevel = 64;

// Selects the technique and dispatches it; false when the effect lacks it.
bool DepthSortRun(BaseShader* effect, RenderContext* context, const char* technique, uint32_t x, uint32_t y)
{
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    // Nothing is dispatched for zero groups either, and the caller gets false.
    if (!t || x == 0) return false;
    effect->SetTechnique(t);
    effect->DispatchAllPasses(*context, x, y, 1);
    return true;
}

// A buffer of `count` uint from the cache, cleared to value (or null).
D3D11::StructuredBuffer* DepthSortBorrow(uint32_t count, uint32_t value)
{
    // Four bytes an entry. The result is null when the cache has none to lend, so callers check
    // it.
    D3D11::StructuredBuffer* buffer = ObjectCompute::Borrow(count, 4);
    if (buffer) buffer->ClearUnorderedAccessView(value);
    return buffer;
}

} // namespace

ParticleDepthSorter::ParticleDepthSorter()
{
    GetShader();
}

ParticleDepthSorter::~ParticleDepthSorter()
{
    ReleaseShared(m_sharedShader, g_depthSortShader);
    ObjectCompute::GiveBack(m_cellIndices);
    m_cellIndices = nullptr;
}

BaseShader* ParticleDepthSorter::GetShader()
{
    // An m_shader that is set takes precedence over the shared effect. The result stays null until
    // there is a device, so callers test it on each use.
    if (m_shader) return m_shader;
    // A sorter made before the device takes the shared effect at first use.
    if (!m_sharedShader && D3D11::RenderDevice::GetInstance())
        m_sharedShader =
            TakeShared(g_depthSortShader, [] { return BaseShader::CreateFromEmbedded(kDepthSortEffect).Detach(); });
    return m_sharedShader;
}

// Replaces the counts by their running sums in place, using a tree of 64-way sums. For 10,000
// cells the levels hold 10,000, 157 and 3 entries; the last fits one group, and the sums then pass
// down through 157 to 10,000.
void ParticleDepthSorter::ScanCellCounts(RenderContext* context, D3D11::StructuredBuffer* cellCounts, uint32_t cells)
{
    BaseShader* effect = GetShader();
    if (!effect || !context || !cellCounts || cells == 0) return;
    // Level 0 is the count buffer; each upper level holds one sum per group
    // of 64 entries of the level below.
    std::vector<D3D11::StructuredBuffer*> levels{cellCounts};
    std::vector<uint32_t> sizes{cells};
    while (sizes.back() > kScanTopLevel) {
        const uint32_t entries = sizes.back();
        // Rounds up so that a partly filled last group gets its own sum: 157 entries need 3
        // groups.
        const uint32_t groups = (entries + kScanGroup - 1) / kScanGroup;
        D3D11::StructuredBuffer* upper = DepthSortBorrow(groups, kScanMarker);
        if (!upper) break;
        ObjectCompute::BindUInt(effect, "NUMCELLS", entries);
        ObjectCompute::Bind(effect, "CELLCOUNTBUFFER", levels.back());
        ObjectCompute::Bind(effect, "RWCELLCOUNTBUFFER", upper);
        DepthSortRun(effect, context, "CountElements", groups, 1);
        levels.push_back(upper);
        sizes.push_back(groups);
    }
    // Down-sweep: the top level's groups scan alone; each lower level adds
    // the level above's running sum of the previous groups.
    const size_t top = levels.size() - 1;
    ObjectCompute::BindUInt(effect, "NUMCELLS", sizes[top]);
    ObjectCompute::Bind(effect, "CELLCOUNTBUFFER", nullptr);
    ObjectCompute::Bind(effect, "RWCELLCOUNTBUFFER", levels[top]);
    DepthSortRun(effect, context, "GenerateCellAddresses0", (sizes[top] + kScanGroup - 1) / kScanGroup, 1);
    // The test comes before the decrement, so the body runs from top - 1 down to 0, and not at all
    // when the counts alone form the top level.
    for (size_t level = top; level-- > 0;) {
        ObjectCompute::BindUInt(effect, "NUMCELLS", sizes[level]);
        // The output moves on to this level before the level above, which was the previous output,
        // is bound as input. Direct3D 11 does not let one buffer be both at once.
        ObjectCompute::Bind(effect, "RWCELLCOUNTBUFFER", levels[level]);
        ObjectCompute::Bind(effect, "CELLCOUNTBUFFER", levels[level + 1]);
        DepthSortRun(effect, context, "GenerateCellAddresses", (sizes[level] + kScanGroup - 1) / kScanGroup, 1);
        ObjectCompute::Bind(effect, "CELLCOUNTBUFFER", nullptr);
        // The level above is finished with once this one has its sums. Level 0 is not given back
        // here because it belongs to the caller.
        ObjectCompute::GiveBack(levels[level + 1]);
    }
    ObjectCompute::Bind(effect, "RWCELLCOUNTBUFFER", nullptr);
    ObjectCompute::BindUInt(effect, "NUMCELLS", m_cellCount);
    ObjectCompute::Bind(effect, "CELLCOUNTBUFFER", cellCounts);
}

void ParticleDepthSorter::Sort(float nearDepth, RenderContext* context, ParticleGPUBufferSet* buffers, float farDepth)
{
    BaseShader* effect = GetShader();
    if (!effect || !context || !buffers || !buffers->m_positionLife || buffers->m_particleCount == 0) return;
    // The last result goes back before a new one is borrowed. Any early return below therefore
    // leaves m_cellIndices null, not stale.
    ObjectCompute::GiveBack(m_cellIndices);
    m_cellIndices = nullptr;
    if (!m_drawArguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        // Vertex count 0 and instance count 1: an indirect draw with these arguments draws nothing
        // until the GPU pass below has filled them in. If creation fails, the next Sort tries
        // again.
        const uint32_t none[4] = {0, 1, 0, 0};
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, none)) return;
        m_drawArguments = arguments;
    }
    const uint32_t count = buffers->m_particleCount;
    const uint32_t cells = m_cellCount ? m_cellCount : kDefaultCells;

    // Depth coordinate = (view depth - near) / (far - near).
    const float range = farDepth - nearDepth;
    Core::Matrix44 toCells = buffers->m_systemTransform * context->m_view;
    // Equal near and far depths give scale 0, which puts every particle at depth 0 instead of
    // dividing by zero.
    const float scale = range != 0.0f ? 1.0f / range : 0.0f;
    // Only the depth column changes: z becomes (z - near w) * scale. With near 1 and far 101, a
    // view depth of 51 gives 50 * 0.01 = 0.5.
    for (int row = 0; row < 4; ++row) toCells.m[row][2] = (toCells.m[row][2] - nearDepth * toCells.m[row][3]) * scale;

    GpuMarker section("DepthSort");
    using ObjectCompute::Bind;
    Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "PREVIOUSPOSITIONLIFEBUFFER", buffers->m_previousPositionLife);
    Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "PROPERTYBUFFER", buffers->m_property);
    Bind(effect, "COLOURBUFFER", buffers->m_colour);
    if (D3D11::ShaderParam* table = effect->GetVariableByName("ParticleMaterialBuffer"))
        table->SetStructuredBuffer(buffers->m_materialBuffer);
    ObjectCompute::BindUInt(effect, "NUMCELLS", cells);
    ObjectCompute::BindUInt(effect, "NUMPARTICLES", count);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SORTTRANSFORM")) p->SetMatrix(toCells);

    D3D11::StructuredBuffer* cellCounts = DepthSortBorrow(cells, 0);
    if (!cellCounts) return;
    const ParticleDispatchSize size = FoldParticleDispatch(count);
    // The groups are spread over x and y, and the shader is told the row width x.
    // GenerateCellIndices is given the same value and shape.
    ObjectCompute::BindUInt(effect, "DISPATCHGROUPCOUNT", size.x);
    Bind(effect, "RWCELLCOUNTBUFFER", cellCounts);
    DepthSortRun(effect, context, "GenerateCellCounts", size.x, size.y);
    // Unbound as output so that the scan can bind the same buffer as its input.
    Bind(effect, "RWCELLCOUNTBUFFER", nullptr);

    ScanCellCounts(context, cellCounts, cells);

    Bind(effect, "CELLCOUNTBUFFER", cellCounts);
    Bind(effect, "RWDRAWCALLBUFFER", m_drawArguments->GetTwin());
    // The pass writes the twin buffer, so the arguments are updated from it only when the pass was
    // really dispatched.
    if (DepthSortRun(effect, context, "GenerateRenderDispatchCall", 1, 1)) m_drawArguments->UpdateCountBuffer();
    Bind(effect, "RWDRAWCALLBUFFER", nullptr);

    // One entry for each particle plus one for each cell. The buffer is kept for use after Sort
    // and goes back at the next Sort or in the destructor.
    m_cellIndices = DepthSortBorrow(count + cells, 0);
    if (m_cellIndices) {
        ObjectCompute::BindUInt(effect, "DISPATCHGROUPCOUNT", size.x);
        Bind(effect, "RWCELLINDEXBUFFER", m_cellIndices);
        DepthSortRun(effect, context, "GenerateCellIndices", size.x, size.y);
        Bind(effect, "RWCELLINDEXBUFFER", nullptr);
    }
    // Unbound before it returns to the cache, so the effect no longer refers to a buffer that may
    // be lent out again.
    Bind(effect, "CELLCOUNTBUFFER", nullptr);
    ObjectCompute::GiveBack(cellCounts);
}

} // namespace Tessarine::Fwd
