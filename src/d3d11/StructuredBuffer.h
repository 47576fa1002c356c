#pragma once
// An array of fixed-size elements on the GPU with a shader-resource view and,
// optionally, an unordered-access view. The append and counter forms carry
// the view's hidden element counter, which CopyCountTo copies into other
// buffers to drive indirect draws and dispatches. A staging form is the
// CPU-readable copy target. Created in a second step after construction;
// follows the render device as a listener from construction to destruction.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace Tessarine::Platform::Gpu {
class Buffer;
class ShaderResourceView;
class UnorderedAccessView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class RawBuffer;

class StructuredBuffer : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    StructuredBuffer();

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Each refuses a buffer that exists already. Create: without a device, or
    // with a removed one, false without a record.
    bool Create(uint32_t elementCount, uint32_t elementSize, bool dynamic, bool unorderedAccess,
                const void* initialData);
    // A default buffer whose contents `fill` writes in place, every byte of
    // it, in the buffer's own storage mapped for writing (the caller may
    // share the work among threads; fill returns once all is written): no
    // initial copy is made, and no store is zeroed to be written over.
    // Where the storage cannot be mapped, fill writes a CPU copy that the
    // buffer is then made from.
    bool CreateFilled(uint32_t elementCount, uint32_t elementSize, bool unorderedAccess,
                      const std::function<void(void* data)>& fill);
    // An append (counter false) or counter (counter true) view.
    bool CreateAppend(uint32_t elementCount, uint32_t elementSize, bool counter);
    // CPU-readable and -writable, no views.
    bool CreateStaging(uint32_t elementCount, uint32_t elementSize);

    // Copy this buffer's hidden counter into the first 32-bit word of the
    // destination; nothing without an unordered-access view or destination.
    void CopyCountTo(StructuredBuffer* destination);
    void CopyCountTo(RawBuffer* destination);
    // Sets the hidden counter to 0 (through compute slot 0, left empty).
    void ResetCounter();
    // Every 32-bit word of the buffer becomes the value.
    void ClearUnorderedAccessView(uint32_t value);

    void* Lock();
    // Without wait, a buffer the GPU still uses gives null without a record.
    void* LockRead(bool wait);
    void Unlock();
    // Writes elements [first, first + count) of a buffer made without CPU
    // access (neither dynamic nor staging) from `data`, so that a large
    // buffer can be filled a part at a time; false (with a record) for
    // elements outside the buffer.
    bool UpdateElements(uint32_t first, uint32_t count, const void* data);
    // A readable copy of the contents in the staging twin; end it with
    // GetDebugBuffer()->Unlock().
    void* LockDebugBuffer();

    Platform::Gpu::Buffer* GetBuffer() const { return m_buffer; }
    Platform::Gpu::UnorderedAccessView* GetUnorderedAccessView() const { return m_unorderedAccessView; }
    Platform::Gpu::ShaderResourceView* GetShaderResourceView() const { return m_shaderResourceView; }
    // Views of elements [first, first + count) only, for a buffer wider than
    // one storage-buffer view binds: made on first request and kept with
    // the buffer (a pass over such a buffer binds the same ranges each
    // frame). Null when the range lies outside the buffer, or the buffer has
    // no view of that kind.
    Platform::Gpu::ShaderResourceView* GetRangeShaderResourceView(uint32_t first, uint32_t count);
    Platform::Gpu::UnorderedAccessView* GetRangeUnorderedAccessView(uint32_t first, uint32_t count);
    const Platform::Gpu::BufferDesc& GetDesc() const { return m_desc; }
    uint32_t GetElementCount() const { return m_elementCount; }
    uint32_t GetElementSize() const { return m_elementSize; }
    bool IsAppend() const { return m_append; }
    bool IsCounter() const { return m_counter; }
    StructuredBuffer* GetDebugBuffer() const { return m_debugBuffer; }
    RawBuffer* GetCountCopy() const { return m_countCopy; }

protected:
    ~StructuredBuffer() override;

private:
    bool IsCreated(); // writes the refusal record when it is
    bool CreateBuffer(const Platform::Gpu::BufferDesc& desc, const void* initialData);
    // Create's steps, with the buffer made mappable for writing when asked.
    bool CreateDefault(uint32_t elementCount, uint32_t elementSize, bool dynamic, bool unorderedAccess,
                       const void* initialData, bool mappable);
    void Created(uint32_t elementCount, uint32_t elementSize);

    Platform::Gpu::Buffer* m_buffer = nullptr;
    Platform::Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Platform::Gpu::ShaderResourceView* m_shaderResourceView = nullptr;
    Platform::Gpu::BufferDesc m_desc{};
    uint32_t m_elementCount = 0;
    uint32_t m_elementSize = 0;
    bool m_append = false;
    bool m_counter = false;
    StructuredBuffer* m_debugBuffer = nullptr;
    RawBuffer* m_countCopy = nullptr;
    // The range views made so far, by (first, count).
    std::map<std::pair<uint32_t, uint32_t>, Platform::Gpu::ShaderResourceView*> m_rangeShaderResourceViews;
    std::map<std::pair<uint32_t, uint32_t>, Platform::Gpu::UnorderedAccessView*> m_rangeUnorderedAccessViews;
};

} // namespace Tessarine::D3D11
