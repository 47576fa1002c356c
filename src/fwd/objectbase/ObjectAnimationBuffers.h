#pragma once
// The GPU side of an object's per-point animation data: morph targets
// (per-point offsets) and chunked point caches (points that move rigidly
// with their chunk, whose chunk transforms for the current time are computed on the CPU).

#include "core/system/Ref.h"
#include "resource/BaseMorph.h"
#include "resource/MDDFile.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class Morph : public TessarineResource::BaseMorph {
public:
    // Creates the offsets buffer (point count x 12 bytes) once.
    void Upload() override { CreateGPUBuffer(); }
    bool CreateGPUBuffer();
    D3D11::StructuredBuffer* GetPointOffsetBuffer() const { return m_pointOffsetBuffer; }

private:
    Core::Ref<D3D11::StructuredBuffer> m_pointOffsetBuffer;
};

// A chunk animation as loaded (the base's counts and arrays) with four
// buffers on the GPU: the reference points of every chunk and frame, the
// points' positions in their chunk's rest frame, the chunk of every point,
// and the chunk transforms of the current time (written on the CPU).
class MDDChunkAnimation : public TessarineResource::MDDChunkAnimation {
public:
    // Chunk transforms above this many are not animated (a record tells).
    static constexpr uint32_t kMaxChunks = 1u << 20;

    MDDChunkAnimation() = default;
    MDDChunkAnimation(const MDDChunkAnimation&) = delete;
    MDDChunkAnimation& operator=(const MDDChunkAnimation&) = delete;

    // Run at the end of every load: the four buffers.
    bool CreateGPUData() override { return CreateGPUBuffers(); }
    // Releases buffers already held and makes the four again; false when
    // the data do not fit their counts.
    bool CreateGPUBuffers();
    // The chunk transforms between frames a and b at t (0 gives a, 1 gives b).
    void UpdateChunkMatrices(float t, uint32_t a, uint32_t b);
    // The transform of one chunk from its three reference points: the
    // loader's chunk frame, transposed, so that rows 0 to 2 applied to
    // (x, y, z, 1) give the point (what UpdateChunkMatrices writes for it).
    static void ChunkTransform(const float blended[9], float rows[16]);

    D3D11::StructuredBuffer* GetChunkPointBuffer() const { return m_chunkPointBuffer; }
    D3D11::StructuredBuffer* GetRestPositionBuffer() const { return m_restPositionBuffer; }
    D3D11::StructuredBuffer* GetPointChunkBuffer() const { return m_pointChunkBuffer; }
    D3D11::StructuredBuffer* GetChunkMatrixBuffer() const { return m_chunkMatrixBuffer; }

private:
    Core::Ref<D3D11::StructuredBuffer> m_chunkPointBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_restPositionBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_pointChunkBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_chunkMatrixBuffer;
};

} // namespace Tessarine::Fwd
