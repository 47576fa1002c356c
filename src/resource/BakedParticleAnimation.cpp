/*
 * Loads, saves and thins particle paths stored as keys. Each particle names a range in the shared
 * array m_keys, and m_keyFrames holds the frame number of the key at the same index, so the two
 * arrays must stay equally long. Load checks everything on local copies before it replaces the
 * members. Thin rebuilds both arrays and the ranges together, leaving fewer keys where the
 * optimiser drops some.
 */
#include "resource/BakedParticleAnimation.h"

#include "core/math/SplineOptimiser.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "resource/RecordIo.h"

#include <cmath>

namespace Tessarine::TessarineResource {

namespace {

const char* const kBakedParticleAnimationSource = "BakedParticleAnimation";

} // namespace

bool BakedParticleAnimation::Load(Core::Stream& stream)
{
    RecordReader reader(stream);
    int32_t header[4];
    if (!reader.Read(header, sizeof(header))) {
        TESS_LOG(1, kBakedParticleAnimationSource, "") << "Baked particle animation shorter than its header";
        return false;
    }
    if (header[0] != kVersion) {
        TESS_LOG(1, kBakedParticleAnimationSource, "") << "Bad baked particle animation version";
        return false;
    }
    const int32_t numParticles = header[1], numKeys = header[2];
    // The 2 is the 16-bit frame number that goes with each key. The sum is made in 64 bits and
    // tested before the vectors are sized by these counts.
    if (numParticles < 0 || numKeys < 0
        || !reader.CanHold(uint64_t(numParticles) * sizeof(Particle) + uint64_t(numKeys) * (sizeof(Key) + 2), 1)) {
        TESS_LOG(1, kBakedParticleAnimationSource, "") << "Baked particle animation refused: " << numParticles << " particles and " << numKeys
                                 << " keys do not fit the file";
        return false;
    }
    std::vector<Particle> particles(static_cast<size_t>(numParticles));
    std::vector<Key> keys(static_cast<size_t>(numKeys));
    std::vector<int16_t> frames(static_cast<size_t>(numKeys));
    if (!reader.Read(particles.data(), particles.size() * sizeof(Particle))
        || !reader.Read(keys.data(), keys.size() * sizeof(Key)) || !reader.Read(frames.data(), frames.size() * 2))
        return false;
    // Written with a subtraction so that first plus count cannot overflow; Thin indexes m_keys by
    // these ranges unchecked.
    for (const Particle& p : particles)
        if (p.m_firstKey < 0 || p.m_numKeys < 0 || p.m_firstKey > numKeys || p.m_numKeys > numKeys - p.m_firstKey) {
            TESS_LOG(1, kBakedParticleAnimationSource, "") << "Baked particle animation refused: a particle's keys lie outside the file";
            return false;
        }
    m_particles = std::move(particles);
    m_keys = std::move(keys);
    m_keyFrames = std::move(frames);
    m_frameRate = header[3];
    return true;
}

bool BakedParticleAnimation::Save(Core::Stream& stream) const
{
    RecordWriter writer(stream);
    // One key count serves both m_keys and m_keyFrames, and Load reads both arrays by it.
    const int32_t header[4] = {kVersion, int32_t(m_particles.size()), int32_t(m_keys.size()), m_frameRate};
    writer.Write(header, sizeof(header));
    writer.Write(m_particles.data(), m_particles.size() * sizeof(Particle));
    writer.Write(m_keys.data(), m_keys.size() * sizeof(Key));
    writer.Write(m_keyFrames.data(), m_keyFrames.size() * 2);
    return writer.IsGood();
}

// Takes a particle's key j as its frame j and does not read m_keyFrames, so it expects one key per
// frame, as before any thinning.
void BakedParticleAnimation::Thin(float tolerance)
{
    // The step below divides by the rate.
    if (m_frameRate <= 0) {
        TESS_LOG(1, kBakedParticleAnimationSource, "") << "Baked particle animation with frame rate " << m_frameRate << " not thinned";
        return;
    }
    std::vector<Key> keys;
    std::vector<int16_t> frames;
    keys.reserve(m_keys.size());
    frames.reserve(m_keys.size());
    const float step = 1.0f / float(m_frameRate);
    for (Particle& particle : m_particles) {
        Core::SplineOptimiser optimiser;
        for (int32_t j = 0; j < particle.m_numKeys; ++j) {
            const Key& key = m_keys[size_t(particle.m_firstKey + j)];
            Core::SplineOptimiser::Key k;
            k.m_position = Core::Vector3(key.m_position[0], key.m_position[1], key.m_position[2]);
            k.m_time = step * float(j);
            // The index travels with the key, so after the optimiser has removed others the colour
            // can still be fetched from the original.
            k.m_userValue = uint32_t(j);
            optimiser.m_keys.PushBack(k);
        }
        optimiser.Optimise(1000, tolerance);
        // The particle's new range starts where the new array ends so far: if 12 keys are kept
        // before it and 5 of its own, it becomes {12, 5}.
        const int32_t first = int32_t(keys.size());
        for (const Core::SplineOptimiser::Key& kept : optimiser.m_keys) {
            const Key& original = m_keys[size_t(particle.m_firstKey) + kept.m_userValue];
            keys.push_back(Key{{kept.m_position.x, kept.m_position.y, kept.m_position.z}, original.m_colour});
            // Rounded: the time is a float multiple of 1 / rate, and truncating
            // it numbers some frames one too low at rates such as 25.
            frames.push_back(int16_t(std::lround(float(m_frameRate) * kept.m_time)));
        }
        // Overwritten only now, since the loop above still needs the old first key.
        particle = Particle{first, int32_t(keys.size()) - first};
    }
    // The old keys are replaced after the last particle, because the ranges of particles not yet
    // handled refer to them.
    m_keys = std::move(keys);
    m_keyFrames = std::move(frames);
}

} // namespace Tessarine::TessarineResource
