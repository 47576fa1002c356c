#pragma once
// Immutable pipeline state objects. The device makes one object per distinct
// description and hands out further references to it.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

template <class Desc>
class StateObject : public DeviceChild {
public:
    void GetDesc(Desc* desc) const { *desc = m_desc; }
    Desc m_desc;

protected:
    StateObject(Device* device, const Desc& desc) : DeviceChild(device), m_desc(desc) {}
    ~StateObject() override;
};

class BlendState final : public StateObject<BlendDesc> {
public:
    BlendState(Device* device, const BlendDesc& desc) : StateObject(device, desc) {}
};

class DepthStencilState final : public StateObject<DepthStencilDesc> {
public:
    DepthStencilState(Device* device, const DepthStencilDesc& desc) : StateObject(device, desc) {}
};

class RasterizerState final : public StateObject<RasterizerDesc> {
public:
    RasterizerState(Device* device, const RasterizerDesc& desc) : StateObject(device, desc) {}
};

class SamplerState final : public StateObject<SamplerDesc> {
public:
    SamplerState(Device* device, const SamplerDesc& desc) : StateObject(device, desc) {}
    ~SamplerState() override;
    uint32_t m_sampler = 0; // GL sampler object
};

} // namespace Tessarine::Platform::Gpu
