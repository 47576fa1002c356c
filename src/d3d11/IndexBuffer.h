#pragma once
// An index buffer of 32-bit indices with the CPU copy of its base class.
// Made with unordered access, it also carries raw shader-resource and
// unordered-access views (R32 words), so that compute shaders can write the
// indices a later draw reads; such buffers are not CPU-writable. Created in a
// second step after construction; follows the render device as a listener
// from construction to destruction.

#include "core/renderer/BaseIndexBuffer.h"
#include "core/renderer/RenderDeviceListener.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Buffer;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class IndexBuffer : public Core::RenderDeviceListener, public Core::BaseIndexBuffer {
public:
    IndexBuffer();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Refuses a second call. Without a device: false, no record. With
    // unordered access the size must be a multiple of 4.
    bool Create(uint32_t size, bool dynamic, const void* initialData, bool unorderedAccess);
    // Draws 32-bit indices from another buffer's storage, shared rather than
    // copied (the buffer holds the indices already, for other readers):
    // the storage stays its owner's as well, and nothing writes it through
    // this buffer. Refuses a buffer made already.
    bool ShareStorage(Platform::Gpu::Buffer* buffer);
    void* Lock();
    void Unlock();
    // Copies the base class's CPU copy through Lock/Unlock (dynamic buffers).
    bool UploadData();
    // Binds the buffer to the input assembler of the immediate context.
    bool Bind();
    uint32_t GetSize() override { return m_indexBuffer ? m_desc.ByteWidth : m_deferredBytes; }
    // A static buffer of `size` bytes whose GPU side is made from the base
    // class's CPU copy only when CreateDeferred is called: meanwhile
    // GetSize() answers the copy's size and no GPU memory is taken.
    void DeferCreate(uint32_t size)
    {
        if (!m_indexBuffer) m_deferredBytes = size;
    }
    // Makes a deferred buffer from its CPU copy; true once the buffer exists.
    bool CreateDeferred();

    Platform::Gpu::Buffer* GetIndexBuffer() const { return m_indexBuffer; }
    Platform::Gpu::UnorderedAccessView* GetUnorderedAccessView() const { return m_unorderedAccessView; }
    Platform::Gpu::ShaderResourceView* GetShaderResourceView() const { return m_shaderResourceView; }
    const Platform::Gpu::BufferDesc& GetDesc() const { return m_desc; }
    Platform::Gpu::Format GetIndexFormat() const { return m_indexFormat; }

protected:
    ~IndexBuffer() override;

private:
    Platform::Gpu::Buffer* m_indexBuffer = nullptr;
    Platform::Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Platform::Gpu::ShaderResourceView* m_shaderResourceView = nullptr;
    Platform::Gpu::BufferDesc m_desc{};
    Platform::Gpu::Format m_indexFormat = Platform::Gpu::FORMAT_UNKNOWN;
    uint32_t m_deferredBytes = 0;
    bool m_sharedStorage = false;
};

} // namespace Tessarine::D3D11
