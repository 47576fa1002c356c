#pragma once
// A named GPU marker section around a stage of the frame, measured by the
// device's GPU timer while profiling is on; nothing at all otherwise.
//
//   { GpuMarker marker("ExecuteRenderPass"); ... }

#include "d3d11/GPUTimer.h"

namespace Tessarine::Fwd {

class GpuMarker {
public:
    explicit GpuMarker(const char* name)
    {
        D3D11::GPUTimer* timer = D3D11::GPUTimer::m_instance;
        if (timer && timer->IsProfiling()) {
            m_timer = timer;
            timer->BeginSection(name, nullptr);
        }
    }
    ~GpuMarker()
    {
        if (m_timer) m_timer->EndSection();
    }
    GpuMarker(const GpuMarker&) = delete;
    GpuMarker& operator=(const GpuMarker&) = delete;

private:
    D3D11::GPUTimer* m_timer = nullptr;
};

} // namespace Tessarine::Fwd
