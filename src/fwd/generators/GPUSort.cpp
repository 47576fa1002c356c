/*
 * Groups key/value pairs by cell through a chain of compute passes on one effect, each pass
 * reading what the one before it left in borrowed buffers. Sort counts the pairs of each cell,
 * turns those counts in place into addresses by way of coarser sums, then scatters the pairs into
 * the result. The count of dropped pairs travels separately: Sort copies it to a CPU-readable
 * buffer at its end, and CollectDroppedCount reads it in a later call. The cell count and shift
 * must be set before Sort, which hands both to the effect.
 */
#include "fwd/generators/GPUSort.h"

#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"

#include <utility>
#include <vector>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

const char* const kSource = "Renderer\\GPUSort";

BaseShader* g_sortEffect = nullptr;

} // namespace

// An object built before the render device exists gets no effect, and this is not tried again:
// Sort then returns null unless a user sets m_currentShader.
GPUSort::GPUSort()
{
    if (D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_sortEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    m_currentShader = m_effect;
}

GPUSort::~GPUSort()
{
    // Only the pointer to the shared effect is cleared; a shader set by a user is not owned here
    // and is not released.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_sortEffect);
}

bool GPUSort::IsValidCellCount(uint32_t cellCount)
{
    if (cellCount == 0) return false;
    // Each round checks one scan level and moves to the next coarser one. 16384 passes as 16384,
    // 256, 4; 100 fails at once, since it is above 64 and leaves a remainder of 36. Counts from 1
    // to 64 need no coarser level and skip the loop.
    for (uint32_t n = cellCount; n > kGroupSize; n /= kGroupSize)
        if (n % kGroupSize != 0) return false;
    return true;
}

bool GPUSort::SetCellCount(uint32_t cellCount)
{
    TESS_GUARD_FALSE(IsValidCellCount(cellCount), Error, kSource, "IsValidCellCount(cellCount)",
                     "Error: GPUSort cannot scan " << cellCount
                                                   << " cells (a multiple of 64 at every level but the last, "
                                                      "which holds at most 64); the count stays "
                                                   << m_cellCount << ".");
    m_cellCount = cellCount;
    return true;
}

uint32_t GPUSort::CollectDroppedCount(bool wait)
{
    // Nothing is pending before the first sort or after a count has been collected, so a second
    // call returns 0 and does not log again.
    if (!m_droppedPending || !m_droppedCopy) return 0;
    const auto* word = static_cast<const uint32_t*>(m_droppedCopy->LockRead(wait));
    // The pending flag stays set when the lock fails, so a later call can still fetch this count.
    if (!word) return 0;
    const uint32_t dropped = *word;
    m_droppedCopy->Unlock();
    m_droppedPending = false;
    // Out-of-range keys are a fault of the caller's data: said once per sort.
    if (dropped > 0)
        TESS_LOG(1, kSource, "")
            << "Warning: GPUSort dropped " << dropped << " pair(s) whose cell (key >> " << m_cellShift
            << ") is not below the cell count " << m_cellCount << ".";
    return dropped;
}

D3D11::StructuredBuffer* GPUSort::Sort(RenderContext* context, D3D11::StructuredBuffer* input)
{
    if (!m_currentShader) m_currentShader = m_effect;
    BaseShader* effect = m_currentShader;
    if (!effect) return nullptr;
    TESS_GUARD_NULL(input && input->GetElementCount() > 0 && input->GetElementSize() == sizeof(KeyValue),
                    Error, kSource, "input", "Error: GPUSort needs a buffer of 8-byte key/value pairs.");
    // Must come before the copy at the end of this sort, which overwrites the previous count.
    CollectDroppedCount(false);
    GpuMarker section("GPUSort");
    const uint32_t n = input->GetElementCount();

    OC::Bind(effect, "KEYVALUEBUFFER", input);
    OC::BindUInt(effect, "NUMSORTELEMENTS", n);
    OC::BindUInt(effect, "CELLBITSHIFT", m_cellShift);
    OC::BindUInt(effect, "NUMCELLS", m_cellCount);

    D3D11::StructuredBuffer* counts = OC::Borrow(m_cellCount, 4);
    D3D11::StructuredBuffer* dropped = OC::Borrow(1, 4);
    D3D11::StructuredBuffer* cursors = OC::Borrow(m_cellCount, 4);
    D3D11::StructuredBuffer* result = OC::Borrow(n, sizeof(KeyValue));
    if (!counts || !dropped || !cursors || !result) {
        for (D3D11::StructuredBuffer* b : {counts, dropped, cursors, result}) OC::GiveBack(b);
        TESS_LOG(2, kSource, "") << "Error: GPUSort could not borrow its buffers.";
        return nullptr;
    }
    // Borrowed buffers can hold values of an earlier use, while the tallies of this sort have to
    // start from zero.
    counts->ClearUnorderedAccessView(0);
    dropped->ClearUnorderedAccessView(0);
    cursors->ClearUnorderedAccessView(0);

    if (OC::HasTechnique(effect, "GenerateCellCounts")) {
        OC::Bind(effect, "RWCELLCOUNTBUFFER", counts);
        OC::Bind(effect, "RWDROPPEDCOUNTBUFFER", dropped);
        OC::Run(effect, "GenerateCellCounts", n, context);
        OC::Bind(effect, "RWDROPPEDCOUNTBUFFER", nullptr);
    }

    if (OC::HasTechnique(effect, "CountElements") && OC::HasTechnique(effect, "GenerateCellAddresses") &&
        OC::HasTechnique(effect, "GenerateCellAddresses0")) {
        std::vector<D3D11::StructuredBuffer*> levels{counts};
        // Adds a level for each further division by 64 that leaves more than one entry, each
        // summing groups of the level below. With 16384 cells the levels hold 16384, 256 and 4
        // counts; with 64 cells the fine counts are the only level.
        for (uint32_t size = m_cellCount / kGroupSize; size > 1; size /= kGroupSize) {
            D3D11::StructuredBuffer* level = OC::Borrow(size, 4);
            if (!level) break;
            level->ClearUnorderedAccessView(0xD15EA5EDu);
            OC::BindUInt(effect, "NUMCELLS", levels.back()->GetElementCount());
            OC::Bind(effect, "CELLCOUNTBUFFER", levels.back());
            OC::Bind(effect, "RWCELLCOUNTBUFFER", level);
            OC::Run(effect, "CountElements", levels.back()->GetElementCount(), context);
            levels.push_back(level);
        }
        {
            GpuMarker scan("GPUSortGenerateCellAddresses");
            // Runs from coarsest to finest, because a level needs the finished addresses of the
            // level above it. Each level is rewritten in place, so afterwards counts holds
            // addresses and no longer counts.
            for (size_t l = levels.size(); l-- > 0;) {
                const bool coarsest = l + 1 == levels.size();
                OC::Bind(effect, "CELLCOUNTBUFFER", coarsest ? nullptr : levels[l + 1]);
                OC::Bind(effect, "RWCELLCOUNTBUFFER", levels[l]);
                OC::BindUInt(effect, "NUMCELLS", levels[l]->GetElementCount());
                OC::Run(effect, coarsest ? "GenerateCellAddresses0" : "GenerateCellAddresses",
                        levels[l]->GetElementCount(), nullptr);
                // The coarser level has served its only reader. Index l + 1 is at least 1, so
                // counts itself is never returned here; the scatter still needs it.
                if (!coarsest) OC::GiveBack(levels[l + 1]);
            }
        }
        OC::BindUInt(effect, "NUMCELLS", m_cellCount);
        OC::Bind(effect, "CELLCOUNTBUFFER", counts);
    }

    if (OC::HasTechnique(effect, "GenerateCellIndices")) {
        OC::BindUInt(effect, "NUMCELLS", m_cellCount);
        // From here on counts is read as the start of the scatter, with the zeroed cursors as the
        // writable per-cell counters beside it.
        OC::Bind(effect, "CELLOFFSETBUFFER", counts);
        OC::Bind(effect, "RWCELLCOUNTBUFFER", cursors);
        OC::Bind(effect, "RWKEYVALUEBUFFER", result);
        OC::Run(effect, "GenerateCellIndices", n, context);
        // The pooled result may hold an earlier sort's pairs after the last one kept.
        OC::Bind(effect, "RWKEYVALUEBUFFER", result);
        OC::Run(effect, "FillEmptyEntries", n, context);
    }
    // The effect outlives this call and may be shared, so it must not keep buffers bound that go
    // back to the cache or that the caller will read.
    for (const char* semantic : {"KEYVALUEBUFFER", "CELLCOUNTBUFFER", "CELLOFFSETBUFFER", "RWCELLCOUNTBUFFER",
                                 "RWKEYVALUEBUFFER", "RWDROPPEDCOUNTBUFFER"})
        OC::Bind(effect, semantic, nullptr);

    // Created by the first sort and kept. If creation fails, the sort still returns its result,
    // and the next sort tries again.
    if (!m_droppedCopy) {
        Core::Ref<D3D11::StructuredBuffer> copy(new D3D11::StructuredBuffer());
        if (copy->CreateStaging(1, 4)) m_droppedCopy = std::move(copy);
    }
    if (m_droppedCopy) {
        // The copy is queued on the GPU after the counting pass, so dropped can be given back
        // right away and the CPU reads the number later.
        OC::Copy(m_droppedCopy.Get(), dropped);
        m_droppedPending = true;
    }
    OC::GiveBack(cursors);
    OC::GiveBack(counts);
    OC::GiveBack(dropped);
    return result;
}

} // namespace Tessarine::Fwd
