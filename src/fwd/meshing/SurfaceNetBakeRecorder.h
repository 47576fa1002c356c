#pragma once
// Collects the frames of a baked meshing animation. For each recorded frame
// the mesher writes one surface-net corner mask per grid cell (a 32-bit
// value, its low byte the mask, x fastest) into the buffer GetFrameBuffer
// hands out; the recorder keeps a ring of four such CPU-readable buffers and
// reads a frame back only when its slot comes round again (or at the end),
// so the CPU never waits on the frame the GPU was just given. At the end
// the surface cells of every frame are packed into a BakedSurfaceNet.
//
// One recorder serves one bake: GetFrameBuffer per frame, ReadBackPending
// once, BuildBakedSurfaceNet once, then Clear. The grid keeps one size, at
// most 256 cells a side (cell coordinates are bytes): another size is
// refused with a record and the recorder stays failed until Clear.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::TessarineResource {
class BakedSurfaceNet;
}

namespace Tessarine::Fwd {

class SurfaceNetBakeRecorder {
public:
    static constexpr uint32_t kSlots = 4;

    SurfaceNetBakeRecorder() = default;
    ~SurfaceNetBakeRecorder();
    SurfaceNetBakeRecorder(const SurfaceNetBakeRecorder&) = delete;
    SurfaceNetBakeRecorder& operator=(const SurfaceNetBakeRecorder&) = delete;

    // The buffer the next frame is written into (w x h x d 32-bit values);
    // a slot that still holds an earlier frame is read back first. Null
    // (and failed) for a grid size other than the first one's, outside
    // 1..256 a side, or a buffer that cannot be made.
    D3D11::StructuredBuffer* GetFrameBuffer(uint32_t width, uint32_t height, uint32_t depth);
    // Appends the slot's frame to the frame list.
    void ReadBackFrame(uint32_t slot);
    // Reads back every frame still held by the ring, oldest first.
    void ReadBackPending();
    // The recorded frames' surface cells (masks other than 0 and 255) with
    // the frame rate and the grid size; no grey bytes.
    void BuildBakedSurfaceNet(TessarineResource::BakedSurfaceNet& out, int32_t frameRate) const;
    // Releases the buffers and the frames; the recorder starts again.
    void Clear();

    bool HasFailed() const { return m_failed; }
    uint32_t GetFramesRequested() const { return m_frameCounter; }
    size_t GetFrameCount() const { return m_frames.size(); }
    // One mask byte per cell, x fastest.
    const std::vector<uint8_t>& GetFrame(size_t index) const { return m_frames[index]; }
    // The recording index (0 for the first frame requested) of each frame
    // read back, in read-back order.
    const std::vector<uint32_t>& GetReadBackOrder() const { return m_readBackOrder; }

private:
    std::array<D3D11::StructuredBuffer*, kSlots> m_slots{};
    std::array<uint32_t, kSlots> m_readBack{}; // 0 while a slot holds an unread frame
    std::array<uint32_t, kSlots> m_slotFrame{};
    uint32_t m_frameCounter = 0;
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<uint32_t> m_readBackOrder;
    uint32_t m_size[3] = {0, 0, 0};
    bool m_failed = false;
};

} // namespace Tessarine::Fwd
