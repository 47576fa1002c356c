// One overlay frame of the draw context on a headless device: 1,000
// rectangles (one draw each, through the vertex-buffer rings) and 1,000
// characters of SDF text (one draw), then a flush. CPU time per frame is the
// figure; the two halves are also measured alone. Nothing else does this
// job here, so there is no peer to run beside it.
#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/DrawContext.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace D3D11 = Tessarine::D3D11;
namespace Gpu = Tessarine::Platform::Gpu;
using Tessarine::Core::Colour;
using Tessarine::Core::Vector2;

namespace {

constexpr uint32_t kSize = 256;
constexpr int kQuads = 1000;

struct Frame {
    std::unique_ptr<D3D11::RenderDevice> device;
    D3D11::RenderTarget* target = nullptr;
    D3D11::DrawContext* draw = nullptr;
    std::string text;

    bool Create()
    {
        Gpu::Device* gpu = nullptr;
        Gpu::Context* context = nullptr;
        if (Gpu::FAILED(Gpu::CreateDevice(nullptr, &gpu, nullptr, &context))) return false;
        device = std::make_unique<D3D11::RenderDevice>();
        const bool adopted = device->CreateFromDevice(gpu, context);
        context->Release();
        gpu->Release();
        if (!adopted) return false;
        target = new D3D11::RenderTarget();
        if (!target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1)) return false;
        Gpu::RenderTargetView* view = target->GetView();
        device->GetContext()->OMSetRenderTargets(1, &view, nullptr);
        Gpu::Viewport viewport;
        viewport.Width = viewport.Height = float(kSize);
        device->GetContext()->RSSetViewports(1, &viewport);
        draw = new D3D11::DrawContext();
        draw->Create();
        draw->SetPixelProjection(0, 0, float(kSize), float(kSize));
        draw->SetScissorRect(0, 0, int32_t(kSize), int32_t(kSize));
        // 1,000 characters: 20 lines of 49 letters and a line feed.
        for (int line = 0; line < 20; ++line) text += std::string(49, char('A' + line)) + "\n";
        draw->GetTextWidth("DejaVu Sans", 8, "A"); // builds the font's atlas before timing
        return true;
    }
    ~Frame()
    {
        if (device && device->GetContext()) device->GetContext()->ClearState();
        if (draw) draw->Release();
        if (target) target->Release();
        if (device) device->Close();
    }
    void Quads()
    {
        for (int i = 0; i < kQuads; ++i) {
            const float x = float(i % 40) * 6.0f, y = float(i / 40) * 9.0f;
            draw->DrawRect(Vector2(x, y), Vector2(x + 5, y + 8), Colour(float(i % 7) / 7.0f, 0.5f, 1.0f, 0.75f));
        }
    }
    void Text() { draw->DrawText("DejaVu Sans", 5, text.c_str(), Vector2(2, 2), 1.0f, Colour(1, 1, 1, 1), 0.0f); }
    void End() { device->GetContext()->Flush(); }
};

template <bool kWithQuads, bool kWithText>
void DrawContextFrame(benchmark::State& state)
{
    Frame frame;
    if (!frame.Create()) {
        state.SkipWithError("no headless GPU device");
        return;
    }
    // One frame before timing: programs are linked on first use.
    frame.Quads();
    frame.Text();
    frame.End();
    for (auto _ : state) {
        frame.target->Clear(0, 0, 0, 1);
        if (kWithQuads) frame.Quads();
        if (kWithText) frame.Text();
        frame.End();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(DrawContextFrame<true, true>)->Name("DrawContext/QuadsAndText")->Unit(benchmark::kMillisecond);
BENCHMARK(DrawContextFrame<true, false>)->Name("DrawContext/Quads")->Unit(benchmark::kMillisecond);
BENCHMARK(DrawContextFrame<false, true>)->Name("DrawContext/Text")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
