#pragma once
// Records a GPU particle system frame by frame: each capture copies the
// system's position-life, velocity-time and shaded colour buffers into one
// of two staging slots, and the slot is read back into a CPU frame one
// capture later (the last two at Flush), so recording never waits on the
// GPU. The captured frames are then written as a particle cache
// (".pcache", the layout ParticleCacheStream plays), handed to the
// per-frame exporters, or baked into a particle animation.
//
//   recorder.Reset();
//   recorder.BeginFile(file);
//   for (each rendered frame) { recorder.Capture(buffers); recorder.WriteFrames(file); }
//   recorder.Flush(); recorder.WriteFrames(file); recorder.EndFile(file);

#include "fwd/particles/ParticleCacheStream.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::TessarineResource {
class BakedParticleAnimation;
}

namespace Tessarine::Fwd {

class ParticleGPUBufferSet;

// One captured frame of N particles.
struct ParticleCacheFrame {
    std::vector<float> m_positions;  // 4 N: x, y, z, remaining life
    std::vector<float> m_velocities; // 4 N: x, y, z, birth life
    std::vector<uint32_t> m_colours; // 2 N: shaded colour as four halves
};

class ParticleCacheRecorder {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kTableAreaSize = ParticleCacheStream::kMaxFrames * ParticleCacheStream::kEntrySize;
    static constexpr uint32_t kFramesPerSecond = uint32_t(ParticleCacheStream::kFramesPerSecond);

    ParticleCacheRecorder();
    ~ParticleCacheRecorder();
    ParticleCacheRecorder(const ParticleCacheRecorder&) = delete;
    ParticleCacheRecorder& operator=(const ParticleCacheRecorder&) = delete;

    // Empties the captured frames, the frame table and the staging slots.
    void Reset();
    // Copies a system's position-life, velocity-time and shaded colour
    // buffers into the next staging slot (reading back the capture that
    // slot still holds first); the number of this capture, or -1 when a
    // buffer is missing, the lengths disagree or no device is available.
    int32_t Capture(D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* velocities,
                    D3D11::StructuredBuffer* colours);
    // The same from a particle system's buffer set.
    int32_t Capture(const ParticleGPUBufferSet& buffers);
    // Reads back the captures still in staging memory, the older first.
    void Flush();
    // A frame captured on the CPU; its arrays must hold N particles (the
    // first frame sets N): false, and the frame dropped, otherwise.
    bool AddFrame(ParticleCacheFrame frame);

    // The header with no frames and the zeroed table area; false when the
    // stream takes fewer bytes.
    bool BeginFile(Core::Stream& stream);
    // Writes every captured frame (each block LZF-compressed when that
    // halves it), adds them to the table and frees them. The table holds
    // 30,000 frames: frames past it are dropped (logged) rather than
    // written over the frame data.
    bool WriteFrames(Core::Stream& stream);
    // Rewrites the header with the final frame count and the table.
    bool EndFile(Core::Stream& stream);

    // The particles whose index modulo 256 is below 256 f (f clamped to
    // [0, 1]), one track each over the captured frames: position and the
    // shaded colour as 8-bit channels (blue lowest, then green, red,
    // alpha), 30 frames a second.
    void MakeBakedAnimation(float fraction, TessarineResource::BakedParticleAnimation& result) const;

    const std::vector<ParticleCacheFrame>& GetFrames() const { return m_frames; }
    // Hands the captured frames over, leaving none.
    std::vector<ParticleCacheFrame> TakeFrames();
    uint32_t GetParticleCount() const { return m_particleCount; }
    uint32_t GetWrittenFrameCount() const { return uint32_t(m_table.size()); }

    // The shaded colour of a particle (two words of four halves: red low
    // and blue high in the first, green low and alpha high in the second)
    // as one word of 8-bit channels, blue in bits 0-7, green 8-15, red
    // 16-23, alpha 24-31.
    static uint32_t PackColour(const uint32_t halves[2]);

private:
    struct Slot {
        D3D11::StructuredBuffer* m_buffers[3] = {nullptr, nullptr, nullptr}; // positions, velocities, colours
        bool m_unread = false;
    };
    void ReadBack(Slot& slot);
    void ReleaseSlots();

    Slot m_slots[2];
    uint32_t m_captures = 0;
    uint32_t m_particleCount = 0;
    std::vector<ParticleCacheFrame> m_frames;
    std::vector<ParticleCacheFrameEntry> m_table;
    std::vector<uint8_t> m_scratch;
};

} // namespace Tessarine::Fwd
