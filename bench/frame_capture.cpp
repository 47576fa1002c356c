// One captured frame as a PNG file at 1920 x 1080, against ImageMagick
// writing the same picture.
//   Capture      "Capture Image File" at run time on an 8-bit RGBA frame:
//                the copy to RGBA8, the read-back, the PNG encoding and
//                the write, all on the calling thread (the way the node
//                stalls the frame). One fixed name, replaced every time.
//   ImageMagick  `convert` reading the frame's raw RGBA and writing the
//                PNG (its start-up included, as a capture by a tool is).
// Aim: Capture within 1.2 x ImageMagick.
#include "BenchRenderer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/postfx/CaptureFramePostProcessNode.h"
#include "platform/gpu/Context.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 1920, kHeight = 1080;

// A picture with smooth areas and detail, as a rendered frame has.
std::vector<uint8_t> FramePicture()
{
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            p[2] = uint8_t(((x / 40 + y / 40) & 1) ? 220 : 30);
            p[3] = 255;
        }
    return rgba;
}

std::string ScratchFolder()
{
    const std::string folder = std::filesystem::temp_directory_path().string() + "/tess-bench-capture";
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_Capture(benchmark::State& state)
{
    TessBench::BenchRenderer renderer;
    if (!renderer.CreateRenderer()) {
        state.SkipWithError("no render device");
        return;
    }
    D3D11::RenderTargetCache* cache = renderer.device->GetRenderTargetCache();
    D3D11::RenderTarget* frame = cache->GetRenderTarget(kWidth, kHeight, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    const std::vector<uint8_t> picture = FramePicture();
    D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(frame->GetTexture()->GetTexture(), 0, nullptr,
                                                           picture.data(), kWidth * 4, 0);
    const std::string folder = ScratchFolder();
    {
        Fwd::CaptureFramePostProcessNode node;
        node.m_folder = folder;
        node.m_prefix = "capture";
        node.m_autoNumber = false;
        renderer.context->m_deltaTime = 1.0f / 30.0f;
        for (auto _ : state) node.ProcessColourBuffer(frame, renderer.context.get());
        state.counters["bytes"] = double(std::filesystem::file_size(folder + "/capture.png"));
    }
    cache->UnlockRenderTarget(frame);
    renderer.ReleaseManager();
    std::filesystem::remove_all(folder);
}

void BM_ImageMagick(benchmark::State& state)
{
    const std::string folder = ScratchFolder();
    const std::vector<uint8_t> picture = FramePicture();
    std::ofstream(folder + "/frame.rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    const std::string command = "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                " -depth 8 rgba:" + folder + "/frame.rgba " + folder + "/magick.png";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ImageMagick's convert did not run");
            break;
        }
    if (std::filesystem::exists(folder + "/magick.png"))
        state.counters["bytes"] = double(std::filesystem::file_size(folder + "/magick.png"));
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
