/*
 * Draws random numbers in two independent ways. The counter functions hash an index and scale the
 * result, so a value depends on its index alone, and the caller's counter decides where a sequence
 * starts and continues. RandomInt instead steps one shared state, which RandomFloat,
 * RandomIntRange and RandomGaussian also consume, so their results depend on the order of all
 * calls among them.
 */
#include "core/math/Random.h"

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include <cmath>

namespace Tessarine::Core {

namespace {

constexpr float TwoToMinus32 = 2.3283064365386963e-10f;
constexpr float Pi = 3.1415927f;

uint32_t g_randomState = 1;
float g_gaussianCache = 0.0f;
uint8_t g_gaussianGenerate = 1;

// bits must lie in 1 to 31: at 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
inline uint32_t RotateLeft(uint32_t v, int bits) { return (v << bits) | (v >> (32 - bits)); }

// float(HashIndex(k)) * 2^-32
inline float Unit(uint32_t k) { return float(HashIndex(k)) * TwoToMinus32; }

} // namespace

uint32_t HashIndex(uint32_t n)
{
    uint32_t h = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    h = (h ^ RotateLeft(h, 6)) * 0x9E3779B9u;
    return h + ((h >> 12) ^ (h << 5));
}

float RandomRangeAt(uint32_t index, float min, float max)
{
    return float(HashIndex(index)) * (max - min) * TwoToMinus32 + min;
}

float RandomRange(uint32_t& counter, float min, float max)
{
    return RandomRangeAt(counter++, min, max);
}

Vector4& RandomVector4(Vector4& out, uint32_t& counter, float min, float max)
{
    out.x = RandomRange(counter, min, max);
    out.y = RandomRange(counter, min, max);
    out.z = RandomRange(counter, min, max);
    out.w = RandomRange(counter, min, max);
    return out;
}

Vector3& RandomUnitVector3(Vector3& out, uint32_t& counter)
{
    float lengthSquared;
    do {
        const uint32_t n = counter;
        counter += 3;
        out.x = 2.0f * Unit(n) - 1.0f;
        out.y = 2.0f * Unit(n + 1) - 1.0f;
        out.z = 2.0f * Unit(n + 2) - 1.0f;
        // About 52% of the cube's points (pi / 6) fall inside the ball, so roughly two attempts
        // are usual. A zero length is rejected too, since it could not be scaled to 1.
        lengthSquared = out.x * out.x + out.y * out.y + out.z * out.z;
    } while (!(lengthSquared > 0.0f && lengthSquared <= 1.0f));
    out *= 1.0f / Sqrt(lengthSquared);
    return out;
}

Vector4& RandomUnitVector4(Vector4& out, uint32_t& counter)
{
    float lengthSquared;
    do {
        RandomVector4(out, counter, -1.0f, 1.0f);
        lengthSquared = out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w;
    } while (!(lengthSquared > 0.0f && lengthSquared <= 1.0f));
    const float scale = 1.0f / Sqrt(lengthSquared);
    out.x *= scale;
    out.y *= scale;
    out.z *= scale;
    out.w *= scale;
    return out;
}

Vector3& RandomHemisphereDirection(Vector3& out, uint32_t& counter)
{
    const uint32_t n = counter;
    counter += 2;
    // Equal slices of z cut equal areas from a sphere, so a uniform z with a uniform angle spreads
    // the directions evenly.
    const float z = RandomRangeAt(n, 0.0f, 1.0f);
    const float phi = RandomRangeAt(n + 1, -1.0f, 1.0f) * Pi;
    const float r = Sqrt(1.0f - z * z);
    out = Vector3(r * Cos(phi), r * Sin(phi), z);
    return out;
}

void SeedRandom(uint32_t seed)
{
    g_randomState = seed;
}

int RandomInt()
{
    // From state 1 the new state is 2745024, whose bits 16 to 30 give 41.
    g_randomState = g_randomState * 214013u + 2531011u;
    return int((g_randomState >> 16) & 0x7FFFu);
}

float RandomFloat(float a, float b)
{
    return a + float(RandomInt()) / 32767.0f * (b - a);
}

int RandomIntRange(int a, int b)
{
    // 64-bit arithmetic keeps far-apart ends from overflowing. For a = 3, b = 5 the span is 3, and
    // a draw of 41 gives 3 + 41 % 3 = 5.
    const int64_t span = int64_t(b) - int64_t(a) + 1;
    if (span == 0) return a;
    return int(int64_t(a) + int64_t(RandomInt()) % span);
}

float RandomGaussian()
{
    if (!g_gaussianGenerate) {
        g_gaussianGenerate = 1;
        return g_gaussianCache;
    }
    g_gaussianGenerate = 0;
    float a, b, q;
    do {
        // 32767 is odd, so no draw maps to exactly 0; q therefore stays above 0 for the logarithm
        // and the division.
        a = float(RandomInt()) / 32767.0f * 2.0f - 1.0f;
        b = float(RandomInt()) / 32767.0f * 2.0f - 1.0f;
        q = a * a + b * b;
    } while (q >= 1.0f);
    const float f = Sqrt(-2.0f * float(std::log(double(q))) / q);
    g_gaussianCache = b * f;
    return a * f;
}

} // namespace Tessarine::Core
