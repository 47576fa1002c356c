/*
 * Reads and writes one frame of particles as a binary file of a header, an emitter block and
 * fixed-size records, and can fill a frame from arrays. Read checks the particle count against the
 * file before it allocates, and takes over the particles only once all are read.
 * WriteRealflowParticles builds the whole file in memory, with the fields at the offsets Read
 * takes them from. Fill replaces the particles and frame numbers but leaves the emitter transform
 * alone.
 */
#include "resource/RealflowFrame.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"
#include "resource/RecordIo.h"

#include <cstring>
#include <new>
#include <vector>

namespace Tessarine::TessarineResource {

namespace {

const char* const kRealflowFrameSource = "RealflowFrame";

// Copies bytes because some fields, such as those at record offsets 78 and 106, are not aligned to
// 4 bytes.
void Put(uint8_t* at, const void* value, size_t size) { std::memcpy(at, value, size); }
void PutInt(uint8_t* at, int32_t value) { Put(at, &value, 4); }
void PutFloat(uint8_t* at, float value) { Put(at, &value, 4); }

// The emitter transform is not reset.
void Clear(RealflowFrame& frame)
{
    frame.m_numParticles = 0;
    frame.m_particles.reset();
    frame.m_frameNumber = 0;
    frame.m_frameRate = 0;
}

} // namespace

bool RealflowFrame::Read(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    RecordReader reader(file);
    uint8_t header[kHeaderSize];
    if (!reader.Read(header, 4)) return false;
    Platform::ByteReader magic(header, 4);
    if (magic.I32() != kMagic) return false;
    // A failure before this point leaves the frame as it was; one after it leaves the frame
    // without particles.
    Clear(*this);
    if (!reader.Read(header + 4, kHeaderSize - 4)) {
        TESS_LOG(1, kRealflowFrameSource, "") << "RealFlow file shorter than its header: " << path;
        return false;
    }
    Platform::ByteReader fields(header, kHeaderSize);
    const int16_t version = int16_t(fields.U16At(254));
    const int32_t frameNumber = fields.I32At(268);
    const int32_t frameRate = fields.I32At(272);
    const int32_t count = fields.I32At(276);
    // Files up to version 6 go from the header straight to the records, and the emitter fields
    // then keep their earlier values.
    if (version > 6) {
        uint8_t emitter[kEmitterSize];
        if (!reader.Read(emitter, kEmitterSize)) {
            TESS_LOG(1, kRealflowFrameSource, "") << "RealFlow file shorter than its emitter block: " << path;
            return false;
        }
        std::memcpy(m_emitterPosition, emitter, 12);
        std::memcpy(m_emitterRotation, emitter + 12, 12);
        std::memcpy(m_emitterScale, emitter + 24, 12);
    }
    // Comes before the allocations, so a count larger than the file can back never sizes a buffer.
    if (count < 0 || !reader.CanHold(uint64_t(count), kRecordSize)) {
        TESS_LOG(1, kRealflowFrameSource, "") << "RealFlow file holds fewer than its " << count << " particles: " << path;
        return false;
    }
    std::vector<uint8_t> records(size_t(count) * kRecordSize);
    std::unique_ptr<RealflowParticle[]> particles(new (std::nothrow) RealflowParticle[size_t(count)]);
    if (!particles || !reader.Read(records.data(), records.size())) {
        TESS_LOG(1, kRealflowFrameSource, "") << "RealFlow particles could not be read: " << path;
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Only position, velocity, age and id are taken from a record; its other bytes are
        // ignored.
        const uint8_t* record = &records[size_t(i) * kRecordSize];
        RealflowParticle& p = particles[size_t(i)];
        std::memcpy(p.m_position, record, 12);
        std::memcpy(p.m_velocity, record + 12, 12);
        std::memcpy(&p.m_age, record + 78, 4);
        std::memcpy(&p.m_id, record + 106, 4);
    }
    m_particles = std::move(particles);
    m_numParticles = count;
    m_frameNumber = frameNumber;
    m_frameRate = frameRate;
    return true;
}

bool RealflowFrame::WriteRealflowParticles(const std::string& path) const
{
    Core::FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(1, kRealflowFrameSource, "") << "unable to create RealFlow file: " << path;
        return false;
    }
    // Zero-filled, so bytes that are not set below are written as 0.
    std::vector<uint8_t> bytes(kHeaderSize + kEmitterSize + size_t(m_numParticles) * kRecordSize, 0);
    uint8_t* h = bytes.data();
    PutInt(h, kMagic);
    // Copies 18 characters without a terminator; the zero bytes after them end the string.
    std::memcpy(h + 4, "TessarineParticles", 18);
    const int16_t version = kVersionWritten;
    Put(h + 254, &version, 2);
    PutFloat(h + 256, 1.0f);
    PutInt(h + 260, 0);
    // Frame 50 at rate 25 gives 2.0; a rate of 0 gives 0 instead of a division by zero.
    PutFloat(h + 264, m_frameRate ? float(m_frameNumber) / float(m_frameRate) : 0.0f);
    PutInt(h + 268, m_frameNumber);
    PutInt(h + 272, m_frameRate);
    PutInt(h + 276, m_numParticles);
    for (uint32_t offset = 280; offset < kHeaderSize; offset += 4) PutFloat(h + offset, 1.0f);
    // Read expects this block only in versions above 6, so kVersionWritten must stay above 6 as
    // long as the block is written.
    Put(h + kHeaderSize, m_emitterPosition, 12);
    Put(h + kHeaderSize + 12, m_emitterRotation, 12);
    Put(h + kHeaderSize + 24, m_emitterScale, 12);
    for (int32_t i = 0; i < m_numParticles; ++i) {
        const RealflowParticle& p = m_particles[size_t(i)];
        uint8_t* r = h + kHeaderSize + kEmitterSize + size_t(i) * kRecordSize;
        Put(r, p.m_position, 12);
        Put(r + 12, p.m_velocity, 12);
        PutFloat(r + 56, 1.0f); // normal (0, 0, 1)
        PutInt(r + 60, 1);      // neighbours
        PutFloat(r + 78, p.m_age);
        // Five floats, at offsets 86, 90, 94, 98 and 102, ending where the id begins.
        for (uint32_t offset = 86; offset < 106; offset += 4) PutFloat(r + offset, 1.0f);
        PutInt(r + 106, p.m_id);
    }
    RecordWriter writer(file);
    writer.Write(bytes.data(), bytes.size());
    file.Close();
    if (!writer.IsGood()) {
        TESS_LOG(1, kRealflowFrameSource, "") << "unable to write RealFlow file: " << path;
        return false;
    }
    return true;
}

void RealflowFrame::Fill(const float* positions, const float* velocities, int32_t count, int32_t frameNumber,
                         int32_t frameRate)
{
    if (count < 0) count = 0;
    m_particles.reset(new RealflowParticle[size_t(count)]);
    m_numParticles = count;
    // The age is the length of one frame, 0.04 at rate 25, and the same for all particles.
    const float age = frameRate > 0 ? 1.0f / float(frameRate) : 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        RealflowParticle& p = m_particles[size_t(i)];
        // Input vectors lie four floats apart, and the fourth is not read.
        std::memcpy(p.m_position, positions + size_t(i) * 4, 12);
        std::memcpy(p.m_velocity, velocities + size_t(i) * 4, 12);
        p.m_age = age;
        // The id is the array index, so a particle keeps its id from frame to frame only while its
        // place in the arrays stays the same.
        p.m_id = i;
    }
    m_frameNumber = frameNumber;
    m_frameRate = frameRate;
}

} // namespace Tessarine::TessarineResource
