#pragma once
// One frame of a Blender particle point cache (".bphys"): the header Blender
// reads ("BPHYSICS", the particle type, the point count, the mask of the
// data kinds) and one record per point.

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::TessarineResource {

struct BlenderPointRecord {
    uint32_t m_index;
    float m_location[3];
    float m_velocity[3];
    float m_rotation[4];
    float m_angularVelocity[3];
    float m_size;
    float m_times[3]; // birth time, lifetime, death time
};
static_assert(sizeof(BlenderPointRecord) == 72, "point records are stored as they are in the file");

class BlenderPointCache {
public:
    static constexpr uint32_t kTypeParticles = 1;
    static constexpr uint32_t kTypeMask = 0xFFFF;
    static constexpr uint32_t kFlagCompressed = 0x10000;
    // Index, location, velocity, rotation, angular velocity, size, times.
    static constexpr uint32_t kAllData = 0x7F;
    static constexpr uint32_t kHeaderSize = 20;

    // From the GPU particle arrays (four floats per particle); t in seconds.
    void Fill(const float* positions, const float* velocities, uint32_t count, float t);
    // False (logged) when the file cannot be created or written whole.
    bool WriteBlenderPointCache(const std::string& path) const;
    // Reads an uncompressed particle cache frame with any subset of the
    // data kinds; kinds the file lacks keep Fill's constants and the index
    // counts from 0. False (logged) for other caches and short files.
    bool ReadBlenderPointCache(const std::string& path);

    uint32_t m_numPoints = 0;
    std::unique_ptr<BlenderPointRecord[]> m_points;
};

} // namespace Tessarine::TessarineResource
