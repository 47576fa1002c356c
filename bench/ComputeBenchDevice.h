#pragma once

// The device of the compute benchmarks: a fresh render device, the render
// manager, a render context of its own and an event query to wait for the
// GPU (llvmpipe runs the passes on the CPU's cores), with the timing
// loops the compute benchmarks share.

#include "BenchDevice.h"
#include "GpuSections.h"
#include "core/system/Ref.h"
#include "d3d11/Query.h"
#include "d3d11/RenderDevice.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace TessBench {

class ComputeBenchDevice {
public:
    // False when no device can be made.
    bool Create()
    {
        namespace Tess = Tessarine;
        m_device = std::make_unique<Tess::D3D11::RenderDevice>();
        if (!CreateBenchRenderDevice(*m_device) || !m_device->GetRenderTargetCache()) return false;
        m_manager = Tess::Fwd::RenderManager::Acquire();
        m_context = std::make_unique<Tess::Fwd::RenderContext>();
        m_context->BeginFrame();
        m_context->m_renderManager = m_manager;
        m_context->m_deltaTime = 1.0f / 60.0f;
        m_done = Tess::Core::Ref<Tess::D3D11::Query>(new Tess::D3D11::Query());
        return m_done->Create(Tess::Platform::Gpu::QUERY_EVENT);
    }
    ~ComputeBenchDevice()
    {
        m_done.Reset();
        m_context.reset();
        if (m_manager) m_manager->Release();
    }
    // Waits for everything issued so far.
    bool Wait() { return m_done && m_done->End() && m_done->GetResult(); }
    // Runs the body once an iteration, waited for, under the GPU timer, and
    // reports the timer's sections as counters (GpuSections.h); gives the
    // milliseconds of the iterations, sorted.
    template <class Body> std::vector<double> ProfiledFrames(benchmark::State& state, Body body)
    {
        GpuSections sections;
        std::vector<double> ms;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            sections.BeginFrame();
            body();
            if (!Wait()) {
                state.SkipWithError("the passes did not finish");
                break;
            }
            sections.EndFrame();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        sections.Report(state, [](const std::string&) { return true; });
        std::sort(ms.begin(), ms.end());
        return ms;
    }
    // Milliseconds of the body, waited for: the median of five runs.
    template <class Body> double MedianMs(Body body)
    {
        std::vector<double> ms;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            body();
            Wait();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        return ms[2];
    }

    std::unique_ptr<Tessarine::D3D11::RenderDevice> m_device;
    Tessarine::Fwd::RenderManager* m_manager = nullptr;
    std::unique_ptr<Tessarine::Fwd::RenderContext> m_context;
    Tessarine::Core::Ref<Tessarine::D3D11::Query> m_done;
};

} // namespace TessBench
