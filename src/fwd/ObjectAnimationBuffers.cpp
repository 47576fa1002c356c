/*
 * Uploads morph offsets and chunk animation data to structured buffers and works out the chunk
 * transforms on the CPU. CreateGPUBuffers checks the arrays against the counts and must succeed
 * before UpdateChunkMatrices, which indexes m_chunkPoints without further size checks and fills
 * the matrix buffer made there.
 */
#include "fwd/ObjectAnimationBuffers.h"

#include "core/system/LogMessage.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/ObjectComputePass.h"

#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "MDDChunkAnimation";

void Normalise(float v[3])
{
    // A zero vector stays zero instead of being divided by zero.
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f)
        for (int k = 0; k < 3; ++k) v[k] /= l;
}

} // namespace

bool Morph::CreateGPUBuffer()
{
    if (m_pointOffsetBuffer) return true;
    const uint32_t points = m_numPoints > 0 ? uint32_t(m_numPoints) : 0;
    // Three floats are needed for each point: 100 points take 300 offsets, or 1200 bytes. Surplus
    // offsets are not uploaded.
    if (points == 0 || m_offsets.size() < size_t(points) * 3) return false;
    m_pointOffsetBuffer.Reset(ObjectCompute::Make(points * 3, 4, m_offsets.data()));
    return m_pointOffsetBuffer != nullptr;
}

bool MDDChunkAnimation::CreateGPUBuffers()
{
    m_chunkPointBuffer.Reset();
    m_restPositionBuffer.Reset();
    m_pointChunkBuffer.Reset();
    m_chunkMatrixBuffer.Reset();
    const uint64_t records = uint64_t(m_numFrames) * m_numChunks;
    // Testing the chunk limit first keeps records * 9 within 64 bits; the last test keeps it
    // within the 32-bit element count passed to Make.
    if (m_numChunks > kMaxChunks || records * 9 > m_chunkPoints.size() || m_restPositions.size() < size_t(m_numPoints) * 3 ||
        m_pointChunks.size() < m_numPoints || records * 9 > 0xFFFFFFFFull) {
        TESS_LOG(2, kSource, "") << "Error: the chunk animation's data do not fit its counts (" << m_numFrames
                                 << " frames, " << m_numChunks << " chunks, " << m_numPoints << " points).";
        return false;
    }
    m_chunkPointBuffer.Reset(ObjectCompute::Make(uint32_t(records * 9), 4, m_chunkPoints.data()));
    m_restPositionBuffer.Reset(ObjectCompute::Make(m_numPoints * 3, 4, m_restPositions.data()));
    m_pointChunkBuffer.Reset(ObjectCompute::Make(m_numPoints, 4, m_pointChunks.data()));
    // Four 16-byte rows for each chunk: 10 chunks take 40 elements, 640 bytes. The member takes
    // the buffer only if Create succeeds; otherwise it stays null and UpdateChunkMatrices does
    // nothing.
    auto* matrices = new D3D11::StructuredBuffer();
    if (m_numChunks > 0 && matrices->Create(m_numChunks * 4, 16, true, false, nullptr)) m_chunkMatrixBuffer.Reset(matrices);
    else matrices->Release();
    return true;
}

void MDDChunkAnimation::ChunkTransform(const float p[9], float rows[16])
{
    // Origin at the first point; x towards the second; y towards the third,
    // made square to x; z = x cross y.
    float x[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
    Normalise(x);
    float y[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
    // Removes the part of y that lies along x. Points (1,2,3), (3,2,3), (2,5,3) give x = (1,0,0),
    // y = (1,3,0) and d = 1, so y becomes (0,3,0), then (0,1,0), and z is (0,0,1). The first row
    // is (1,0,0,1).
    const float d = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    for (int k = 0; k < 3; ++k) y[k] -= d * x[k];
    Normalise(y);
    const float z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // Rows of the transposed (column-vector) form: row r = (x[r], y[r], z[r], origin[r]).
    for (int r = 0; r < 3; ++r) {
        rows[4 * r] = x[r];
        rows[4 * r + 1] = y[r];
        rows[4 * r + 2] = z[r];
        rows[4 * r + 3] = p[r];
    }
    rows[12] = rows[13] = rows[14] = 0.0f;
    rows[15] = 1.0f;
}

void MDDChunkAnimation::UpdateChunkMatrices(float t, uint32_t a, uint32_t b)
{
    if (!m_chunkMatrixBuffer || a >= m_numFrames || b >= m_numFrames) return;
    auto* out = static_cast<float*>(m_chunkMatrixBuffer->Lock());
    if (!out) return;
    for (uint32_t c = 0; c < m_numChunks; ++c) {
        // Frame-major: with 10 chunks, chunk 3 of frame 2 starts at (2 * 10 + 3) * 9 = 207.
        const float* ra = &m_chunkPoints[(size_t(a) * m_numChunks + c) * 9];
        const float* rb = &m_chunkPoints[(size_t(b) * m_numChunks + c) * 9];
        float blended[9];
        // Blends the points, not the finished matrices, so the axes are made unit length and
        // square again at every t.
        for (int k = 0; k < 9; ++k) blended[k] = ra[k] * (1.0f - t) + rb[k] * t;
        ChunkTransform(blended, out + size_t(c) * 16);
    }
    m_chunkMatrixBuffer->Unlock();
}

} // namespace Tessarine::Fwd
