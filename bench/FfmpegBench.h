#pragma once

// ffmpeg as the CPU peer of the image benchmarks: its own -benchmark real
// time over frames of its testsrc2 source, with a filter chain or without
// one (the source alone, to take away).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

namespace TessBench {

// ffmpeg's real time in seconds for the frames of width x height, through
// the filters (none: the source alone); negative when ffmpeg is missing
// or failed.
inline double FfmpegRealTime(unsigned width, unsigned height, int frames, const std::string& filters)
{
    const std::string command = "ffmpeg -hide_banner -nostdin -benchmark -f lavfi -i testsrc2=size=" +
                                std::to_string(width) + "x" + std::to_string(height) + ":rate=25 -frames:v " +
                                std::to_string(frames) + (filters.empty() ? "" : " -vf \"" + filters + "\"") +
                                " -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1.0;
    std::string output;
    std::array<char, 4096> chunk;
    while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), n);
    if (pclose(pipe) != 0) return -1.0;
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("rtime=([0-9.]+)s"))) return -1.0;
    return std::stod(match[1].str());
}

// The body of a manual-time benchmark: each iteration ffmpeg's chain per
// frame, its source's time taken away.
inline void RunFfmpegChain(benchmark::State& state, unsigned width, unsigned height, int frames,
                           const std::string& filters)
{
    for (auto _ : state) {
        const double source = FfmpegRealTime(width, height, frames, ""),
                     chain = FfmpegRealTime(width, height, frames, filters);
        if (source < 0 || chain < 0) {
            state.SkipWithError("ffmpeg is not available");
            break;
        }
        state.SetIterationTime((chain - source) / frames);
    }
}

} // namespace TessBench
