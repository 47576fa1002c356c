#pragma once
// Small recordings in the byte layouts their writers use, for the data
// resource tests: depth streams, skeleton recordings, Perception Neuron
// streams, facial recordings, particle caches and pressure-floor data.
// Counts may be given apart from the contents to make lying headers.

#include <cstdint>
#include <cstring>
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

// A depth stream of `frames` frames (4 x 2 colour, 4 x 2 depth), whose
// header says `claimed` frames.
inline std::string KinectFile(uint32_t frames, int64_t claimed = kRealCount, uint32_t version = 1)
{
    std::string out;
    for (uint32_t v : {version, 4u, 2u, 4u, 2u, claimed == kRealCount ? frames : uint32_t(claimed)})
        AppendValue(out, v);
    const uint64_t data = 24 + uint64_t(frames) * 24;
    for (uint32_t i = 0; i < frames; ++i) {
        AppendValue<uint64_t>(out, data + i * 8);
        for (uint32_t v : {3u, 4u, 4u, 0u}) AppendValue(out, v);
    }
    out.append(size_t(frames) * 8, '\x11');
    return out;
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
