#pragma once
// MT19937 for long runs of Gaussian numbers. Seeded with the multiplier
// 69069 (not the reference seeding); the regeneration and tempering are the
// standard ones.

#include <cstdint>

namespace Tessarine::Core {

class MersenneTwister {
public:
    static constexpr int StateSize = 624;

    MersenneTwister() { Seed(0); }
    explicit MersenneTwister(uint32_t seed) { Seed(seed); }

    // Word 0 = seed | 1, word i = word i-1 * 69069; the next draw reloads.
    void Seed(uint32_t seed);
    // Regenerates all 624 words; the next draw takes word 0.
    void Reload();

    // One tempered 32-bit draw.
    uint32_t NextUInt();
    // NextUInt as a float times 2^-32, in [0, 1].
    float NextFloat();
    // Polar method on two uniform draws; no value is kept for the next call.
    float NextGaussian(float mean, float deviation);

    const uint32_t* GetState() const { return m_state; }

private:
    int32_t m_index = StateSize;
    uint32_t m_state[StateSize];
};

} // namespace Tessarine::Core
