/*
 * Turns grids of corner masks into one packed list of surface cells. A frame passes through three
 * forms: a ring slot's staging buffer, a byte grid in m_frames, and a range in the baked net's
 * cell list. The frame counter drives the ring, its low bits picking the slot and its full value
 * naming the frame. Packing sees only frames already read back, so ReadBackPending has to run
 * before BuildBakedSurfaceNet.
 */
#include "fwd/meshing/SurfaceNetBakeRecorder.h"

#include "core/system/LogMessage.h"
#include "d3d11/StructuredBuffer.h"
#include "resource/BakedSurfaceNet.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

const char* const kRecorderSource = "SurfaceNetBakeRecorder";

} // namespace

SurfaceNetBakeRecorder::~SurfaceNetBakeRecorder() { Clear(); }

D3D11::StructuredBuffer* SurfaceNetBakeRecorder::GetFrameBuffer(uint32_t width, uint32_t height, uint32_t depth)
{
    if (m_failed) return nullptr;
    using Net = TessarineResource::BakedSurfaceNet;
    const uint32_t limit = uint32_t(Net::kMaxGridSize);
    if (width < 1 || height < 1 || depth < 1 || width > limit || height > limit || depth > limit) {
        TESS_LOG(2, kRecorderSource, "grid") << "bake stopped: grid " << width << " x " << height << " x " << depth
                                             << " is outside 1.." << limit << " cells a side";
        m_failed = true;
        return nullptr;
    }
    // The first request fixes the grid, because ReadBackFrame sizes each frame, older ones still
    // in the ring included, from the one m_size.
    if (m_frameCounter > 0 && (width != m_size[0] || height != m_size[1] || depth != m_size[2])) {
        TESS_LOG(2, kRecorderSource, "grid")
                << "bake stopped: the grid changed from " << m_size[0] << " x " << m_size[1] << " x " << m_size[2]
                << " to " << width << " x " << height << " x " << depth << " between recorded frames";
        m_failed = true;
        return nullptr;
    }
    m_size[0] = width;
    m_size[1] = height;
    m_size[2] = depth;
    // The mask acts as a remainder because kSlots is a power of two: frame 5 gives 5 & 3 = 1, the
    // slot frame 1 used.
    const uint32_t slot = m_frameCounter & (kSlots - 1);
    if (!m_slots[slot]) {
        auto* buffer = new D3D11::StructuredBuffer();
        if (!buffer->CreateStaging(width * height * depth, 4)) {
            buffer->Release();
            TESS_LOG(2, kRecorderSource, "buffer")
                    << "bake stopped: no buffer for a frame of " << width * height * depth << " cells";
            m_failed = true;
            return nullptr;
        }
        m_slots[slot] = buffer;
    } else if (!m_readBack[slot]) {
        // The old frame has to be copied out before the slot is handed over for new writes.
        ReadBackFrame(slot);
    }
    m_slotFrame[slot] = m_frameCounter++;
    m_readBack[slot] = 0;
    return m_slots[slot];
}

void SurfaceNetBakeRecorder::ReadBackFrame(uint32_t slot)
{
    if (slot >= kSlots || !m_slots[slot]) return;
    const size_t cells = size_t(m_size[0]) * m_size[1] * m_size[2];
    // The grid starts as zeros and is appended even when the lock fails, so later frames keep
    // their place in the animation.
    std::vector<uint8_t> grid(cells, 0);
    if (const auto* values = static_cast<const uint32_t*>(m_slots[slot]->LockRead(true))) {
        for (size_t i = 0; i < cells; ++i) grid[i] = uint8_t(values[i] & 0xFF);
        m_slots[slot]->Unlock();
    } else {
        TESS_LOG(2, kRecorderSource, "read") << "a recorded frame could not be read back; it is kept empty";
    }
    m_readBack[slot] = 1;
    m_frames.push_back(std::move(grid));
    m_readBackOrder.push_back(m_slotFrame[slot]);
}

void SurfaceNetBakeRecorder::ReadBackPending()
{
    for (uint32_t k = 0; k < kSlots; ++k) {
        // The next slot to be reused holds the oldest frame. After 6 requests the walk visits
        // slots 2, 3, 0, 1 with frames 2, 3, 4, 5; after 2 requests slots 2 and 3 are still null
        // and are skipped.
        const uint32_t slot = (m_frameCounter + k) & (kSlots - 1);
        if (m_slots[slot] && !m_readBack[slot]) ReadBackFrame(slot);
    }
}

void SurfaceNetBakeRecorder::BuildBakedSurfaceNet(TessarineResource::BakedSurfaceNet& out, int32_t frameRate) const
{
    using Net = TessarineResource::BakedSurfaceNet;
    const int32_t w = int32_t(m_size[0]), h = int32_t(m_size[1]), d = int32_t(m_size[2]);
    size_t total = 0;
    std::vector<int32_t> counts;
    counts.reserve(m_frames.size());
    for (const std::vector<uint8_t>& frame : m_frames) {
        counts.push_back(Net::CountCells(frame.data(), w, h, d));
        total += size_t(counts.back());
    }
    out.m_frames.assign(m_frames.size(), Net::FrameRange{0, 0});
    out.m_cells.assign(total, 0);
    // first is the running start in the shared cell list: frames of 3, 0 and 5 cells get the
    // ranges {0, 3}, {3, 0} and {3, 5}, and largest ends as 5.
    int32_t first = 0, largest = 0;
    for (size_t f = 0; f < m_frames.size(); ++f) {
        const int32_t n = Net::PackCells(out.m_cells.data() + first, m_frames[f].data(), w, h, d);
        out.m_frames[f] = Net::FrameRange{first, n};
        first += n;
        largest = std::max(largest, n);
    }
    out.m_numFrames = int32_t(m_frames.size());
    out.m_largestFrame = largest;
    out.m_frameRate = frameRate;
    out.m_gridSize[0] = w;
    out.m_gridSize[1] = h;
    out.m_gridSize[2] = d;
    out.m_shades.assign(total, 255);
    out.m_hasShades = false;
}

// This alone resets m_failed. Buffers handed out by GetFrameBuffer are released here, so callers
// must drop their pointers first.
void SurfaceNetBakeRecorder::Clear()
{
    for (D3D11::StructuredBuffer*& slot : m_slots) {
        if (slot) slot->Release();
        slot = nullptr;
    }
    m_readBack.fill(0);
    m_slotFrame.fill(0);
    m_frameCounter = 0;
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_readBackOrder.clear();
    m_failed = false;
    m_size[0] = m_size[1] = m_size[2] = 0;
}

} // namespace Tessarine::Fwd
