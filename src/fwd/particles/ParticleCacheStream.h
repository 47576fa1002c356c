#pragma once
// A particle cache (".pcache") opened for playback: a 24-byte header
// (version, particle count, frame count, reserved, table area size, 0), a
// frame table of 32-byte entries at offset 24 in an area reserved for
// 30,000 of them, then each frame's position and colour blocks (raw or
// LZF-compressed, as the entry's flags say).
//
// An opened cache plays through eight frame slots that a prefetch worker
// fills ahead of use: each slot is a position buffer (N float4: x, y, z,
// life) and a colour buffer (N x four halves), staged for the worker and
// copied to the GPU when fetched. Once playback runs only the worker reads
// the file.
//
//   ParticleCacheStream::FramesAt(seconds, cache.GetFrameCount(), a, b, lerp);
//   int32_t slotA = cache.Fetch(a), slotB = cache.Fetch(b);
//   cache.Prefetch(a, 4);
//   bind(cache.GetSlot(slotA)->GetPositionBuffer(), ...);

#include "core/system/BaseStreamCacheFrame.h"
#include "core/system/FileStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

struct ParticleCacheFrameEntry {
    uint64_t m_offset = 0;
    uint32_t m_flags = 0; // bit 0: positions compressed, bit 1: colours compressed
    uint64_t m_positionSize = 0;
    uint64_t m_colourSize = 0;
};

// One frame slot: the staging and GPU position and colour buffers.
class ParticleCacheSlot : public Core::BaseStreamCacheFrame {
public:
    ParticleCacheSlot() = default;
    ~ParticleCacheSlot() override;

    // Makes the four buffers for the particle count: false when one cannot
    // be made.
    bool Create(uint32_t particles);
    // Maps the two staging buffers for writing when not mapped.
    bool Map() override;
    // Unmaps them and copies each into its GPU buffer.
    bool Upload() override;

    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_position; }
    D3D11::StructuredBuffer* GetColourBuffer() const { return m_colour; }

    // Written by the worker while the slot is being loaded.
    uint8_t* m_positionMemory = nullptr;
    uint8_t* m_colourMemory = nullptr;

private:
    D3D11::StructuredBuffer* m_stagingPosition = nullptr;
    D3D11::StructuredBuffer* m_stagingColour = nullptr;
    D3D11::StructuredBuffer* m_position = nullptr;
    D3D11::StructuredBuffer* m_colour = nullptr;
};

class ParticleCacheStream : public Core::FileStream {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kEntrySize = 32;
    static constexpr uint32_t kMaxFrames = 30000;
    static constexpr uint32_t kSlots = 8;
    static constexpr uint32_t kPositionSize = 16; // bytes a particle
    static constexpr uint32_t kColourSize = 8;
    // The most particles a cache may hold to be played.
    static constexpr uint32_t kMaxParticles = 1u << 22;
    // Cache frames are addressed at this many a second of playback time:
    // the rate the recorder writes them at (one frame every second step of
    // 1/60 s), so that a cache plays at the speed it was recorded.
    static constexpr float kFramesPerSecond = 30.0f;

    ParticleCacheStream();
    ~ParticleCacheStream() override;

    // Opens the file through the engine's file stream (from the disk only
    // when fromDisk is set), reads the header and frame table and starts
    // playback: false when it does not open, and (logged) for a header or
    // table that the file does not hold, a frame count beyond the table area
    // or slots that cannot be made. A cache without frames or particles is
    // never played, and without a GPU device playback is not available: both
    // open.
    bool Open(const std::string& path, bool fromDisk);
    // Stops playback and closes the file.
    void Close() override;

    uint32_t GetParticleCount() const { return m_particleCount; }
    uint32_t GetFrameCount() const { return uint32_t(m_frames.size()); }
    const std::vector<ParticleCacheFrameEntry>& GetFrameTable() const { return m_frames; }
    bool IsPlaying() const;

    // Reads a header and frame table from any stream (positioned at 0).
    bool ReadTable(Core::Stream& stream);

    // Queues frames first .. first + count - 1 (modulo the frame count).
    void Prefetch(uint32_t first, uint32_t count);
    // The slot (0 to 7) whose GPU buffers hold the frame (modulo the frame
    // count), waiting for it to be loaded; -1 when playback is not
    // available or the frame could not be read. The slot keeps the frame
    // until it is chosen for another.
    int32_t Fetch(uint32_t frame);
    ParticleCacheSlot* GetSlot(int32_t slot) const;

    // The two frames a playback time (seconds) falls between and the
    // fraction of the way from the first to the second: f = max(0, 30 t),
    // a = floor(f) mod count, b = a + 1 mod count, lerp = f - floor(f).
    // False (all 0) for a cache without frames.
    static bool FramesAt(float seconds, uint32_t frameCount, uint32_t& a, uint32_t& b, float& lerp);

private:
    class Prefetcher;
    friend class Prefetcher;
    using Core::FileStream::Open;

    bool StartPlayback();
    // Worker thread: reads one frame into the slot's mapped memory.
    bool LoadSlot(ParticleCacheSlot& slot, int32_t frame);
    bool ReadBlock(uint64_t stored, bool compressed, uint8_t* destination, uint64_t rawSize, int32_t frame,
                   const char* what);

    std::string m_path;
    uint64_t m_fileSize = 0;
    uint32_t m_particleCount = 0;
    std::vector<ParticleCacheFrameEntry> m_frames;
    std::unique_ptr<Prefetcher> m_prefetcher;
    std::vector<uint8_t> m_scratch; // worker only: one compressed block
};

} // namespace Tessarine::Fwd
