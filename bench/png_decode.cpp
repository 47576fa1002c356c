// The engine's PNG loader against libpng, side by side on the same files:
// 1024 x 1024 pictures written by libpng (RGBA and RGB, 8 bits; 16-bit RGBA).

#include "core/renderer/PNGLoader.h"
#include "core/system/Stream.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Edge of the square picture in pixels; the encoder, the output buffer and the byte counts all
// take it from here, so they change together.
const int kSize = 1024;

// A picture with smooth areas and fine detail, encoded by libpng.
std::vector<uint8_t> MakePng(int channels, int depth)
{
    png_image image;
    // libpng's simplified API expects a zeroed structure with its version set before the first
    // call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = kSize;
    image.height = kSize;
    // The linear flag tells libpng that samples are 16 bits wide; without it they are bytes.
    image.format = (channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) | (depth == 16 ? PNG_FORMAT_FLAG_LINEAR : 0);
    const size_t sampleBytes = depth / 8;
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * channels * sampleBytes);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < channels; ++c) {
                // The sine part stays within 0.15 to 0.85 and the pattern adds at most 16 * 0.005
                // = 0.08, so v stays below 1 and needs no clamp before scaling. At x = y = c = 0,
                // v is 0.5, stored as 127 or 32767.
                const double v = 0.5 + 0.35 * std::sin(x * 0.01 * (c + 1) + y * 0.013) + ((x * 7 + y * 3 + c) % 17) * 0.005;
                // Counts samples, not bytes, so the 16-bit case indexes through a uint16_t
                // pointer.
                const size_t i = (size_t(y) * kSize + x) * channels + c;
                if (depth == 16) reinterpret_cast<uint16_t*>(pixels.data())[i] = uint16_t(v * 65535);
                else pixels[i] = uint8_t(v * 255);
            }
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes the file and
    // sets size to the bytes used. A row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> file(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
    file.resize(size);
    return file;
}

void Ours(benchmark::State& state, int channels, int depth)
{
    // Encoding happens before the loop and stays out of the measured time.
    const std::vector<uint8_t> file = MakePng(channels, depth);
    for (auto _ : state) {
        // Opened anew for each decode, so that reading starts at the beginning of the file.
        Tessarine::Core::MemStream stream;
        stream.Open(const_cast<uint8_t*>(file.data()), file.size(), false);
        Tessarine::Core::PngImage image;
        if (!image.Load(stream, nullptr, 0)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.m_pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * channels * depth / 8);
}

void Libpng(benchmark::State& state, int channels, int depth)
{
    const std::vector<uint8_t> file = MakePng(channels, depth);
    // The same output layout as ours: four channels, 16-bit samples kept.
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4 * (depth / 8));
    for (auto _ : state) {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) state.SkipWithError("libpng");
        // Must follow the begin call, which fills in the format found in the file; the value set
        // here asks finish_read to convert to four channels.
        image.format = depth == 16 ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGBA;
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("libpng");
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts the file's channels, not the four written: rgb8 is 3,145,728 bytes an iteration, as
    // in Ours, so the two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * channels * depth / 8);
}

BENCHMARK_CAPTURE(Ours, rgba8, 4, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libpng, rgba8, 4, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, rgb8, 3, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libpng, rgb8, 3, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, rgba16, 4, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libpng, rgba16, 4, 16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
