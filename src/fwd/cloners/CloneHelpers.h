#pragma once
// The GPU helper that every cloner embeds (and that a few other nodes with
// buffers of CloneInstance records use for effectors). It turns a buffer of
// records into the per-clone matrices the render pass draws instanced,
// multiplies a nested cloner's records by its parent's clones, computes
// indirect dispatch arguments from GPU counts (no count travels back to the
// CPU) and recovers each clone's previous-frame matrix for motion vectors.
// It keeps the cloner's clone-instance contexts ("records") of this frame
// and of the previous one; the records' buffers are the render-target
// cache's and go back to it at the next EndFrame or at ReleaseContexts.

#include "core/system/Ref.h"
#include "fwd/familybase/CloneInstanceContext.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class CloneHelpers {
public:
    // Threads per group of every clone kernel.
    static constexpr uint32_t kGroupSize = 64;
    // The most records one indirect dispatch covers.
    static constexpr uint32_t kMaxDispatchRecords = 1048576;
    // Bytes of one CloneInstance record.
    static constexpr uint32_t kCloneRecordSize = 184;
    // Marks a record removed by an effector (its m_index).
    static constexpr uint32_t kKilledIndex = 0xFFFFFFFFu;
    // A previous-index entry with no clone written at that index.
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

    CloneHelpers();
    ~CloneHelpers();
    CloneHelpers(const CloneHelpers&) = delete;
    CloneHelpers& operator=(const CloneHelpers&) = delete;

    // A structured buffer from the render-target cache (its counter reset
    // when it has one), or null.
    static D3D11::StructuredBuffer* Borrow(uint32_t count, uint32_t elementSize, bool counter);
    // Effect values by semantic; nothing when the effect lacks it.
    static void SetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& value);
    static void SetFloat3(BaseShader* effect, const char* semantic, float x, float y, float z);

    // Runs a generation technique over `threads` clone indices appending to
    // records (a buffer with a counter); count's first entry then holds the
    // records written. The engine's kernels add each group's records to
    // count ("RWCLONECOUNTBUFFER", cleared first); an effect without that
    // buffer appends through the records' counter, copied into count.
    // False when the effect lacks the technique (count then holds 0).
    static bool RunGeneration(BaseShader* effect, const char* technique, uint32_t threads, RenderContext* context,
                              D3D11::StructuredBuffer* records, D3D11::StructuredBuffer* count);

    // The routing hash of the "Random" spawn mode (32-bit wrap-around):
    // n = 2 index; n ^= n << 13; v = n (n n 15731 + 789221) + 1376312589;
    // (v >> 1) & 0x3FFFFFFF. The kernel uses the same.
    static uint32_t Hash(uint32_t index);

    // Writes ceil(min(count[0], kMaxDispatchRecords) / 64), 1, 1 into the
    // helper's effector argument buffer (made on first use) and returns it,
    // or null when the device cannot make it. The buffer stays the helper's.
    D3D11::DrawIndirectArgumentBuffer* GetDispatchArguments(D3D11::StructuredBuffer* countBuffer);

    // Stores a copy of the record as the next record of this frame; when the
    // previous frame has a record at the same index, the copy's previous
    // clone transform is that record's clone transform.
    void AddContext(const CloneInstanceContext& record);

    // Builds the record's matrices from the clone-instance records: one
    // matrix per record whose child selector (SelectChild of m_index with
    // the stride, hashed under spawn mode 2) equals indexOffset and that is
    // not removed, appended to the record's transform buffer with its
    // inverse transpose, colour (when colours) and previous-index entry.
    // The render context's world matrix must be the cloner's. The record's
    // count buffer then holds the number of matrices written (never more
    // than its transform buffer holds).
    void GenerateCloneTransforms(RenderContext* context, CloneInstanceContext& record,
                                 D3D11::StructuredBuffer* cloneBuffer, uint32_t indexOffset, uint32_t indexStride,
                                 D3D11::StructuredBuffer* countBuffer, bool colours, int32_t spawnMode);

    // Replaces the records by one copy per clone of the parent context (a
    // cloner drawn as a clone of another): parent clone p and record j give
    // a record with parent transform childClonerTransform x P and parent
    // index round(P[3][3]) x count. cloneBuffer and countBuffer then name
    // new borrowed buffers (the old ones go back to the cache). Nothing
    // without the effect or the parent's transform buffer.
    void CloneClones(RenderContext* context, D3D11::StructuredBuffer*& cloneBuffer,
                     D3D11::StructuredBuffer*& countBuffer, const Core::Matrix44& childClonerTransform,
                     const CloneInstanceContext& parent);

    // Fills the record's previous-transform buffer: for each matrix, the
    // previous frame's matrix of the same clone index, else the matrix
    // itself (a new clone does not move). Nothing unless both records hold
    // transforms and the record a previous-transform buffer.
    void RemapToCurrentFrameIndices(RenderContext* context, CloneInstanceContext& record,
                                    const CloneInstanceContext& previous);

    // Returns every buffer of this frame's records to the cache and empties
    // both record lists. Owners call it from ReleaseFrameResources and their
    // destructor.
    void ReleaseContexts();
    // Releases the previous frame's records and makes this frame's records
    // the previous ones. Owners call it from their post-render clean-up.
    void EndFrame();

    uint32_t GetNumContexts() const { return uint32_t(m_contexts.size()); }
    uint32_t GetNumPreviousContexts() const { return uint32_t(m_previousContexts.size()); }
    // A copy of record i of this / the previous frame; null past the end.
    const CloneInstanceContext* GetContext(uint32_t i) const;
    const CloneInstanceContext* GetPreviousContext(uint32_t i) const;

    // The shared "CloneHelpersShader" effect this helper holds, taken on
    // first use (null when it cannot be made).
    BaseShader* AcquireEffect();

    // True at the first call only: a cloner with nothing to clone says so
    // once, not at every frame.
    bool TakeNoChildrenReport()
    {
        const bool first = !m_reportedNoChildren;
        m_reportedNoChildren = true;
        return first;
    }

private:
    bool WriteOwnDispatch(D3D11::StructuredBuffer* countBuffer);
    D3D11::GenerateDrawCall* GetGenerateDrawCall();

    Core::Ref<D3D11::GenerateDrawCall> m_generateDrawCall;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_ownArguments;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_effectorArguments;
    BaseShader* m_effect = nullptr; // one reference on the shared effect
    std::vector<CloneInstanceContext> m_contexts;
    std::vector<CloneInstanceContext> m_previousContexts;
    bool m_reportedNoChildren = false;
};

} // namespace Tessarine::Fwd
