/*
 * Opens a particle cache, checks its header and frame table, and decodes frames on a worker thread
 * into mapped staging memory that is later copied to GPU buffers. Open runs ReadTable and then
 * StartPlayback, which sizes the scratch block and makes the Prefetcher with its slots. From then
 * on the worker enters through DecodeFrame, LoadSlot and ReadBlock, while callers use Prefetch,
 * Fetch and GetSlot. The worker shares the file position, the frame table and m_scratch with the
 * stream, so Close has to end it before touching any of them.
 */
#include "fwd/particles/ParticleCacheStream.h"

#include "core/system/LogMessage.h"
#include "core/system/StreamPrefetcher.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/os/ByteReader.h"

#include <lzf.h>

#include <cmath>

namespace Tessarine::Fwd {

namespace {
const char* const kCacheStreamSource = "ParticleGPUCache";
}

// ---- frame slots

ParticleCacheSlot::~ParticleCacheSlot()
{
    // A non-null memory pointer means that its staging buffer is still mapped, so it is unmapped
    // before the release below.
    if (m_positionMemory) m_stagingPosition->Unlock();
    if (m_colourMemory) m_stagingColour->Unlock();
    for (D3D11::StructuredBuffer* buffer : {m_stagingPosition, m_stagingColour, m_position, m_colour})
        if (buffer) buffer->Release();
}

bool ParticleCacheSlot::Create(uint32_t particles)
{
    // A slot is created once. All four objects exist before the first can fail, so after a failure
    // the destructor still releases every one of them.
    if (m_position) return false;
    m_stagingPosition = new D3D11::StructuredBuffer();
    m_stagingColour = new D3D11::StructuredBuffer();
    m_position = new D3D11::StructuredBuffer();
    m_colour = new D3D11::StructuredBuffer();
    return m_stagingPosition->CreateStaging(particles, ParticleCacheStream::kPositionSize) &&
           m_stagingColour->CreateStaging(particles, ParticleCacheStream::kColourSize) &&
           m_position->Create(particles, ParticleCacheStream::kPositionSize, false, false, nullptr) &&
           m_colour->Create(particles, ParticleCacheStream::kColourSize, false, false, nullptr);
}

bool ParticleCacheSlot::Map()
{
    // Each buffer is tested on its own, so a repeated call keeps an existing mapping and locks
    // only what Upload has unmapped.
    if (!m_positionMemory && m_stagingPosition) m_positionMemory = static_cast<uint8_t*>(m_stagingPosition->Lock());
    if (!m_colourMemory && m_stagingColour) m_colourMemory = static_cast<uint8_t*>(m_stagingColour->Lock());
    return m_positionMemory && m_colourMemory;
}

bool ParticleCacheSlot::Upload()
{
    Platform::Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    const auto upload = [context](D3D11::StructuredBuffer* staging, D3D11::StructuredBuffer* buffer,
                                  uint8_t*& memory) {
        // An unmapped buffer has nothing new to copy, which makes a second Upload without a Map in
        // between harmless to the GPU buffers.
        if (!memory) return;
        // The unmap comes first because Direct3D 11 does not copy from a resource that is still
        // mapped. Clearing the pointer lets the next Map lock it again.
        staging->Unlock();
        memory = nullptr;
        if (context) context->CopyResource(buffer->GetBuffer(), staging->GetBuffer());
    };
    upload(m_stagingPosition, m_position, m_positionMemory);
    upload(m_stagingColour, m_colour, m_colourMemory);
    // Without a context the buffers are unmapped all the same, but nothing has been copied, hence
    // false.
    return context != nullptr;
}

// ---- the prefetcher: slots, queue and worker of one stream

class ParticleCacheStream::Prefetcher : public Core::StreamPrefetcher {
public:
    explicit Prefetcher(ParticleCacheStream& stream) : m_stream(stream) {}
    // The worker calls the DecodeFrame override, which uses m_stream. It has to stop here, while
    // this derived object is still whole; the base destructor would be too late.
    ~Prefetcher() override { Stop(); }

    bool Make(uint32_t particles, uint32_t frames)
    {
        m_frameCount = int32_t(frames);
        for (uint32_t i = 0; i < kSlots; ++i) {
            auto* slot = new ParticleCacheSlot();
            // The slot joins the list before Create is tried, so a slot that fails halfway is
            // still held there and not lost.
            m_cacheFrames.PushBack(slot);
            if (!slot->Create(particles)) return false;
        }
        // The thread starts last, once the frame count and all the slots are in place.
        return Start();
    }

    bool DecodeFrame(Core::BaseStreamCacheFrame* cacheFrame, int32_t frame) override
    {
        auto* slot = static_cast<ParticleCacheSlot*>(cacheFrame);
        return slot && m_stream.LoadSlot(*slot, frame);
    }

private:
    ParticleCacheStream& m_stream;
};

// ---- the stream

ParticleCacheStream::ParticleCacheStream() = default;

ParticleCacheStream::~ParticleCacheStream()
{
    // The worker reads this file: it ends first.
    Close();
}

void ParticleCacheStream::Close()
{
    // Destroying the prefetcher stops the worker, which may be reading the file into m_scratch;
    // only then can both go.
    m_prefetcher.reset();
    m_scratch.clear();
    Core::FileStream::Close();
}

bool ParticleCacheStream::IsPlaying() const
{
    return m_prefetcher && m_prefetcher->GetThread();
}

bool ParticleCacheStream::Open(const std::string& path, bool fromDisk)
{
    Close();
    m_path = path;
    if (!(fromDisk ? OpenDirect(path, true, false) : Core::FileStream::Open(path, true, false))) return false;
    // An empty cache or a missing GPU device also gets past StartPlayback with true; IsPlaying
    // tells those cases apart from real playback.
    if (ReadTable(*this) && StartPlayback()) return true;
    Close();
    return false;
}

bool ParticleCacheStream::ReadTable(Core::Stream& stream)
{
    // Cleared first, so any failure below leaves a stream with no particles and no frames instead
    // of the previous table.
    m_particleCount = 0;
    m_frames.clear();
    uint8_t header[kHeaderSize];
    TESS_GUARD_FALSE(stream.Read(header, kHeaderSize) == kHeaderSize, Warning, kCacheStreamSource, "",
                     "particle cache shorter than its header");
    Platform::ByteReader fields(header, kHeaderSize);
    fields.Skip(4);
    const uint32_t particles = fields.U32();
    const uint32_t count = fields.U32();
    const uint64_t position = stream.Tell(), size = stream.GetSize();
    // Guards the unsigned subtraction, which would wrap to a huge value if the position lay past
    // the size.
    const uint64_t left = size > position ? size - position : 0;
    // Tested before the table is allocated, which limits it to 30,000 x 32 = 960,000 bytes. With
    // 100 bytes left after the header, 100 / 32 allows at most 3 entries.
    TESS_GUARD_FALSE(count <= kMaxFrames && count <= left / kEntrySize, Warning, kCacheStreamSource, "",
                     "particle cache frame count " << count << " does not fit the file");
    std::vector<uint8_t> table(size_t(count) * kEntrySize);
    TESS_GUARD_FALSE(table.empty() || stream.Read(table.data(), table.size()) == table.size(), Warning, kCacheStreamSource, "",
                     "particle cache frame table shorter than its frame count");
    Platform::ByteReader entries(table.data(), table.size());
    std::vector<ParticleCacheFrameEntry> frames(count);
    for (ParticleCacheFrameEntry& entry : frames) {
        entry.m_offset = entries.U64();
        entry.m_flags = entries.U32();
        // Four unused bytes after the flags bring the entry to 8 + 4 + 4 + 8 + 8 = 32 bytes.
        entries.Skip(4);
        entry.m_positionSize = entries.U64();
        entry.m_colourSize = entries.U64();
    }
    // The members are set only after the whole table has been read.
    m_particleCount = particles;
    m_frames = std::move(frames);
    m_fileSize = size;
    return true;
}

bool ParticleCacheStream::StartPlayback()
{
    if (m_frames.empty() || m_particleCount == 0) return true;
    // At the limit of 4,194,304 particles a position block is 64 MiB, so the sizes given to the
    // decompressor fit its unsigned arguments.
    TESS_GUARD_FALSE(m_particleCount <= kMaxParticles, Warning, kCacheStreamSource, "",
                     "particle cache of " << m_particleCount << " particles cannot be played: " << m_path);
    if (!D3D11::RenderDevice::GetGpuDevice()) {
        TESS_LOG(Core::LogLevel::Info, kCacheStreamSource, "") << "particle cache playback is not available without a GPU device";
        return true;
    }
    // A compressed block is kept only when it is below half its raw size.
    m_scratch.assign(size_t(m_particleCount) * kPositionSize, 0);
    // Made after m_scratch has its size, because the worker may use it as soon as Make starts the
    // thread.
    m_prefetcher = std::make_unique<Prefetcher>(*this);
    TESS_GUARD_FALSE(m_prefetcher->Make(m_particleCount, GetFrameCount()), Warning, kCacheStreamSource, "",
                     "particle cache slots for " << m_particleCount << " particles cannot be made: " << m_path);
    return true;
}

void ParticleCacheStream::Prefetch(uint32_t first, uint32_t count)
{
    if (IsPlaying()) m_prefetcher->RequestFrames(first, count);
}

int32_t ParticleCacheStream::Fetch(uint32_t frame)
{
    if (!IsPlaying()) return -1;
    // The prefetcher is made only for a table with frames, so the modulo has a non-zero divisor.
    return m_prefetcher->FetchFrame(frame % GetFrameCount(), true);
}

ParticleCacheSlot* ParticleCacheStream::GetSlot(int32_t slot) const
{
    // Accepts the -1 of a failed Fetch and answers null for it.
    if (!m_prefetcher || slot < 0) return nullptr;
    return static_cast<ParticleCacheSlot*>(m_prefetcher->GetCacheFrame(uint32_t(slot)));
}

// For 0.75 s and 23 frames, f is 22.5: a = 22, b wraps to 0 and lerp = 0.5, so the end of the
// cache blends into its start.
bool ParticleCacheStream::FramesAt(float seconds, uint32_t frameCount, uint32_t& a, uint32_t& b, float& lerp)
{
    a = b = 0;
    lerp = 0.0f;
    if (frameCount == 0) return false;
    // NaN, infinite and negative times all give frame 0. Working in double keeps the fraction
    // usable at long playback times, where a float would have few bits left for it.
    const double f = std::isfinite(seconds) ? std::max(0.0, double(seconds) * kFramesPerSecond) : 0.0;
    const double whole = std::floor(f);
    // The cap keeps the conversion within 64 bits; a large finite time would otherwise exceed the
    // range, which is undefined behaviour.
    const uint64_t frame = uint64_t(std::min(whole, 1e18));
    a = uint32_t(frame % frameCount);
    b = uint32_t((frame + 1) % frameCount);
    lerp = float(f - whole);
    return true;
}

bool ParticleCacheStream::ReadBlock(uint64_t stored, bool compressed, uint8_t* destination, uint64_t rawSize,
                                    int32_t frame, const char* what)
{
    // Reads from the current file position, so the caller has to seek first and take the blocks in
    // file order. A raw block must match the expected size exactly, as it goes straight into
    // mapped memory.
    if (!compressed) {
        TESS_GUARD_FALSE(stored == rawSize, Warning, kCacheStreamSource, "",
                         "particle cache frame " << frame << " stores " << stored << " " << what << " bytes for "
                                                 << rawSize << ": " << m_path);
        TESS_GUARD_FALSE(Read(destination, rawSize) == rawSize, Warning, kCacheStreamSource, "",
                         "particle cache frame " << frame << " ends before its " << what << " block: " << m_path);
        return true;
    }
    // The scratch block holds one raw position block, and a longer stored size would overrun it.
    TESS_GUARD_FALSE(stored <= m_scratch.size(), Warning, kCacheStreamSource, "",
                     "particle cache frame " << frame << " has a " << what << " block longer than its particles: "
                                             << m_path);
    TESS_GUARD_FALSE(Read(m_scratch.data(), stored) == stored, Warning, kCacheStreamSource, "",
                     "particle cache frame " << frame << " ends before its " << what << " block: " << m_path);
    // lzf_decompress returns 0 on failure and does not write beyond the given output size, so
    // comparing with rawSize catches corrupt and short blocks alike.
    const unsigned decoded =
        lzf_decompress(m_scratch.data(), unsigned(stored), destination, unsigned(rawSize));
    TESS_GUARD_FALSE(decoded == rawSize, Warning, kCacheStreamSource, "",
                     "particle cache frame " << frame << " has a " << what << " block that does not decompress: "
                                             << m_path);
    return true;
}

bool ParticleCacheStream::LoadSlot(ParticleCacheSlot& slot, int32_t frame)
{
    if (frame < 0 || size_t(frame) >= m_frames.size() || !slot.m_positionMemory || !slot.m_colourMemory)
        return false;
    const ParticleCacheFrameEntry& entry = m_frames[size_t(frame)];
    const uint64_t stored = entry.m_positionSize + entry.m_colourSize;
    // The order matters: the offset is known to be within the file before it is subtracted. In a
    // file of 1,000 bytes, offset 900 with blocks of 80 and 40 is refused, since 120 exceeds the
    // 100 left.
    TESS_GUARD_FALSE(entry.m_positionSize <= m_fileSize && entry.m_colourSize <= m_fileSize &&
                         entry.m_offset <= m_fileSize && stored <= m_fileSize - entry.m_offset,
                     Warning, kCacheStreamSource, "",
                     "particle cache frame " << frame << " lies beyond the end of the file: " << m_path);
    TESS_GUARD_FALSE(Seek(int64_t(entry.m_offset), SeekSet) == entry.m_offset, Warning, kCacheStreamSource, "",
                     "particle cache frame " << frame << " cannot be reached: " << m_path);
    const uint64_t particles = m_particleCount;
    // One seek serves both blocks because the colours directly follow the positions. For 1,000
    // particles they expand to 16,000 and 8,000 bytes; if the positions fail, the colours are not
    // read.
    return ReadBlock(entry.m_positionSize, (entry.m_flags & 1) != 0, slot.m_positionMemory, particles * kPositionSize,
                     frame, "position") &&
           ReadBlock(entry.m_colourSize, (entry.m_flags & 2) != 0, slot.m_colourMemory, particles * kColourSize,
                     frame, "colour");
}

} // namespace Tessarine::Fwd
