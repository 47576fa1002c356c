/*
 * Works out the sprite record of one particle slot at a time, with no state kept between calls.
 * Generate first turns slots away by emitter, life and a random draw, then builds the size factor,
 * the sheet frame and the focus blur in that order, and at the end drops what came out invisible.
 * Its random choices hash the slot index with a different seed formula for each purpose, so i has
 * to be the particle's own slot and not its place among the surviving records.
 */
#pragma once
// A CPU evaluation of the point renderer's record pass
// ("GenerateRenderParticles"): which particles become records and with what
// size, colour, rotation and sprite-sheet frame. Written from the rules, not
// from the effect, for the tests to compare the GPU's records with.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace TessTest::PointReference {

// The integer hash of the particle effects.
inline uint32_t IRand(uint32_t s)
{
    const uint32_t n = (s << 13) ^ s;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The divisor rounds to 2^31 as a float, and so do the largest hashes, so the result covers 0 to 1
// with 1 included.
inline float NormalisedRand(uint32_t s)
{
    return float(IRand(s)) * (1.0f / 2147483647.0f);
}

struct Particle {
    float position[3] = {0, 0, 0};
    float remaining = 1.0f; // life left
    float lifespan = 1.0f;
    float colour[4] = {1, 1, 1, 1};
    float size = 1.0f;      // the normal buffer's fourth half
    uint32_t emitter = 1;
};

struct Settings {
    uint64_t mask = ~uint64_t(0);
    float useAmount = 1.0f;
    float particleSize = 1.0f;   // x the material's particle size
    float materialSize = 1.0f;
    float scale[2] = {1, 1};
    float sizeRandomisation = 0.0f;
    float luminanceRandomness = 0.0f;
    float scaleOverTime = 0.0f;
    // 0 grows by seconds lived, 1 by the share of emitterLife passed, other values by the share of
    // the particle's own life.
    int scaleOverTimeMode = 0;
    float emitterLife = 1.0f;
    int scaleAlphaMode = 0;
    float alpha = 1.0f;
    float rotation = 0.0f;
    float rotationRandomness = 0.0f;
    bool pixelMode = false;
    // Depth of field, with the view looking down +z from the origin (view
    // depth = z): blur over the distance from the focus depth beyond the
    // in-focus range; sprites grow by the blur in pixels of the given size.
    float dofAmount = 0.0f;
    float focusDepth = 0.0f;
    float invFocusRange = 1.0f;
    float inFocusRange = 0.0f;
    float blurPixelSize = 1.0f;
    // (age, value) keys; keys past the count hold the last value.
    std::vector<std::pair<float, float>> sizeCurve = {{1.0f, 1.0f}};
    // Sprite sheet.
    uint32_t framesX = 1, framesY = 1, frames = 1, startMode = 0, endFrame = 0, loopFrame = 0;
    float animationRate = 0.0f;
    uint32_t textureWidth = 64, textureHeight = 64;
    // Best fit to colour: the palette of the first framesX frames.
    bool chooseByColour = false;
    std::vector<std::array<float, 3>> palette;
};

struct Record {
    float position[3];
    float size[2];
    float colour[4];
    float rotation;
    float blur;
    float uvScale[2];
    float uvBias[2];
    uint32_t frame;
};

// Expects keys in ascending age and eases between neighbours with a smoothstep: keys (0, 1) and
// (1, 3) at age 0.25 give s = 0.15625 and so 1.3125. Ages outside the keys hold the end values.
inline float SizeCurveAt(const std::vector<std::pair<float, float>>& keys, float age)
{
    if (keys.empty()) return 1.0f;
    if (age <= keys[0].first) return keys[0].second;
    for (size_t j = 0; j + 1 < keys.size(); ++j) {
        if (age <= keys[j + 1].first) {
            const float span = keys[j + 1].first - keys[j].first;
            const float t = span > 0 ? std::clamp((age - keys[j].first) / span, 0.0f, 1.0f) : 1.0f;
            const float s = t * t * (3.0f - 2.0f * t);
            return keys[j].second + (keys[j + 1].second - keys[j].second) * s;
        }
    }
    return keys.back().second;
}

// The record of slot i, or none when it draws nothing.
inline std::optional<Record> Generate(const Particle& p, uint32_t i, const Settings& s)
{
    const uint32_t e = p.emitter & 0xFF;
    // The range test comes first because shifting a 64-bit mask by 64 or more is undefined.
    // Emitter 257 has been cut to 1 by now and tests bit 1.
    if (e >= 64 || !((s.mask >> e) & 1)) return std::nullopt;
    const float remaining = std::clamp(p.lifespan > 0 ? p.remaining / p.lifespan : 0.0f, 0.0f, 1.0f);
    if (!(remaining > 0) || NormalisedRand(i * 717 + 13) > s.useAmount) return std::nullopt;
    Record r{};
    float colour[4] = {p.colour[0], p.colour[1], p.colour[2], p.colour[3]};
    const float age = 1.0f - remaining;
    const float seconds = std::max(p.lifespan - p.remaining, 0.0f);
    float factor = 1.0f;
    if (s.scaleAlphaMode == 1 || s.scaleAlphaMode == 2) {
        factor = colour[3];
        if (s.scaleAlphaMode == 1) colour[3] = 1.0f;
    }
    // Replaces the factor instead of scaling it, so a size taken from alpha does not survive this
    // step. A randomisation of 0.5 gives factors from 0.5 to 1.
    if (s.sizeRandomisation > 0.001f) factor = 1.0f + s.sizeRandomisation * (NormalisedRand(i * 3 + 123181) - 1.0f);
    const float t = s.scaleOverTimeMode == 0   ? seconds
                    : s.scaleOverTimeMode == 1 ? std::clamp(seconds / s.emitterLife, 0.0f, 1.0f)
                                               : age;
    factor += s.scaleOverTime * t;
    factor *= SizeCurveAt(s.sizeCurve, age);
    if (s.luminanceRandomness > 0.001f) {
        const float k = 1.0f + s.luminanceRandomness * (NormalisedRand(i * 2 + 6531) - 1.0f);
        for (int c = 0; c < 3; ++c) colour[c] *= k;
    }
    float size = factor * p.size * s.particleSize * s.materialSize;
    // Pixel mode rounds to whole pixels, so 2.5 becomes 3 and 0.4 becomes 0.
    size = s.pixelMode ? std::floor(size + 0.5f) : std::max(size * 0.01f, 0.0f);
    r.size[0] = size * s.scale[0];
    r.size[1] = size * s.scale[1];
    r.uvScale[0] = r.uvScale[1] = 1.0f;
    r.uvBias[0] = r.uvBias[1] = 0.0f;
    r.frame = 0;
    if (s.frames > 1 && colour[3] > 0) {
        uint32_t frame = 0;
        if (s.chooseByColour) {
            const float k = 0.3f + 0.7f * colour[3];
            const float c[3] = {colour[0] * k, colour[1] * k, colour[2] * k};
            const float m = 0.333f * (c[0] + c[1] + c[2]) + 0.0001f;
            // Mixes 60 % of the colour divided by its mean brightness with 40 % of the plain
            // colour; the 0.0001 in m keeps black from dividing by zero.
            const float target[3] = {0.6f * c[0] / m + 0.4f * c[0], 0.6f * c[1] / m + 0.4f * c[1],
                                     0.6f * c[2] / m + 0.4f * c[2]};
            const float w[3] = {0.28f, 0.12f, 0.59f};
            float best = 3.4e38f;
            for (uint32_t f = 0; f < std::min<size_t>(s.framesX, s.palette.size()); ++f) {
                float d2 = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const float d = (s.palette[f][ch] - target[ch]) * w[ch];
                    d2 += d * d;
                }
                // The hash adds up to 0.25 to the distance, so particles of one colour can pick
                // different frames among similar palette entries.
                const float distance = std::sqrt(d2) + float(IRand((i << 5) + f)) * std::ldexp(1.0f, -33);
                if (distance < best) {
                    best = distance;
                    frame = f;
                }
            }
            colour[3] = std::min(colour[3] * 10.0f, 1.0f);
        } else if (s.startMode == 1) {
            frame = uint32_t(NormalisedRand(i + 1337) * float(s.frames - 1)) % s.frames;
        } else if (s.startMode == 2) {
            frame = i % s.frames;
        } else if (s.startMode == 3) {
            frame = e % s.frames;
        }
        // A negative rate is held at 0, since converting a negative float to unsigned is
        // undefined.
        frame += uint32_t(std::max(0.0f, seconds * s.animationRate));
        // With loopFrame 4 and endFrame 8, frame 9 becomes 4 + 5 % 4 = 5. Without a loop the frame
        // runs on past the sheet.
        if (frame >= s.endFrame && s.endFrame > s.loopFrame)
            frame = s.loopFrame + (frame - s.loopFrame) % (s.endFrame - s.loopFrame);
        const float tu = std::max(16.0f, float(s.textureWidth)), tv = std::max(16.0f, float(s.textureHeight));
        const float fu = 1.0f / float(s.framesX), fv = 1.0f / float(s.framesY);
        r.uvScale[0] = fu * (1 - 2 / tu);
        r.uvScale[1] = fv * (1 - 2 / tv);
        r.uvBias[0] = float(frame % s.framesX) * r.uvScale[0] + 2 / tu;
        // The first row past the sheet lands on 1: with 2 rows and a height of 64, row 2 gives 2 *
        // 0.484375 + 0.03125 = 1, which the final test drops.
        r.uvBias[1] = float(frame / s.framesX) * r.uvScale[1] + 2 / tv;
        r.frame = frame;
    }
    const float depth = std::fabs(p.position[2]);
    r.blur = std::clamp(std::max(0.0f, std::fabs(depth - s.focusDepth) - s.inFocusRange) * s.invFocusRange, 0.0f,
                        1.0f) * s.dofAmount;
    // Blur already contains dofAmount, so the growth follows its square. It comes before the zero
    // test, so a blurred sprite of size 0 can still make a record.
    for (float& extent : r.size) extent += depth * r.blur * s.blurPixelSize * s.dofAmount / 1800.0f;
    colour[3] *= s.alpha;
    if (!(colour[3] > 0) || r.size[0] == 0 || r.size[1] == 0 || r.uvBias[0] >= 1 || r.uvBias[1] >= 1)
        return std::nullopt;
    // The hash reaches 2^31, so the random turn lies between 0 and about 6.21 times
    // rotationRandomness.
    r.rotation = s.rotation + float(IRand(i)) * s.rotationRandomness * 2.8917566e-9f;
    for (int c = 0; c < 4; ++c) r.colour[c] = colour[c];
    for (int c = 0; c < 3; ++c) r.position[c] = p.position[c];
    return r;
}

} // namespace TessTest::PointReference
