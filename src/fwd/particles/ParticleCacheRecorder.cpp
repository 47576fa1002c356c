/*
 * Records particle buffers frame by frame and turns the recording into a cache stream or a baked
 * animation. Capture copies the GPU buffers into one of two staging slots, and ReadBack moves a
 * slot's contents into m_frames when the slot is needed again or when Flush is called; Flush must
 * therefore come before the frames are used, or the last two captures are absent. A stream is made
 * by BeginFile, then one or more WriteFrames calls, then EndFile, which fills in what BeginFile
 * reserved. The first capture or added frame fixes the particle count, and it holds until Reset.
 */
#include "fwd/particles/ParticleCacheRecorder.h"

#include "core/renderer/ExrDecoder.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/BakedParticleAnimation.h"

#include <lzf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

const char* const kSource = "ParticleGPUCache";

// Element sizes of the three captured buffers.
constexpr uint32_t kElementSizes[3] = {16, 16, 8};

// Stores the lowest byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

void Put64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(value >> (8 * i));
}

bool WriteAll(Core::Stream& stream, const void* data, uint64_t size)
{
    // An empty block succeeds without touching the stream.
    return size == 0 || stream.Write(data, size) == size;
}

bool WriteHeader(Core::Stream& stream, uint32_t particles, uint32_t frames)
{
    // The array starts zeroed, so bytes that are not set below, such as 12 to 15, are written as
    // zero.
    uint8_t header[ParticleCacheStream::kHeaderSize] = {};
    Put32(header, ParticleCacheRecorder::kVersion);
    Put32(header + 4, particles);
    Put32(header + 8, frames);
    Put32(header + 16, ParticleCacheRecorder::kTableAreaSize);
    return WriteAll(stream, header, sizeof(header));
}

// Values are clamped to 0..1 and truncated rather than rounded: 0.5 gives 127, and anything from 1
// up, infinity included, gives 255.
uint8_t Channel(uint16_t half)
{
    const float value = Core::HalfToFloat(half);
    // NaN counts as 0.
    return uint8_t(value > 0.0f ? std::min(value, 1.0f) * 255.0f : 0.0f);
}

} // namespace

ParticleCacheRecorder::ParticleCacheRecorder() = default;

ParticleCacheRecorder::~ParticleCacheRecorder()
{
    ReleaseSlots();
}

// Captures that have not been read back yet are lost here; call Flush first to keep them.
void ParticleCacheRecorder::ReleaseSlots()
{
    for (Slot& slot : m_slots) {
        for (D3D11::StructuredBuffer*& buffer : slot.m_buffers)
            if (buffer) {
                buffer->Release();
                buffer = nullptr;
            }
        slot.m_unread = false;
    }
}

// Zeroing the particle count is what allows the next recording to use a different number of
// particles.
void ParticleCacheRecorder::Reset()
{
    ReleaseSlots();
    m_captures = 0;
    m_particleCount = 0;
    m_frames.clear();
    m_table.clear();
    m_scratch.clear();
}

// Returns the index of the capture, counted from 0, or -1 on failure. The frame itself does not
// reach m_frames in this call but two captures later, or on Flush.
int32_t ParticleCacheRecorder::Capture(D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* velocities,
                                       D3D11::StructuredBuffer* colours)
{
    D3D11::StructuredBuffer* const sources[3] = {positions, velocities, colours};
    Platform::Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!context) return -1;
    for (D3D11::StructuredBuffer* source : sources)
        TESS_GUARD_RETURN(source && source->GetBuffer(), -1, Warning, kSource, "", "particle capture without its buffers");
    const uint32_t count = positions->GetElementCount();
    TESS_GUARD_RETURN(count > 0 && velocities->GetElementCount() == count && colours->GetElementCount() == count, -1,
                      Warning, kSource, "", "particle capture of buffers of different lengths");
    // The staging buffers and the frame layout are sized from the first count, so a recording
    // cannot change its length midway.
    TESS_GUARD_RETURN(m_particleCount == 0 || m_particleCount == count, -1, Warning, kSource, "",
                      "particle capture of " << count << " particles into a recording of " << m_particleCount);

    // Captures alternate between the slots: 0 and 2 use the first, 1 and 3 the second. Capture 2
    // thus reads back capture 0, whose copy the GPU has had a whole capture interval to finish,
    // which makes a stall less likely than reading at once.
    Slot& slot = m_slots[m_captures % 2];
    // Testing the first buffer is enough, because a failed creation releases the whole slot and
    // leaves no partly filled one behind.
    if (!slot.m_buffers[0]) {
        for (int b = 0; b < 3; ++b) {
            slot.m_buffers[b] = new D3D11::StructuredBuffer();
            if (!slot.m_buffers[b]->CreateStaging(count, kElementSizes[b])) {
                ReleaseSlots();
                return -1;
            }
        }
    } else if (slot.m_unread) {
        // Has to happen before the copies below, which overwrite the slot.
        ReadBack(slot);
    }
    m_particleCount = count;
    for (int b = 0; b < 3; ++b) context->CopyResource(slot.m_buffers[b]->GetBuffer(), sources[b]->GetBuffer());
    slot.m_unread = true;
    return int32_t(m_captures++);
}

int32_t ParticleCacheRecorder::Capture(const ParticleGPUBufferSet& buffers)
{
    return Capture(buffers.m_positionLife, buffers.m_velocityTime, buffers.m_shadedColour);
}

// The slot is marked as read at the start, so a failed read drops that frame instead of retrying
// it. The frame is appended only once all three buffers have arrived, so m_frames holds no partial
// frames.
void ParticleCacheRecorder::ReadBack(Slot& slot)
{
    slot.m_unread = false;
    ParticleCacheFrame frame;
    const size_t n = m_particleCount;
    // Counts are in 4-byte values: 4 per particle match the 16-byte elements, and 2 per particle
    // match the 8-byte colours.
    frame.m_positions.resize(4 * n);
    frame.m_velocities.resize(4 * n);
    frame.m_colours.resize(2 * n);
    void* const targets[3] = {frame.m_positions.data(), frame.m_velocities.data(), frame.m_colours.data()};
    for (int b = 0; b < 3; ++b) {
        const void* memory = slot.m_buffers[b]->LockRead(true);
        TESS_GUARD_VOID(memory, Warning, kSource, "", "particle capture could not be read back");
        std::memcpy(targets[b], memory, n * kElementSizes[b]);
        slot.m_buffers[b]->Unlock();
    }
    m_frames.push_back(std::move(frame));
}

void ParticleCacheRecorder::Flush()
{
    // The slot written first holds the older capture.
    for (uint32_t k = 0; k < 2; ++k) {
        // After three captures, k = 0 gives slot 1 with capture 1 and k = 1 gives slot 0 with
        // capture 2, so the frames are appended in the order they were captured.
        Slot& slot = m_slots[(m_captures + k) % 2];
        if (slot.m_unread) ReadBack(slot);
    }
}

bool ParticleCacheRecorder::AddFrame(ParticleCacheFrame frame)
{
    const size_t n = frame.m_positions.size() / 4;
    // Comparing against 4 * n also rejects sizes that are not a multiple of four: 10 values give n
    // = 2, and 8 does not equal 10.
    TESS_GUARD_FALSE(n > 0 && n <= UINT32_MAX && frame.m_positions.size() == 4 * n &&
                         frame.m_velocities.size() == 4 * n && frame.m_colours.size() == 2 * n &&
                         (m_particleCount == 0 || m_particleCount == n),
                     Warning, kSource, "", "particle frame of the wrong size dropped");
    m_particleCount = uint32_t(n);
    m_frames.push_back(std::move(frame));
    return true;
}

// Empties the recorder's frame list but keeps the particle count and the file table, so recording
// can go on with the same particles.
std::vector<ParticleCacheFrame> ParticleCacheRecorder::TakeFrames()
{
    std::vector<ParticleCacheFrame> frames;
    frames.swap(m_frames);
    return frames;
}

// Writes a header with a frame count of 0 and a zeroed table area. Frame data can then be appended
// while the number of frames is still unknown, and EndFile overwrites both in place.
bool ParticleCacheRecorder::BeginFile(Core::Stream& stream)
{
    if (!WriteHeader(stream, m_particleCount, 0)) return false;
    const std::vector<uint8_t> zeros(kTableAreaSize, 0);
    return WriteAll(stream, zeros.data(), zeros.size());
}

// May be called repeatedly between BeginFile and EndFile, since the table keeps growing while the
// frames are dropped after each call, even when a write failed. Only positions and colours go to
// the stream; velocities stay behind.
bool ParticleCacheRecorder::WriteFrames(Core::Stream& stream)
{
    bool written = true;
    const uint64_t n = m_particleCount;
    m_scratch.resize(size_t(32 * n));
    for (ParticleCacheFrame& frame : m_frames) {
        if (m_table.size() >= ParticleCacheStream::kMaxFrames) {
            TESS_LOG(Core::LogLevel::Warning, kSource, "")
                << "particle cache full at " << ParticleCacheStream::kMaxFrames << " frames: the rest is not written";
            written = false;
            break;
        }
        ParticleCacheFrameEntry entry;
        // Only the start of the frame is recorded. The colour block follows the position block
        // directly, so it begins at m_offset + m_positionSize.
        entry.m_offset = stream.Tell();
        const struct {
            const void* m_data;
            uint64_t m_size;
            uint32_t m_flag;
            uint64_t* m_stored;
        } blocks[2] = {{frame.m_positions.data(), 16 * n, 1u, &entry.m_positionSize},
                       {frame.m_colours.data(), 8 * n, 2u, &entry.m_colourSize}};
        for (const auto& block : blocks) {
            const unsigned int packed =
                lzf_compress(block.m_data, unsigned(block.m_size), m_scratch.data(), unsigned(m_scratch.size()));
            // Compression is kept only when it saves more than half; lzf_compress returns 0 when
            // it cannot fit the output. For 1000 particles the position block is 16000 bytes:
            // packed to 7000 it is stored compressed with flag 1, packed to 9000 it is stored raw.
            const bool compressed = packed != 0 && packed < block.m_size / 2;
            if (compressed) entry.m_flags |= block.m_flag;
            *block.m_stored = compressed ? packed : block.m_size;
            // WriteAll comes first in the condition so that it still runs after an earlier
            // failure, which the result nevertheless remembers.
            written = WriteAll(stream, compressed ? m_scratch.data() : block.m_data, *block.m_stored) && written;
        }
        m_table.push_back(entry);
    }
    m_frames.clear();
    return written;
}

// Needs a stream that can seek and whose cache begins at position 0. The table lands in the area
// after the header that BeginFile zeroed, and the stream is left positioned behind the table, not
// at the end of the data.
bool ParticleCacheRecorder::EndFile(Core::Stream& stream)
{
    stream.Seek(0, Core::Stream::SeekSet);
    if (!WriteHeader(stream, m_particleCount, uint32_t(m_table.size()))) return false;
    std::vector<uint8_t> table(m_table.size() * ParticleCacheStream::kEntrySize, 0);
    for (size_t i = 0; i < m_table.size(); ++i) {
        uint8_t* at = table.data() + i * ParticleCacheStream::kEntrySize;
        Put64(at, m_table[i].m_offset);
        Put32(at + 8, m_table[i].m_flags);
        Put64(at + 16, m_table[i].m_positionSize);
        Put64(at + 24, m_table[i].m_colourSize);
    }
    return WriteAll(stream, table.data(), table.size());
}

// The input holds red and blue in the low and high half of the first word, green and alpha in the
// second. The result is 0xAARRGGBB: opaque full red comes out as 0xFFFF0000.
uint32_t ParticleCacheRecorder::PackColour(const uint32_t halves[2])
{
    const uint8_t red = Channel(uint16_t(halves[0])), blue = Channel(uint16_t(halves[0] >> 16));
    const uint8_t green = Channel(uint16_t(halves[1])), alpha = Channel(uint16_t(halves[1] >> 16));
    return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | uint32_t(alpha) << 24;
}

void ParticleCacheRecorder::MakeBakedAnimation(float fraction, TessarineResource::BakedParticleAnimation& result) const
{
    using Baked = TessarineResource::BakedParticleAnimation;
    // NaN keeps nothing.
    const float f = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    // The fraction becomes a number of particles to keep out of each run of 256. Fractions below
    // 1/256 round down to 0 and keep none.
    const uint32_t kept = uint32_t(256.0f * f);
    result.m_particles.clear();
    result.m_keys.clear();
    result.m_keyFrames.clear();
    result.m_frameRate = int32_t(kFramesPerSecond);
    const int32_t frames = int32_t(m_frames.size());
    for (uint32_t i = 0; i < m_particleCount; ++i) {
        // Keeps the first part of each run, so the choice is the same on each call. With 1000
        // particles and a fraction of 0.25, 64 are kept from each of the three full runs and 64
        // from the remaining 232, 256 in total.
        if (i % 256 >= kept) continue;
        // A particle's keys are stored contiguously, so its first key is the current end of the
        // list: with 100 frames, the second kept particle starts at key 100.
        result.m_particles.push_back(Baked::Particle{int32_t(result.m_keys.size()), frames});
        for (int32_t k = 0; k < frames; ++k) {
            const ParticleCacheFrame& frame = m_frames[size_t(k)];
            const float* p = &frame.m_positions[size_t(i) * 4];
            result.m_keys.push_back(Baked::Key{{p[0], p[1], p[2]}, PackColour(&frame.m_colours[size_t(i) * 2])});
            // Frame numbers are stored in 16 bits; past 32767 they stay at that value instead of
            // wrapping to negative.
            result.m_keyFrames.push_back(int16_t(std::min(k, int32_t(INT16_MAX))));
        }
    }
}

} // namespace Tessarine::Fwd
