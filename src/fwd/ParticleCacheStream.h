#pragma once
// A particle cache (".pcache") opened for playback: a 24-byte header
// (version, particle count, frame count, reserved, table area size, 0), a
// frame table of 32-byte entries at offset 24 in an area reserved for
// 30,000 of them, then each frame's position and colour blocks (raw or
// LZF-compressed, as the entry's flags say).
//
// This side opens the file and keeps its header and frame table; the slots
// that stream frames into GPU buffers belong to the particle cache emitter.

#include "core/system/FileStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Fwd {

struct ParticleCacheFrameEntry {
    uint64_t m_offset = 0;
    uint32_t m_flags = 0; // bit 0: positions compressed, bit 1: colours compressed
    uint64_t m_positionSize = 0;
    uint64_t m_colourSize = 0;
};

class ParticleCacheStream : public Core::FileStream {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kEntrySize = 32;
    static constexpr uint32_t kMaxFrames = 30000;

    ParticleCacheStream() = default;
    ~ParticleCacheStream() override = default;

    // Opens the file through the engine's file stream (from the disk only
    // when fromDisk is set) and reads the header and frame table: false when
    // it does not open, and (logged) for a header or table that the file
    // does not hold or a frame count beyond the table area.
    bool Open(const std::string& path, bool fromDisk);

    uint32_t GetParticleCount() const { return m_particleCount; }
    uint32_t GetFrameCount() const { return uint32_t(m_frames.size()); }
    const std::vector<ParticleCacheFrameEntry>& GetFrameTable() const { return m_frames; }

    // Reads a header and frame table from any stream (positioned at 0).
    bool ReadTable(Core::Stream& stream);

private:
    using Core::FileStream::Open;

    uint32_t m_particleCount = 0;
    std::vector<ParticleCacheFrameEntry> m_frames;
};

} // namespace Tessarine::Fwd
