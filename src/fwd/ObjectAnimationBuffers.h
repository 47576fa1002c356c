#pragma once
// The GPU side of an object's per-point animation data: morph targets
// (per-point offsets) and chunked point caches (points that move rigidly
// with their chunk, whose chunk transforms for the current time are computed on the CPU).

#include "core/system/Ref.h"
#include "resource/BaseMorph.h"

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

class MDDChunkAnimation {
public:
    // Chunk transforms above this many are not animated (a record tells).
    static constexpr uint32_t kMaxChunks = 1u << 20;

    // Records of one chunk at one frame: three points (nine floats).
    uint32_t m_numFrames = 0;
    uint32_t m_numChunks = 0;
    uint32_t m_numPoints = 0;
    std::vector<float> m_restPositions;   // three a point
    std::vector<uint32_t> m_pointChunks;  // one a point
    std::vector<float> m_chunkPoints;     // frames x chunks x 9, frame-major
    std::vector<uint32_t> m_frameValues;  // one a frame

    // Releases buffers already held and makes the four again; false when
    // the data do not fit their counts.
    bool CreateGPUBuffers();
    // The chunk transforms between frames a and b at t (0 gives a, 1 gives b).
    void UpdateChunkMatrices(float t, uint32_t a, uint32_t b);
    // The transform of one chunk, rows applied to (x, y, z, 1) (what
    // UpdateChunkMatrices writes for it).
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
