// The Cinema 4D file library's bitmaps: its JPEG loader beside libjpeg-turbo
// decoding the same 1920 x 1080 file into plain RGB rows, and the run
// conversion (16-bit RGB to dithered 8-bit RGB, 8-bit RGB to grey) beside a
// plain copy of the same bytes.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/ImageStream.h"
#include "sdk/c4dfile/JpgLoader.h"
#include "sdk/c4dfile/JpgSaver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

using namespace Tessarine::c4dfile;

namespace {

// The picture's size is also the row stride LibjpegTurbo decodes with, so the file from TestJpeg
// and its pixel buffer must both keep to these values.
const int kWidth = 1920, kHeight = 1080;

// Encoded by the library's own saver on the first call and kept for the run. Both loaders call it
// before their timed loop, so they decode identical bytes and neither pays for the encoding.
const std::vector<uint8_t>& TestJpeg()
{
    static const std::vector<uint8_t> file = [] {
        BaseBitmap bitmap;
        bitmap.InitType(kWidth, kHeight, 24, 2, 0);
        std::vector<uint8_t> row(size_t(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            // Smooth waves differing per channel plus a fine pattern of 0 to 22. The sum stays
            // between 38 and 128 + 90 + 22 = 240, so the cast to a byte never leaves its range.
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    row[size_t(x) * 3 + c] =
                            uint8_t(128 + 90 * std::sin(x * 0.01 * (c + 1) + y * 0.02) + ((x * 7 + y * 3 + c) % 23));
            bitmap.WritePixelRun(0, y, kWidth, row.data(), 3, PixelModes::RGB, 0);
        }
        MemoryImageWriter writer;
        JpgSaver().SaveTo(writer, &bitmap, 90, 0);
        return writer.Bytes();
    }();
    return file;
}

// The bitmap is reused across iterations, while the reader and the loader are made anew for each
// one. An item is one whole picture, so items per second means pictures per second.
void LibraryLoader(benchmark::State& state)
{
    const std::vector<uint8_t>& file = TestJpeg();
    BaseBitmap bitmap;
    for (auto _ : state) {
        MemoryImageReader reader(file.data(), int64_t(file.size()));
        if (JpgLoader().LoadFrom(reader, &bitmap) != 1) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(bitmap.port->pixels);
    }
    state.SetItemsProcessed(state.iterations());
}

// The decompressor is created and destroyed inside the loop, so its setup counts as part of each
// decode; the pixel buffer is allocated once outside.
void LibjpegTurbo(benchmark::State& state)
{
    const std::vector<uint8_t>& file = TestJpeg();
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the
        // next row: scanline 2 starts at byte 2 * 1920 * 3 = 11520.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &pixels[size_t(cinfo.output_scanline) * kWidth * 3];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void ConvertRuns(benchmark::State& state, PixelMode from, PixelMode to, int32_t row)
{
    const int32_t count = 128;
    std::vector<uint8_t> source(size_t(count) * PixelSize(from));
    // Since 37 is odd, the low byte passes through all 256 values before it repeats; i = 7 gives
    // 259, stored as 3.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37);
    std::vector<uint8_t> target(size_t(count) * 16);
    for (auto _ : state) {
        ConvertPixels(count, source.data(), PixelSize(from), from, target.data(), PixelSize(to), to, row, 0);
        benchmark::DoNotOptimize(target.data());
    }
    // Counted in source bytes, whatever the target format's size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

void CopyRuns(benchmark::State& state)
{
    // 128 pixels of three 16-bit channels, 768 bytes, as many as the 16-bit RGB conversion reads.
    std::vector<uint8_t> source(128 * 6, 7), target(128 * 6);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

} // namespace

BENCHMARK(LibraryLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(LibjpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertRuns, rgb16_to_rgb8_dithered, PixelModes::RGB16, PixelModes::RGB, 3);
BENCHMARK_CAPTURE(ConvertRuns, rgb8_to_grey8, PixelModes::RGB, PixelModes::Grey, -1);
BENCHMARK_CAPTURE(ConvertRuns, rgbf_to_rgb8_dithered, PixelModes::RGBFloat, PixelModes::RGB, 3);
BENCHMARK(CopyRuns);

BENCHMARK_MAIN();
