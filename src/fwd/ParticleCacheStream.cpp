/*
 * Opens a particle cache and decodes its header and frame table. Open passes the newly opened
 * stream, this object itself, to ReadTable and closes it again when the decoding fails. ReadTable
 * empties the old state first and stores the new state last, so a failed read leaves zero
 * particles and no frames.
 */
#include "fwd/ParticleCacheStream.h"

#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"

namespace Tessarine::Fwd {

namespace {
const char* const kSource = "ParticleGPUCache";
}

bool ParticleCacheStream::Open(const std::string& path, bool fromDisk)
{
    if (!(fromDisk ? OpenDirect(path, true, false) : Core::FileStream::Open(path, true, false))) return false;
    if (ReadTable(*this)) return true;
    Close();
    return false;
}

bool ParticleCacheStream::ReadTable(Core::Stream& stream)
{
    m_particleCount = 0;
    m_frames.clear();
    uint8_t header[kHeaderSize];
    TESS_GUARD_FALSE(stream.Read(header, kHeaderSize) == kHeaderSize, Warning, kSource, "",
                     "particle cache shorter than its header");
    Platform::ByteReader fields(header, kHeaderSize);
    fields.Skip(4);
    const uint32_t particles = fields.U32();
    const uint32_t count = fields.U32();
    const uint64_t position = stream.Tell(), size = stream.GetSize();
    const uint64_t left = size > position ? size - position : 0;
    // Checked before the allocation below, so a corrupt count cannot ask for a huge table: with
    // 320 bytes left, at most 320 / 32 = 10 frames pass.
    TESS_GUARD_FALSE(count <= kMaxFrames && count <= left / kEntrySize, Warning, kSource, "",
                     "particle cache frame count " << count << " does not fit the file");
    std::vector<uint8_t> table(size_t(count) * kEntrySize);
    // A count of zero skips the read and succeeds with an empty table.
    TESS_GUARD_FALSE(table.empty() || stream.Read(table.data(), table.size()) == table.size(), Warning, kSource, "",
                     "particle cache frame table shorter than its frame count");
    Platform::ByteReader entries(table.data(), table.size());
    std::vector<ParticleCacheFrameEntry> frames(count);
    for (ParticleCacheFrameEntry& entry : frames) {
        entry.m_offset = entries.U64();
        entry.m_flags = entries.U32();
        // The skipped word fills the entry up to kEntrySize: 8 + 4 + 4 + 8 + 8 = 32 bytes.
        entries.Skip(4);
        entry.m_positionSize = entries.U64();
        entry.m_colourSize = entries.U64();
    }
    m_particleCount = particles;
    m_frames = std::move(frames);
    return true;
}

} // namespace Tessarine::Fwd
