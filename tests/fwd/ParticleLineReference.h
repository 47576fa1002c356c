#pragma once
// CPU forms of the line connection and trail rules, written from their
// descriptions, for the GPU tests to compare with: which particle pairs a
// line connection update joins, the integer hash of the particle kernels,
// and the trail ring's segment walk and index patterns.
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace TessTest::LineReference {

using V3 = std::array<float, 3>;

// The particle kernels' integer hash (31 bits).
inline uint32_t Hash(uint32_t k)
{
    k = k ^ (k << 13);
    return (k * (k * k * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

struct ConnectionParticle {
    V3 position{};
    float remaining = 10.0f; // seconds of life left
    uint32_t emitter = 1;    // material record 0 is the reserved one
    uint32_t spawnCount = 1;
};

struct ConnectionSettings {
    float minDistance = 0.0f;
    float maxDistance = 0.2f;
    float useAmount = 1.0f;
    float timeDelta = 0.0f;
    uint64_t emitterMask = ~uint64_t(0);
    V3 maxAxis{100000.0f, 100000.0f, 100000.0f};
};

// Whether a particle takes part in an update (life above the step, its
// emitter selected, its slot inside the use amount; the affected sphere is
// left out: the tests keep it unbounded).
inline bool TakesPart(const ConnectionParticle& p, uint32_t slot, const ConnectionSettings& s)
{
    const uint32_t e = p.emitter & 255u;
    const uint32_t word = uint32_t(e < 32 ? s.emitterMask : s.emitterMask >> 32);
    const bool selected = ((word >> (e & 31u)) & 1u) != 0;
    return p.remaining > s.timeDelta && selected && float(slot & 255u) < s.useAmount * 256.0f;
}

// The pairs (a < b) an update may join: both take part, the distance lies
// strictly inside the band and every axis difference below its limit.
inline std::set<std::pair<uint32_t, uint32_t>> CandidatePairs(const std::vector<ConnectionParticle>& particles,
                                                              const ConnectionSettings& s)
{
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t a = 0; a < particles.size(); ++a) {
        if (!TakesPart(particles[a], a, s)) continue;
        for (uint32_t b = a + 1; b < particles.size(); ++b) {
            if (!TakesPart(particles[b], b, s)) continue;
            float d2 = 0.0f;
            bool axesInside = true;
            for (int k = 0; k < 3; ++k) {
                const float d = particles[b].position[k] - particles[a].position[k];
                d2 += d * d;
                axesInside = axesInside && std::fabs(d) < s.maxAxis[k];
            }
            const float d = std::sqrt(d2);
            if (axesInside && d > s.minDistance && d < s.maxDistance) pairs.insert({a, b});
        }
    }
    return pairs;
}

// Trail segments: the ring positions joined, newest first, for a ring of
// length L whose newest point is at h: (h, h - 1), (h - 1, h - 2), ...
inline std::vector<std::pair<uint32_t, uint32_t>> RingSegments(uint32_t h, uint32_t length, uint32_t points)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t k = 0; k + 1 < points; ++k)
        out.push_back({(h + length - k) % length, (h + 2 * length - k - 1) % length});
    return out;
}

// Indices of one segment (newer ring entry a, older b, both already offset
// by the slot's base) for the primitive types: 2 for lines, 6 for quads,
// 6 x R for tubes of R vertices a ring.
inline std::vector<uint32_t> SegmentIndices(int primitiveType, uint32_t a, uint32_t b, uint32_t radial)
{
    if (primitiveType == 0) return {a, b};
    if (primitiveType != 4) return {2 * a, 2 * a + 1, 2 * b, 2 * b, 2 * a + 1, 2 * b + 1};
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < radial; ++k) {
        const uint32_t k1 = (k + 1) % radial;
        for (uint32_t v :
             {a * radial + k, a * radial + k1, b * radial + k, b * radial + k, a * radial + k1, b * radial + k1})
            out.push_back(v);
    }
    return out;
}

} // namespace TessTest::LineReference
