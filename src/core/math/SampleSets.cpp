/*
 * Builds point sets from the index hash in two ways. StratifiedSamples2D fills x and y with
 * shuffled strata, and the cosine and sphere functions then map those pairs in place to
 * directions, advancing the caller's counter. The relaxed sets take no counter: Relax hashes fixed
 * indices and then calls RelaxOnce repeatedly, so equal arguments give equal points.
 */
#include "core/math/SampleSets.h"

#include "core/math/Random.h"
#include "core/math/Vector3.h"

#include <utility>

namespace Tessarine::Core {

namespace {

constexpr float SampleSetsTwoToMinus32 = 2.3283064365386963e-10f;
constexpr float SampleSetsPi = 3.1415927f;

inline float SampleSetsUnit(uint32_t k) { return float(HashIndex(k)) * SampleSetsTwoToMinus32; }

// floor(count * u(counter)), held below count where the rounding of u reaches 1.
uint32_t DrawIndex(uint32_t count, uint32_t& counter)
{
    // With count = 4, u = 0.6 gives 2.4 and so index 2; u = 1 gives 4, which is held at 3.
    const uint32_t index = uint32_t(float(count) * SampleSetsUnit(counter++));
    return index < count ? index : count - 1;
}

// Pushes the closest pair apart once; with hemisphere, by the fixed factors
// and with both points raised to z >= 0.
void RelaxOnce(Vector3* points, uint32_t count, float step, bool hemisphere)
{
    uint32_t closestI = 0;
    uint32_t closestK = 1;
    float closest = (points[1] - points[0]).Length();
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t k = i + 1; k < count; ++k) {
            const float distance = (points[k] - points[i]).Length();
            if (distance < closest) {
                closest = distance;
                closestI = i;
                closestK = k;
            }
        }
    }
    Vector3& pi = points[closestI];
    Vector3& pk = points[closestK];
    // d is taken before either point moves, and pk is placed first because it still needs the old
    // pi. The gap grows to 1 + 2 * step times its length, or 1.02 times on the hemisphere, before
    // normalising pulls both points back to the unit sphere.
    const Vector3 d = pk - pi;
    if (hemisphere) {
        pk = pi + d * 1.01f;
        pi = pi - d * 0.01f;
        if (pk.z < 0.0f) pk.z = 0.0f;
        if (pi.z < 0.0f) pi.z = 0.0f;
    } else {
        pk = pi + d * (1.0f + step);
        pi = pi - d * step;
    }
    pk.Normalise();
    pi.Normalise();
}

void Relax(Vector3* points, uint32_t count, uint32_t iterations, bool hemisphere)
{
    // RelaxOnce reads points[1] unconditionally, so it needs two points; smaller sets are left
    // unwritten.
    if (count < 2) return;
    uint32_t n = 1;
    for (uint32_t i = 0; i < count; ++i, n += 3) {
        Vector3& p = points[i];
        p.x = 2.0f * SampleSetsUnit(n) - 1.0f;
        p.y = 2.0f * SampleSetsUnit(n + 1) - 1.0f;
        p.z = hemisphere ? SampleSetsUnit(n + 2) : 2.0f * SampleSetsUnit(n + 2) - 1.0f;
        p.Normalise();
    }
    // The push shrinks as the set gets denser: 100 points give 3.14 / 10 * 0.5 = 0.157.
    const float step = (3.14f / Sqrt(float(count))) * 0.5f;
    for (uint32_t k = 0; k < iterations; ++k)
        RelaxOnce(points, count, step, hemisphere);
}

} // namespace

void StratifiedSamples2D(uint32_t count, Vector3* out, uint32_t& counter)
{
    float s = 0.0f;
    const float stride = 1.0f / float(count);
    for (uint32_t i = 0; i < count; ++i) {
        out[i].x = s;
        out[i].y = s;
        s += stride;
    }
    // Swapping keeps each stratum value exactly once per coordinate. Every record uses two draws,
    // x before y, so the counter advances by 2 * count.
    for (uint32_t j = 0; j < count; ++j) {
        std::swap(out[j].x, out[DrawIndex(count, counter)].x);
        std::swap(out[j].y, out[DrawIndex(count, counter)].y);
    }
}

void CosineHemisphereSamples(Vector3* out, uint32_t count, uint32_t& counter)
{
    StratifiedSamples2D(count, out, counter);
    for (uint32_t i = 0; i < count; ++i) {
        // Both inputs are copied out because the direction overwrites the same record. r and z
        // satisfy r * r + z * z = 1: a = 0.25 gives z = 0.5 and r = 0.866.
        const float a = out[i].x;
        const float b = out[i].y;
        const float r = Sqrt(1.0f - a);
        out[i] = Vector3(Cos(2.0f * SampleSetsPi * b) * r, Sin(2.0f * SampleSetsPi * b) * r, Sqrt(a));
    }
}

void SphereSamples(Vector3* out, uint32_t count, uint32_t& counter)
{
    StratifiedSamples2D(count, out, counter);
    for (uint32_t i = 0; i < count; ++i) {
        // Evenly spaced z values cover equal areas of the sphere; x = 0.25 gives z = -0.5.
        const float z = 2.0f * out[i].x - 1.0f;
        const float b = out[i].y;
        const float r = Sqrt(1.0f - z * z);
        out[i] = Vector3(r * Cos(2.0f * SampleSetsPi * b), r * Sin(2.0f * SampleSetsPi * b), z);
    }
}

void RelaxedSpherePoints(Vector3* points, uint32_t count, uint32_t iterations)
{
    Relax(points, count, iterations, false);
}

void RelaxedHemispherePoints(Vector3* points, uint32_t count, uint32_t iterations)
{
    Relax(points, count, iterations, true);
}

} // namespace Tessarine::Core
