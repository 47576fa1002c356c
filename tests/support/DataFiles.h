#pragma once
// Small recordings in the byte layouts their writers use, for the data
// resource tests: depth streams, skeleton recordings, Perception Neuron
// streams, facial recordings, particle caches and pressure-floor data.
// Counts may be given apart from the contents to make lying headers.

#include <cstdint>
#include <cstring>
#include <lzf.h>
#include <string>
#include <vector>

namespace TessTest {

// The count the contents give.
constexpr int64_t kRealCount = INT64_MIN;

template <class T> void AppendValue(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// LZF compression of the bytes (as the recorders store blocks).
inline std::string LzfBlock(const std::string& raw)
{
    std::string out(raw.size() * 2 + 64, '\0');
    const unsigned size = lzf_compress(raw.data(), unsigned(raw.size()), out.data(), unsigned(out.size()));
    out.resize(size);
    return out;
}

// Pixel x of row y of frame f of KinectFile: red f * 10 + x, green y * 20,
// blue 200, alpha 255; depth sample i of frame f: f * 100 + i.
inline uint32_t KinectColour(uint32_t f, uint32_t x, uint32_t y)
{
    return (f * 10 + x) | (y * 20) << 8 | 200u << 16 | 255u << 24;
}
inline uint16_t KinectDepth(uint32_t f, uint32_t i) { return uint16_t(f * 100 + i); }

// One frame of a depth stream before compression: pixels of red, green,
// blue and alpha bytes (none: the frame has no colour) and 16-bit depth
// samples, rows top to bottom.
struct KinectFrameBytes {
    std::string colour;
    std::string samples;
};

// A depth stream of the frames with LZF blocks, whose header says
// `claimed` frames. The data lies after the index (the writers' reserved
// area is not needed to read a stream).
inline std::string KinectStreamBytes(uint32_t colourWidth, uint32_t colourHeight, uint32_t depthWidth,
                                     uint32_t depthHeight, const std::vector<KinectFrameBytes>& frames,
                                     int64_t claimed = kRealCount, uint32_t version = 1)
{
    std::string out;
    for (uint32_t v : {version, colourWidth, colourHeight, depthWidth, depthHeight,
                       claimed == kRealCount ? uint32_t(frames.size()) : uint32_t(claimed)})
        AppendValue(out, v);
    std::string data;
    std::string index;
    const uint64_t start = 24 + uint64_t(frames.size()) * 24;
    for (const KinectFrameBytes& frame : frames) {
        const std::string colourBlock = frame.colour.empty() ? std::string() : LzfBlock(frame.colour);
        const std::string depthBlock = LzfBlock(frame.samples);
        AppendValue<uint64_t>(index, start + data.size());
        for (uint32_t v : {3u, uint32_t(colourBlock.size()), uint32_t(depthBlock.size()), 0u}) AppendValue(index, v);
        data += colourBlock + depthBlock;
    }
    return out + index + data;
}

// A depth stream of `frames` frames (4 x 2 colour, 4 x 2 depth) of
// KinectColour and KinectDepth, whose header says `claimed` frames; frames
// without colour when `colour` is false.
inline std::string KinectFile(uint32_t frames, int64_t claimed = kRealCount, uint32_t version = 1,
                              bool colour = true)
{
    constexpr uint32_t width = 4, height = 2;
    std::vector<KinectFrameBytes> contents(frames);
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint32_t y = 0; colour && y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) AppendValue(contents[f].colour, KinectColour(f, x, y));
        for (uint32_t i = 0; i < width * height; ++i) AppendValue(contents[f].samples, KinectDepth(f, i));
    }
    return KinectStreamBytes(width, height, width, height, contents, claimed, version);
}

// `records` whole skeleton records, each filled with its index, and `extra`
// bytes of a partial one.
inline std::string SkeletonFile(uint32_t records, uint32_t extra = 0)
{
    std::string out;
    for (uint32_t i = 0; i < records; ++i) out.append(7864, char(i + 1));
    out.append(extra, '\x7f');
    return out;
}

// A Perception Neuron stream with one frame per time stamp.
inline std::string MocapFile(const std::vector<double>& times, int64_t claimed = kRealCount,
                             uint32_t magic = 0x10001001)
{
    std::string out;
    AppendValue(out, magic);
    AppendValue(out, int32_t(claimed == kRealCount ? int64_t(times.size()) : claimed));
    out.append(8, '\0');
    for (double time : times) {
        out.append(1424 - 8, '\x22');
        AppendValue(out, time);
    }
    return out;
}

inline std::string FacialFile(uint32_t records, int64_t claimed = kRealCount)
{
    std::string out;
    AppendValue(out, int32_t(claimed == kRealCount ? int64_t(records) : claimed));
    out.append(size_t(records) * 532, '\x33');
    return out;
}

// A particle cache of `frames` table entries for `particles` particles, the
// table area reserved as the recorder does.
inline std::string ParticleCacheFile(uint32_t particles, uint32_t frames, int64_t claimed = kRealCount)
{
    std::string out;
    for (uint32_t v : {1u, particles, claimed == kRealCount ? frames : uint32_t(claimed), 0u, 960000u, 0u})
        AppendValue(out, v);
    std::string table;
    for (uint32_t i = 0; i < frames; ++i) {
        AppendValue<uint64_t>(table, 960024 + uint64_t(i) * particles * 24);
        AppendValue<uint32_t>(table, 0);
        AppendValue<uint32_t>(table, 0);
        AppendValue<uint64_t>(table, uint64_t(particles) * 16);
        AppendValue<uint64_t>(table, uint64_t(particles) * 8);
    }
    out += table;
    out.append(960000 - table.size(), '\0');
    for (uint32_t i = 0; i < frames; ++i) out.append(size_t(particles) * 24, '\x44');
    return out;
}

// Particle k of frame f of PlayableParticleCache: position (f, k mod 4,
// 0.5, 1) and colour words (f + 1, k mod 4 + 7).
inline void PlayableParticle(uint32_t f, uint32_t k, float position[4], uint32_t colour[2])
{
    position[0] = float(f);
    position[1] = float(k % 4);
    position[2] = 0.5f;
    position[3] = 1.0f;
    colour[0] = f + 1;
    colour[1] = k % 4 + 7;
}

// A particle cache as the recorder writes one: each block LZF-compressed
// when that halves it (and `compress` allows), else raw.
inline std::string PlayableParticleCache(uint32_t particles, uint32_t frames, bool compress = true)
{
    std::string out;
    for (uint32_t v : {1u, particles, frames, 0u, 960000u, 0u}) AppendValue(out, v);
    std::string table, data;
    for (uint32_t f = 0; f < frames; ++f) {
        std::string positions, colours;
        for (uint32_t k = 0; k < particles; ++k) {
            float position[4];
            uint32_t colour[2];
            PlayableParticle(f, k, position, colour);
            for (float v : position) AppendValue(positions, v);
            for (uint32_t v : colour) AppendValue(colours, v);
        }
        uint32_t flags = 0;
        std::string blocks[2] = {positions, colours};
        for (uint32_t b = 0; b < 2; ++b) {
            const std::string packed = LzfBlock(blocks[b]);
            if (compress && !packed.empty() && packed.size() < blocks[b].size() / 2) {
                blocks[b] = packed;
                flags |= 1u << b;
            }
        }
        AppendValue<uint64_t>(table, 960024 + data.size());
        AppendValue<uint32_t>(table, flags);
        AppendValue<uint32_t>(table, 0);
        AppendValue<uint64_t>(table, blocks[0].size());
        AppendValue<uint64_t>(table, blocks[1].size());
        data += blocks[0] + blocks[1];
    }
    out += table;
    out.append(960000 - table.size(), '\0');
    return out + data;
}

// Pressure-floor data: width x height values per frame, frame f's values
// f * 100 + index, stored time stamps 5 + f (which the reader ignores).
inline std::string PressureFloorFile(int32_t width, int32_t height, uint32_t frames, int64_t claimed = kRealCount)
{
    std::string out(8, 'P');
    AppendValue(out, width);
    AppendValue(out, height);
    AppendValue(out, uint32_t(claimed == kRealCount ? frames : uint32_t(claimed)));
    for (uint32_t f = 0; f < frames; ++f) {
        AppendValue(out, 5.0 + f);
        for (int32_t i = 0; i < width * height; ++i) AppendValue(out, float(f * 100 + i));
    }
    return out;
}

inline const char* IESDownlight()
{
    return "IESNA:LM-63-2002\n[TEST] 1\nTILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 10\n0,90\n0\n100 50\n";
}

} // namespace TessTest
