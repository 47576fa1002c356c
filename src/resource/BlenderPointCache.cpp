/*
 * Turns particle arrays into point records and writes or reads them as a Blender point cache file.
 * The file is an 8-byte magic and three 32-bit words (type, point count, data mask), followed by
 * the points. Writing stores whole records with all data kinds, while reading also takes files
 * with fewer kinds and spreads each packed point over a full record. The kind tables tie the mask
 * bits to the record's layout and must change together with it.
 */
#include "resource/BlenderPointCache.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "platform/os/ByteReader.h"
#include "resource/RecordIo.h"

#include <cstring>
#include <new>
#include <vector>

namespace Tessarine::TessarineResource {

namespace {

const char* const kBlenderPointCacheSource = "BlenderPointCache";
const char kMagic[8] = {'B', 'P', 'H', 'Y', 'S', 'I', 'C', 'S'};

// Byte size of each data kind, in mask bit order, and where it lands in a
// record.
const uint32_t kKindSize[7] = {4, 12, 12, 16, 12, 4, 12};
// Each offset is the sum of the sizes before it, so bit 3 starts at 4 + 12 + 12 = 28. A new or
// resized field shifts all that follow.
const uint32_t kKindOffset[7] = {0, 4, 16, 28, 44, 56, 60};

// Gives every field a value before any data arrives, so kinds a file leaves out read as zero,
// apart from the index, the size and the last rotation component.
void Defaults(BlenderPointRecord& r, uint32_t index)
{
    std::memset(&r, 0, sizeof(r));
    r.m_index = index;
    r.m_rotation[3] = 1.0f;
    r.m_size = 1.0f;
}

} // namespace

void BlenderPointCache::Fill(const float* positions, const float* velocities, uint32_t count, float t)
{
    m_points.reset(new BlenderPointRecord[count]);
    m_numPoints = count;
    for (uint32_t i = 0; i < count; ++i) {
        // Both arrays hold four floats per point. The first three are the vector; the fourth feeds
        // the times below.
        const float* p = positions + size_t(i) * 4;
        const float* v = velocities + size_t(i) * 4;
        BlenderPointRecord& r = m_points[i];
        Defaults(r, i);
        std::memcpy(r.m_location, p, 12);
        std::memcpy(r.m_velocity, v, 12);
        r.m_times[0] = p[3] > 0.0f ? v[3] - p[3] + t : 0.0f;
        r.m_times[1] = v[3];
        r.m_times[2] = p[3] + t;
    }
}

bool BlenderPointCache::WriteBlenderPointCache(const std::string& path) const
{
    Core::FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(1, kBlenderPointCacheSource, "") << "unable to create point cache file: " << path;
        return false;
    }
    RecordWriter writer(file);
    writer.Write(kMagic, 8);
    writer.WriteInt(int32_t(kTypeParticles));
    writer.WriteInt(int32_t(m_numPoints));
    writer.WriteInt(int32_t(kAllData));
    // Records go out as they lie in memory, which matches the full mask only while the struct has
    // no padding.
    writer.Write(m_points.get(), uint64_t(m_numPoints) * sizeof(BlenderPointRecord));
    file.Close();
    if (!writer.IsGood()) {
        TESS_LOG(1, kBlenderPointCacheSource, "") << "unable to write point cache file: " << path;
        return false;
    }
    return true;
}

bool BlenderPointCache::ReadBlenderPointCache(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    RecordReader reader(file);
    uint8_t header[kHeaderSize];
    if (!reader.Read(header, kHeaderSize) || std::memcmp(header, kMagic, 8) != 0) {
        TESS_LOG(1, kBlenderPointCacheSource, "") << "not a point cache file: " << path;
        return false;
    }
    Platform::ByteReader fields(header, kHeaderSize);
    const uint32_t typeFlag = fields.U32At(8);
    const uint32_t count = fields.U32At(12);
    const uint32_t mask = fields.U32At(16);
    // A mask without data kinds would let any count pass the size check.
    if ((typeFlag & kTypeMask) != kTypeParticles || (typeFlag & kFlagCompressed) || (mask & ~kAllData) || !mask) {
        TESS_LOG(1, kBlenderPointCacheSource, "") << "unsupported point cache (type " << typeFlag << ", data " << mask << "): " << path;
        return false;
    }
    // The mask alone sets the stored size of a point: bits 0, 1 and 5 give 4 + 12 + 4 = 20 bytes,
    // so 1000 points need 20000. The check comes before the allocations, so a false count is
    // refused early.
    uint32_t recordSize = 0;
    for (int k = 0; k < 7; ++k)
        if (mask & (1u << k)) recordSize += kKindSize[k];
    if (!reader.CanHold(count, recordSize)) {
        TESS_LOG(1, kBlenderPointCacheSource, "") << "point cache shorter than its " << count << " points: " << path;
        return false;
    }
    std::vector<uint8_t> data(size_t(count) * recordSize);
    std::unique_ptr<BlenderPointRecord[]> points(new (std::nothrow) BlenderPointRecord[count]);
    if (!points || !reader.Read(data.data(), data.size())) {
        TESS_LOG(1, kBlenderPointCacheSource, "") << "point cache could not be read: " << path;
        return false;
    }
    const uint8_t* in = data.data();
    for (uint32_t i = 0; i < count; ++i) {
        BlenderPointRecord& r = points[i];
        // Must precede the copies, which overwrite just the kinds present. A stored index replaces
        // the running one.
        Defaults(r, i);
        for (int k = 0; k < 7; ++k) {
            if (!(mask & (1u << k))) continue;
            std::memcpy(reinterpret_cast<uint8_t*>(&r) + kKindOffset[k], in, kKindSize[k]);
            in += kKindSize[k];
        }
    }
    // Replaced only once everything has been read, so a failed read keeps the earlier points.
    m_points = std::move(points);
    m_numPoints = count;
    return true;
}

} // namespace Tessarine::TessarineResource
