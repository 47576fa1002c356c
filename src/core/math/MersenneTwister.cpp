/*
 * Produces pseudo-random integers, uniform floats and Gaussian values from a block of 624 state
 * words. Seed fills the block and marks it as used up, so the first draw runs Reload before it
 * reads a word. The float and Gaussian draws all go through NextUInt, so they advance one shared
 * sequence and the order of calls decides the values.
 */
#include "core/math/MersenneTwister.h"

#include <cmath>

namespace Tessarine::Core {

namespace {

constexpr int Offset = 397;
constexpr uint32_t Matrix = 0x9908B0DFu;
constexpr uint32_t UpperBit = 0x80000000u;
constexpr uint32_t LowerBits = 0x7FFFFFFFu;

inline uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted)
{
    const uint32_t y = (upper & UpperBit) | (lower & LowerBits);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? Matrix : 0u);
}

} // namespace

void MersenneTwister::Seed(uint32_t seed)
{
    // An odd first word times an odd multiplier stays odd, so no word becomes zero. Seeds 6 and 7
    // both start from 7 and give the same sequence.
    m_state[0] = seed | 1u;
    for (int i = 1; i < StateSize; ++i)
        m_state[i] = m_state[i - 1] * 69069u;
    m_index = StateSize;
}

void MersenneTwister::Reload()
{
    int i = 0;
    for (; i < StateSize - Offset; ++i)
        m_state[i] = Twist(m_state[i], m_state[i + 1], m_state[i + Offset]);
    // From i = 227 on, i + 397 passes the end and wraps to i - 227, a word already regenerated in
    // this pass. Working in place therefore depends on the ascending order.
    for (; i < StateSize - 1; ++i)
        m_state[i] = Twist(m_state[i], m_state[i + 1], m_state[i + Offset - StateSize]);
    m_state[StateSize - 1] = Twist(m_state[StateSize - 1], m_state[0], m_state[Offset - 1]);
    m_index = 0;
}

uint32_t MersenneTwister::NextUInt()
{
    if (m_index >= StateSize || m_index < 0) Reload();
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float MersenneTwister::NextFloat()
{
    // Draws close to 2^32 round up to it when converted to float, which is how exactly 1 can come
    // out.
    return float(NextUInt()) * 2.3283064365386963e-10f;
}

float MersenneTwister::NextGaussian(float mean, float deviation)
{
    float a, b, q;
    // Points on or outside the unit circle are redrawn, so the number of draws used per call
    // varies. With a = 0.6 and b = 0, q = 0.36 and the unscaled result is about 1.43.
    do {
        a = 2.0f * NextFloat() - 1.0f;
        b = 2.0f * NextFloat() - 1.0f;
        q = a * a + b * b;
    } while (q >= 1.0f);
    return a * std::sqrt(-2.0f * std::log(q) / q) * deviation + mean;
}

} // namespace Tessarine::Core
