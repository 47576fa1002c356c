#pragma once
// A baked run of the GPU particle system (".pba"): per particle a range of
// keys (position and packed colour) with their frame numbers, thinned by the
// spline optimiser.

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BakedParticleAnimation {
public:
    static constexpr int32_t kVersion = 2;

    struct Particle {
        int32_t m_firstKey;
        int32_t m_numKeys;
    };
    struct Key {
        float m_position[3];
        uint32_t m_colour; // four 8-bit channels, packed by the baker
    };

    // False with a warning for another version, and for counts or ranges
    // the file cannot hold; a failed load leaves the animation as it was.
    bool Load(Core::Stream& stream);
    // False when the stream takes fewer bytes than written.
    bool Save(Core::Stream& stream) const;
    // Replaces every particle's keys by those the spline optimiser keeps.
    void Thin(float tolerance);

    std::vector<Particle> m_particles;
    std::vector<Key> m_keys;
    std::vector<int16_t> m_keyFrames;
    int32_t m_frameRate = 30;
};

} // namespace Tessarine::TessarineResource
