#pragma once
// Test helpers: movies made by ffmpeg, their frames decoded by ffmpeg itself,
// and what ffprobe says about them.

#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace TessTest {

// A moving test picture of the size, rate and frame count (alpha: partly
// transparent) encoded with the output options into path.
inline bool MakeTestMovie(const std::string& path, int width, int height, int rate, int frames, bool alpha,
                          const std::string& outputOptions)
{
    const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=" + std::to_string(width) + "x" +
                                std::to_string(height) + ":r=" + std::to_string(rate) + " -frames:v " +
                                std::to_string(frames) +
                                (alpha ? " -vf \"format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='clip(X*4+Y,0,255)'\"" : "") +
                                " " + outputOptions + " " + ShellQuote(path);
    return ShellStatus(command) == 0;
}

// Every frame of the movie as ffmpeg decodes it, in the pixel format
// ("rgba", "bgra", "argb"), concatenated.
inline std::string DecodeWithFfmpeg(const std::string& movie, const std::string& pixelFormat,
                                    const std::string& scratch)
{
    if (ShellStatus("ffmpeg -v error -y -i " + ShellQuote(movie) + " -fps_mode passthrough -f rawvideo -pix_fmt " + pixelFormat + " " +
                    ShellQuote(scratch)) != 0)
        return std::string();
    std::ifstream in(scratch, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One entry of ffprobe's stream section ("nb_frames", "codec_name"...).
inline std::string ProbeStream(const std::string& movie, const std::string& entry)
{
    std::string out = ShellOutput("ffprobe -v error -select_streams v:0 -show_entries stream=" + entry +
                                  " -of default=nw=1:nk=1 " + ShellQuote(movie));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The number of video packets ffprobe counts.
inline int ProbePacketCount(const std::string& movie)
{
    const std::string out = ShellOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                        "stream=nb_read_packets -of default=nw=1:nk=1 " +
                                        ShellQuote(movie));
    return std::atoi(out.c_str());
}

// Largest difference between two byte runs of one length (256 when the
// lengths differ).
inline int LargestDifference(const uint8_t* a, const uint8_t* b, size_t size)
{
    int largest = 0;
    for (size_t i = 0; i < size; ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

} // namespace TessTest
