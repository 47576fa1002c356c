#pragma once
// One frame of a RealFlow particle simulation, read from and written to
// RealFlow's ".bin" particle files (one file per frame).

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::TessarineResource {

struct RealflowParticle {
    float m_position[3];
    float m_velocity[3];
    float m_age; // seconds
    int32_t m_id;
};

class RealflowFrame {
public:
    static constexpr int32_t kMagic = 0xFABADA;
    static constexpr uint32_t kHeaderSize = 320;
    static constexpr uint32_t kEmitterSize = 36;
    static constexpr uint32_t kRecordSize = 110;
    static constexpr int16_t kVersionWritten = 9;

    // Takes the header's frame number and rate and the particles. False
    // when the file does not open, its magic is wrong, or it is shorter than
    // its header and particle count promise (logged); a failed read leaves
    // the frame empty (no particles, frame number and rate 0).
    bool Read(const std::string& path);
    // False (logged) when the file cannot be created or written whole.
    bool WriteRealflowParticles(const std::string& path) const;
    // From the GPU particle arrays (four floats per particle).
    void Fill(const float* positions, const float* velocities, int32_t count, int32_t frameNumber, int32_t frameRate);

    int32_t m_numParticles = 0;
    std::unique_ptr<RealflowParticle[]> m_particles;
    float m_emitterPosition[3] = {};
    float m_emitterRotation[3] = {};
    float m_emitterScale[3] = {};
    int32_t m_frameNumber = 0;
    int32_t m_frameRate = 0;
};

} // namespace Tessarine::TessarineResource
