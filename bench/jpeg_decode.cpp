// The engine's baseline JPEG decoder against libjpeg-turbo, side by side on
// the same 1920 x 1080 files (4:2:0 and 4:4:4, written by libjpeg), both
// producing R, G, B, A rows. Decoder/... and Reference/... time the decoder
// itself and the plain decoder it replaced (kept in the tests as their
// reference) on the same context; run with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// so that the machine's load falls on all of them alike.

#include "core/renderer/BaselineJPEGDecoder.h"
#include "core/renderer/JPEGFile.h"

#include "../tests/support/ReferenceBaselineJPEG.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

// 1920 is 120 blocks of 16, but 1080 is 67.5, so a 4:2:0 file holds 68 rows of 16 x 16 units (1088
// lines) and the decoders must drop the last 8. At 4:4:4 the units are 8 x 8 and 1080 divides
// evenly into 135.
const int kWidth = 1920, kHeight = 1080;

// Builds the input in memory, outside the timed loops. Nothing in it is random, so each benchmark
// decodes the same bytes for a given sampling.
std::vector<uint8_t> MakeJpeg(bool subsampled)
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    // The sine term spans 38 to 218 and the remainder adds 0 to 22, so the sum stays within 38 to
    // 240 and the cast never wraps. The wave's frequency differs by channel, which keeps the
    // chroma from being flat, and the remainder adds fine detail that leaves coefficients to
    // decode.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * kWidth + x) * 3 + c] =
                    uint8_t(128 + 90 * std::sin(x * 0.01 * (c + 1) + y * 0.02) + ((x * 7 + y * 3 + c) % 23));
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager must be in place before the create call. Its default handler ends the
    // process on a fatal error, which is why no result is checked below.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null pointer and zero size makes libjpeg allocate and grow the buffer
    // itself; the caller then owns it and frees it.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Must follow jpeg_set_defaults, which resets the sampling factors. Chroma stays at 1 x 1, so
    // luma at 2 x 2 gives 4:2:0 and at 1 x 1 gives 4:4:4.
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = subsampled ? 2 : 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * kWidth * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copy only after jpeg_finish_compress, which flushes the last bytes and stores the final
    // pointer and size.
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return file;
}

void Ours(benchmark::State& state, bool subsampled)
{
    const std::vector<uint8_t> file = MakeJpeg(subsampled);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        Tessarine::Core::JPEGImageInfo info;
        if (!Tessarine::Core::DecodeJPEGToPixels(info, pixels.data(), file.data(), uint32_t(file.size()), kWidth * 4,
                                                 nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    // One item is one image, so the reported rate is images per second.
    state.SetItemsProcessed(state.iterations());
}

// The decoder on a context of its own, planes allocated once.
template <typename DecodeFn, typename ImageFn>
void Direct(benchmark::State& state, bool subsampled, DecodeFn decode, ImageFn image)
{
    using Tessarine::Core::BaselineJPEGDecoder;
    const std::vector<uint8_t> file = MakeJpeg(subsampled);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    // Three planes at full resolution, enough for 4:4:4 as well. The 64 spare columns and rows
    // leave room for whole blocks past the edge: 1984 x 1144 is 2,269,696 bytes a plane, where
    // 4:2:0 luma needs 1920 x 1088.
    std::vector<uint8_t> planes(size_t(3) * (kWidth + 64) * (kHeight + 64));
    std::vector<uint8_t> spare(size_t(kWidth + 64) * (kHeight + 64) * 4);
    std::unique_ptr<BaselineJPEGDecoder> d(new BaselineJPEGDecoder());
    for (auto _ : state) {
        // Each pass starts from an all-zero decoder. The clear also wipes the three scratch
        // fields, so they have to be set again after it.
        std::memset(d.get(), 0, sizeof(BaselineJPEGDecoder));
        d->planeScratch = planes.data();
        d->spareSpace = spare.data();
        d->spareSize = spare.size();
        if (!decode(d.get(), file.data(), uint32_t(file.size())) || !image(d.get(), pixels.data(), kWidth * 4))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void Decoder(benchmark::State& state, bool subsampled)
{
    Direct(state, subsampled, Tessarine::Core::BaselineJPEGDecoder::Decode,
           Tessarine::Core::BaselineJPEGDecoder::GetImage);
}

void Reference(benchmark::State& state, bool subsampled)
{
    Direct(state, subsampled, TessTest::ReferenceJpegDecode, TessTest::ReferenceJpegGetImage);
}

void LibjpegTurbo(benchmark::State& state, bool subsampled)
{
    const std::vector<uint8_t> file = MakeJpeg(subsampled);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        // Created and destroyed inside the loop, so libjpeg's own setup is part of its time.
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        // Has to sit between jpeg_read_header, which picks a default output format, and
        // jpeg_start_decompress, which fixes it.
        cinfo.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &pixels[size_t(cinfo.output_scanline) * kWidth * 4];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(Ours, s420, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegTurbo, s420, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decoder, s420, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, s420, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, s444, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibjpegTurbo, s444, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decoder, s444, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, s444, false)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
