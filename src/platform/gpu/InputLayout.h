#pragma once
// Vertex input layout: a GL vertex array object whose attributes follow the
// elements, matched to the vertex shader's inputs by semantic.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

class InputLayout final : public DeviceChild {
public:
    explicit InputLayout(Device* device) : DeviceChild(device) {}
    ~InputLayout() override;

    uint32_t m_vao = 0;
    uint32_t m_slotMask = 0; // vertex buffer slots the layout reads
    // What the VAO has bound, so that unchanged bindings are not repeated.
    // (Buffers are known by serial: GL names are reused after deletion.)
    uint64_t m_boundBuffer[kVertexBufferSlots] = {};
    uint32_t m_boundOffset[kVertexBufferSlots] = {};
    uint32_t m_boundStride[kVertexBufferSlots] = {};
    uint64_t m_boundIndexBuffer = 0;
};

} // namespace Tessarine::Platform::Gpu
