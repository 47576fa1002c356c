#pragma once
// Adapters, outputs and swap-chain creation, in DXGI's shape. There is one
// adapter: the OpenGL renderer (GL_RENDERER, llvmpipe on machines without a
// GPU). Outputs are SDL's displays, or one stand-in output when SDL's video is
// not running.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

#include <string>

namespace Tessarine::Platform::Gpu {

class Adapter;
class Output;
class SwapChain;

class Factory final : public GpuObject {
public:
    // DXGI_ERROR_NOT_FOUND past the last adapter.
    HRESULT EnumAdapters1(uint32_t index, Adapter** adapter);
    // desc->OutputWindow is an SDL window of the device's GL context (made
    // with SDL_WINDOW_OPENGL); the device must have been created on a window.
    HRESULT CreateSwapChain(Device* device, const SwapChainDesc* desc, SwapChain** swapChain);

private:
    ~Factory() override = default;
    friend HRESULT CreateFactory(Factory** factory);
    Factory() = default;
};

HRESULT CreateFactory(Factory** factory);

class Adapter final : public GpuObject {
public:
    HRESULT GetDesc1(AdapterDesc* desc) const;
    // DXGI_ERROR_NOT_FOUND past the last output.
    HRESULT EnumOutputs(uint32_t index, Output** output);

    explicit Adapter(const std::string& name) : m_name(name) {}

private:
    ~Adapter() override = default;
    std::string m_name;
};

class Output final : public GpuObject {
public:
    HRESULT GetDesc(OutputDesc* desc) const
    {
        *desc = m_desc;
        return S_OK;
    }
    explicit Output(const OutputDesc& desc) : m_desc(desc) {}

private:
    ~Output() override = default;
    OutputDesc m_desc;
};

} // namespace Tessarine::Platform::Gpu
