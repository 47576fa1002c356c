/*
 * Moves morph offsets and chunk animation data into structured buffers and refreshes the chunk
 * transforms for a moment between two frames. CreateGPUBuffers has to succeed first: it checks the
 * arrays against their counts, uploads the fixed data and makes the matrix buffer empty.
 * UpdateChunkMatrices then fills that buffer, blending each chunk's reference points and passing
 * them through ChunkTransform.
 */
#include "fwd/objectbase/ObjectAnimationBuffers.h"

#include "core/system/LogMessage.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "MDDChunkAnimation";

} // namespace

bool Morph::CreateGPUBuffer()
{
    // A buffer made earlier is kept, so offsets changed since then are not uploaded by another
    // call.
    if (m_pointOffsetBuffer) return true;
    const uint32_t points = m_numPoints > 0 ? uint32_t(m_numPoints) : 0;
    if (points == 0 || m_offsets.size() < size_t(points) * 3) return false;
    m_pointOffsetBuffer.Reset(ObjectCompute::Make(points * 3, 4, m_offsets.data()));
    return m_pointOffsetBuffer != nullptr;
}

bool MDDChunkAnimation::CreateGPUBuffers()
{
    // Dropped before the checks, so a refused animation leaves no buffers from earlier data
    // behind.
    m_chunkPointBuffer.Reset();
    m_restPositionBuffer.Reset();
    m_pointChunkBuffer.Reset();
    m_chunkMatrixBuffer.Reset();
    const uint64_t frames = uint64_t(std::max(m_numFrames, 0)), chunks = uint64_t(std::max(m_numChunks, 0));
    const uint64_t points = uint64_t(std::max(m_numPoints, 0));
    const uint64_t records = frames * chunks;
    // Each frame holds nine floats per chunk, three points of three coordinates: 100 frames of 20
    // chunks need 18,000. That total must also fit the 32-bit element count used for the buffer.
    if (m_numFrames < 0 || m_numChunks < 0 || m_numPoints < 0 || chunks > kMaxChunks ||
        records * 9 > m_referencePositions.size() || m_localPositions.size() < points * 3 ||
        m_chunkOfPoint.size() < points || records * 9 > 0xFFFFFFFFull) {
        TESS_LOG(2, kSource, "") << "Error: the chunk animation's data do not fit its counts (" << m_numFrames
                                 << " frames, " << m_numChunks << " chunks, " << m_numPoints << " points).";
        return false;
    }
    // A point naming a chunk that is not there would read past the
    // transforms: refused here as the file reader refuses it.
    for (size_t p = 0; p < points; ++p)
        if (m_chunkOfPoint[p] < 0 || uint64_t(m_chunkOfPoint[p]) >= chunks) {
            TESS_LOG(2, kSource, "") << "Error: point " << p << " of the chunk animation names a chunk it does not have.";
            return false;
        }
    if (records > 0) m_chunkPointBuffer.Reset(ObjectCompute::Make(uint32_t(records * 9), 4, m_referencePositions.data()));
    if (points > 0) {
        m_restPositionBuffer.Reset(ObjectCompute::Make(uint32_t(points * 3), 4, m_localPositions.data()));
        m_pointChunkBuffer.Reset(ObjectCompute::Make(uint32_t(points), 4, m_chunkOfPoint.data()));
    }
    auto* matrices = new D3D11::StructuredBuffer();
    // Four rows of 16 bytes per chunk. If the buffer is not made the member stays null, and
    // UpdateChunkMatrices then does nothing.
    if (chunks > 0 && matrices->Create(uint32_t(chunks * 4), 16, true, false, nullptr)) m_chunkMatrixBuffer.Reset(matrices);
    else matrices->Release();
    return true;
}

void MDDChunkAnimation::ChunkTransform(const float p[9], float rows[16])
{
    const Core::Matrix44 frame = TessarineResource::ChunkFrame(p, p + 3, p + 6);
    // Written transposed: rows[3] takes m[3][0].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows[4 * r + c] = frame.m[c][r];
}

void MDDChunkAnimation::UpdateChunkMatrices(float t, uint32_t a, uint32_t b)
{
    const uint32_t frames = uint32_t(std::max(m_numFrames, 0)), chunks = uint32_t(std::max(m_numChunks, 0));
    if (!m_chunkMatrixBuffer || a >= frames || b >= frames ||
        (size_t(frames) * chunks * 9) > m_referencePositions.size())
        return;
    auto* out = static_cast<float*>(m_chunkMatrixBuffer->Lock());
    if (!out) return;
    for (uint32_t c = 0; c < chunks; ++c) {
        // Records run chunk by chunk within a frame: with 20 chunks, chunk 5 of frame 2 starts at
        // float (2 * 20 + 5) * 9 = 405.
        const float* ra = &m_referencePositions[(size_t(a) * chunks + c) * 9];
        const float* rb = &m_referencePositions[(size_t(b) * chunks + c) * 9];
        float blended[9];
        // The points are blended, not the matrices, so each transform is still built by ChunkFrame
        // from three points. A coordinate of 2 in a and 6 in b gives 3 at t = 0.25.
        for (int k = 0; k < 9; ++k) blended[k] = ra[k] * (1.0f - t) + rb[k] * t;
        ChunkTransform(blended, out + size_t(c) * 16);
    }
    m_chunkMatrixBuffer->Unlock();
}

} // namespace Tessarine::Fwd
