#pragma once
// A vertex buffer on the GPU with the CPU copy of its base class. Dynamic
// buffers are rewritten by the CPU through Lock/Unlock (mapped with
// WRITE_DISCARD); static ones are made once from their initial data.
// Created in a second step after construction; follows the render device as
// a listener from construction to destruction. Callers bind the buffer to the
// input assembler themselves.

#include "core/renderer/BaseVertexBuffer.h"
#include "core/renderer/RenderDeviceListener.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Buffer;
}

namespace Tessarine::D3D11 {

class VertexBuffer : public Core::RenderDeviceListener, public Core::BaseVertexBuffer {
public:
    VertexBuffer();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Refuses a second call. Without a device: false, no record.
    bool Create(uint32_t size, bool dynamic, const void* initialData);
    void* Lock();
    void Unlock();
    // Copies the base class's CPU copy (GetSize() bytes) into the buffer.
    bool UploadData();
    uint32_t GetSize() override { return m_vertexBuffer ? m_desc.ByteWidth : m_deferredBytes; }
    // A static buffer of `size` bytes whose GPU side is made from the base
    // class's CPU copy only when CreateDeferred is called: meanwhile
    // GetSize() answers the copy's size and no GPU memory is taken.
    void DeferCreate(uint32_t size)
    {
        if (!m_vertexBuffer) m_deferredBytes = size;
    }
    // Makes a deferred buffer from its CPU copy; true once the buffer exists.
    bool CreateDeferred();

    Platform::Gpu::Buffer* GetVertexBuffer() const { return m_vertexBuffer; }
    const Platform::Gpu::BufferDesc& GetDesc() const { return m_desc; }

protected:
    ~VertexBuffer() override;

private:
    Platform::Gpu::Buffer* m_vertexBuffer = nullptr;
    Platform::Gpu::BufferDesc m_desc{};
    uint32_t m_deferredBytes = 0;
};

} // namespace Tessarine::D3D11
