// Opens a QuickTime movie given as bytes and reads its frames.
#include "FuzzInputFile.h"
#include "video/MovFile.h"

#include <cstdint>
#include <vector>

using namespace Tessarine::TessarineVideo;

// Writes the input to a file, since the movie opens by path, then reads up to 64 frames from the
// start, up to four from the end and one index past the last, all into one 4096-byte buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TessFuzz::WriteInputFile("mov_reader", data, size);
    if (path.empty()) return 0;

    MovFile movie;
    if (!movie.Open(path)) return 0;
    // The sink is volatile so that the reads feeding it are not optimised away.
    volatile uint64_t sink = movie.GetWidth() + movie.GetHeight() + movie.GetCodecName().size();
    sink = sink + uint64_t(movie.GetFrameRate());
    std::vector<uint8_t> buffer(4096);
    const uint32_t frames = movie.GetFrameCount() < 64 ? movie.GetFrameCount() : 64;
    for (uint32_t i = 0; i < frames; ++i) {
        if (movie.ReadFrame(i, buffer.data(), buffer.size()))
            for (uint32_t b = 0; b < movie.GetFrameSize(i); ++b) sink = sink + buffer[b];
    }
    // The last frames too, and one past the end.
    for (uint32_t i = frames; i < movie.GetFrameCount() && i < frames + 4; ++i)
        movie.ReadFrame(movie.GetFrameCount() - 1 - (i - frames), buffer.data(), buffer.size());
    // With 100 frames the loop above asks for 99 down to 96, and this call for 100.
    movie.ReadFrame(movie.GetFrameCount(), buffer.data(), buffer.size());
    return 0;
}
