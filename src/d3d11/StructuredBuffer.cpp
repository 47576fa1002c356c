/*
 * Builds structured buffers in several forms and moves data and element counts through them.
 * Create and CreateFilled go through CreateDefault; it, CreateAppend and CreateStaging refuse a
 * second creation, fill in a description, call CreateBuffer and end with Created, which records
 * the description and sizes that Lock, UpdateElements and the range views depend on. Range views,
 * the count copy and the staging twin are made on first need and held until the destructor. A
 * pointer from Lock or LockRead is good until Unlock.
 */
#include "d3d11/StructuredBuffer.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/RawBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <vector>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {
const char* const kStructuredBufferSource = "StructuredBuffer";

// The byte width of count elements of size bytes; 0 when it does not fit in
// 32 bits (such a buffer would hold fewer elements than its count).
uint32_t ByteWidth(uint32_t elementCount, uint32_t elementSize)
{
    // Multiplied in 64 bits so that overflow can be seen: 300,000,000 elements of 16 bytes need
    // 4,800,000,000 bytes, which 32 bits would wrap to 505,032,704. CreateBuffer refuses the 0
    // returned instead.
    uint64_t bytes = uint64_t(elementCount) * elementSize;
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}
} // namespace

StructuredBuffer::StructuredBuffer() { AddDeviceListener(this); }

StructuredBuffer::~StructuredBuffer()
{
    // Unregistering comes first, so the device's list does not hold an object whose resources are
    // already gone. The staging twin and the count copy are reference-counted and owned here,
    // hence Release rather than delete.
    RemoveDeviceListener(this);
    for (auto& [range, view] : m_rangeShaderResourceViews) Gpu::SafeRelease(view);
    for (auto& [range, view] : m_rangeUnorderedAccessViews) Gpu::SafeRelease(view);
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_shaderResourceView);
    Gpu::SafeRelease(m_buffer);
    if (m_debugBuffer) m_debugBuffer->Release();
    m_debugBuffer = nullptr;
    if (m_countCopy) m_countCopy->Release();
    m_countCopy = nullptr;
}

namespace {

// The view of elements [first, first + count) kept in `views`, made by
// `make` (desc, out) on first request; null outside the buffer's elements.
template <class View, class Desc, class Make>
View* RangeView(std::map<std::pair<uint32_t, uint32_t>, View*>& views, bool hasViews, uint32_t elements,
                uint32_t first, uint32_t count, Make make)
{
    // Subtracting keeps the test free of wrap-around, which first + count could suffer. With 100
    // elements, first 90 and count 20, 20 exceeds the 10 left and the range is refused; first 100
    // leaves 0, so no count fits.
    if (!hasViews || count == 0 || first > elements || count > elements - first) return nullptr;
    auto [found, made] = views.try_emplace({first, count}, nullptr);
    if (made) {
        Desc desc;
        desc.FirstElement = first;
        desc.NumElements = count;
        // A failed view stays in the map as null, so later requests for the same range return null
        // without asking the device again.
        if (Gpu::FAILED(make(desc, &found->second))) found->second = nullptr;
    }
    return found->second;
}

} // namespace

Gpu::ShaderResourceView* StructuredBuffer::GetRangeShaderResourceView(uint32_t first, uint32_t count)
{
    // A missing device counts as having no views, so the lambda below does not run with a null
    // device. Range views made earlier are not handed out then either.
    Gpu::Device* device = GetGpuDevice();
    return RangeView<Gpu::ShaderResourceView, Gpu::ShaderResourceViewDesc>(
        m_rangeShaderResourceViews, m_shaderResourceView && device, m_elementCount, first, count,
        [&](Gpu::ShaderResourceViewDesc& desc, Gpu::ShaderResourceView** view) {
            desc.ViewDimension = Gpu::SRV_DIMENSION_BUFFER;
            return device->CreateShaderResourceView(m_buffer, &desc, view);
        });
}

Gpu::UnorderedAccessView* StructuredBuffer::GetRangeUnorderedAccessView(uint32_t first, uint32_t count)
{
    // A buffer created without unordered access has no whole-buffer view of this kind, so the
    // request ends in null before a view is tried that its bind flags do not allow.
    Gpu::Device* device = GetGpuDevice();
    return RangeView<Gpu::UnorderedAccessView, Gpu::UnorderedAccessViewDesc>(
        m_rangeUnorderedAccessViews, m_unorderedAccessView && device, m_elementCount, first, count,
        [&](Gpu::UnorderedAccessViewDesc& desc, Gpu::UnorderedAccessView** view) {
            desc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
            return device->CreateUnorderedAccessView(m_buffer, &desc, view);
        });
}

bool StructuredBuffer::IsCreated()
{
    if (!m_buffer && !m_unorderedAccessView && !m_shaderResourceView) return false;
    TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.Create: already created";
    return true;
}

bool StructuredBuffer::CreateBuffer(const Gpu::BufferDesc& desc, const void* initialData)
{
    Gpu::Device* device = GetGpuDevice();
    Gpu::SubresourceData data;
    data.pSysMem = initialData;
    // A zero width stands for an empty or too large buffer and is stopped before the device sees
    // it. Without initial data the device gets a null pointer instead of a data record with
    // nothing behind it.
    if (!device || desc.ByteWidth == 0 ||
        Gpu::FAILED(device->CreateBuffer(&desc, initialData ? &data : nullptr, &m_buffer))) {
        m_buffer = nullptr;
        TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.Create: unable to create StructuredBuffer";
        return false;
    }
    return true;
}

void StructuredBuffer::Created(uint32_t elementCount, uint32_t elementSize)
{
    // Needs a live m_buffer. The stored description later picks the map type in Lock, the allowed
    // usage in UpdateElements and the copy size in CreateFilled.
    m_buffer->GetDesc(&m_desc);
    m_elementCount = elementCount;
    m_elementSize = elementSize;
}

bool StructuredBuffer::Create(uint32_t elementCount, uint32_t elementSize, bool dynamic, bool unorderedAccess,
                              const void* initialData)
{
    return CreateDefault(elementCount, elementSize, dynamic, unorderedAccess, initialData, false);
}

bool StructuredBuffer::CreateFilled(uint32_t elementCount, uint32_t elementSize, bool unorderedAccess,
                                    const std::function<void(void* data)>& fill)
{
    // Checked before anything is created, since calling an empty std::function would throw.
    if (!fill) return false;
    if (!CreateDefault(elementCount, elementSize, false, unorderedAccess, nullptr, true)) return false;
    Gpu::Context* context = GetGpuContext();
    Gpu::MappedSubresource mapped;
    // The mappable argument above added CPU write access to a default-usage buffer, which this map
    // needs. Fill runs once on either path: here, or on the CPU copy below.
    if (context && Gpu::SUCCEEDED(context->Map(m_buffer, 0, Gpu::MAP_WRITE, 0, &mapped)) && mapped.pData) {
        fill(mapped.pData);
        context->Unmap(m_buffer, 0);
        return true;
    }
    std::vector<uint8_t> copy(m_desc.ByteWidth);
    fill(copy.data());
    return UpdateElements(0, elementCount, copy.data());
}

bool StructuredBuffer::CreateDefault(uint32_t elementCount, uint32_t elementSize, bool dynamic, bool unorderedAccess,
                                     const void* initialData, bool mappable)
{
    if (IsCreated()) return false;
    Gpu::Device* device = GetGpuDevice();
    if (!device || device->GetDeviceRemovedReason() != Gpu::S_OK) return false;
    // The 64-bit product is zero only when a factor is. 65,536 elements of 65,536 bytes would wrap
    // to 0 in 32 bits; here they pass, and CreateBuffer refuses them with its own record.
    if (uint64_t(elementCount) * elementSize == 0) {
        TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.Create: 0-element buffer.";
        return false;
    }
    Gpu::BufferDesc desc;
    desc.ByteWidth = ByteWidth(elementCount, elementSize);
    desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | (unorderedAccess ? uint32_t(Gpu::BIND_UNORDERED_ACCESS) : 0u);
    desc.CPUAccessFlags = ((dynamic && !initialData) || mappable) ? uint32_t(Gpu::CPU_ACCESS_WRITE) : 0u;
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = elementSize;
    if (!CreateBuffer(desc, initialData)) return false;
    // A view that cannot be made stays null; the buffer is usable without it.
    if (unorderedAccess && Gpu::FAILED(device->CreateUnorderedAccessView(m_buffer, nullptr, &m_unorderedAccessView)))
        m_unorderedAccessView = nullptr;
    // A null description asks for a view of the whole buffer, unlike the range views, which name
    // their elements.
    if (Gpu::FAILED(device->CreateShaderResourceView(m_buffer, nullptr, &m_shaderResourceView)))
        m_shaderResourceView = nullptr;
    Created(elementCount, elementSize);
    m_append = false;
    return true;
}

bool StructuredBuffer::CreateAppend(uint32_t elementCount, uint32_t elementSize, bool counter)
{
    if (IsCreated()) return false;
    Gpu::BufferDesc desc;
    desc.ByteWidth = ByteWidth(elementCount, elementSize);
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS;
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = elementSize;
    if (!CreateBuffer(desc, nullptr)) return false;

    Gpu::Device* device = GetGpuDevice();
    Gpu::UnorderedAccessViewDesc uavDesc;
    // D3D11 wants an unknown format for a view of a structured buffer, as the stride already
    // defines the element.
    uavDesc.Format = Gpu::FORMAT_UNKNOWN;
    uavDesc.ViewDimension = Gpu::UAV_DIMENSION_BUFFER;
    uavDesc.FirstElement = 0;
    uavDesc.NumElements = elementCount;
    // The flag gives the view its hidden counter: the append kind serves Append and Consume in
    // shaders, the counter kind IncrementCounter and DecrementCounter. A null description could
    // not ask for either, so this view is spelled out in full, and unlike in CreateDefault its
    // failure fails the call.
    uavDesc.Flags = counter ? Gpu::BUFFER_UAV_FLAG_COUNTER : Gpu::BUFFER_UAV_FLAG_APPEND;
    if (Gpu::FAILED(device->CreateUnorderedAccessView(m_buffer, &uavDesc, &m_unorderedAccessView))) {
        m_unorderedAccessView = nullptr;
        TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.Create: unable to create StructuredBuffer";
        return false;
    }
    if (Gpu::FAILED(device->CreateShaderResourceView(m_buffer, nullptr, &m_shaderResourceView)))
        m_shaderResourceView = nullptr;
    Created(elementCount, elementSize);
    m_append = !counter;
    m_counter = counter;
    return true;
}

bool StructuredBuffer::CreateStaging(uint32_t elementCount, uint32_t elementSize)
{
    if (IsCreated()) return false;
    Gpu::BufferDesc desc;
    desc.ByteWidth = ByteWidth(elementCount, elementSize);
    // Staging resources cannot be bound to the pipeline, so no bind flags are set and no views are
    // made.
    desc.Usage = Gpu::USAGE_STAGING;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE;
    desc.MiscFlags = Gpu::RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = elementSize;
    if (!CreateBuffer(desc, nullptr)) return false;
    Created(elementCount, elementSize);
    return true;
}

void StructuredBuffer::CopyCountTo(StructuredBuffer* destination)
{
    Gpu::Context* context = GetGpuContext();
    if (!m_unorderedAccessView || !destination || !destination->m_buffer || !context) return;
    // The count travels through a raw buffer that the destination owns and reuses, made as wide as
    // the destination itself. If it cannot be made, m_countCopy stays null and the next call tries
    // again.
    if (!destination->m_countCopy) {
        auto* countCopy = new RawBuffer();
        if (!countCopy->Create(ByteWidth(destination->m_elementCount, destination->m_elementSize), true, false)) {
            countCopy->Release();
            return;
        }
        destination->m_countCopy = countCopy;
    }
    Gpu::Buffer* countBuffer = destination->m_countCopy->GetBuffer();
    context->CopyStructureCount(countBuffer, 0, m_unorderedAccessView);
    // Only the count's word: the destination's other elements keep their values.
    Gpu::Box countWord;
    // Box edges on a buffer are bytes with exclusive ends, so right = 4 ends after one 32-bit
    // word. Bottom and back must be 1, because a box without height or depth is empty and copies
    // nothing.
    countWord.right = 4;
    countWord.bottom = 1;
    countWord.back = 1;
    context->CopySubresourceRegion(destination->m_buffer, 0, 0, 0, 0, countBuffer, 0, &countWord);
}

void StructuredBuffer::CopyCountTo(RawBuffer* destination)
{
    Gpu::Context* context = GetGpuContext();
    if (!m_unorderedAccessView || !destination || !destination->GetBuffer() || !context) return;
    context->CopyStructureCount(destination->GetBuffer(), 0, m_unorderedAccessView);
}

void StructuredBuffer::ResetCounter()
{
    Gpu::Context* context = GetGpuContext();
    if (!m_unorderedAccessView || !context) return;
    const uint32_t zero = 0;
    // D3D11 sets a hidden counter while binding its view, from the initial count passed along; no
    // shader has to run.
    context->CSSetUnorderedAccessViews(0, 1, &m_unorderedAccessView, &zero);
    Gpu::UnorderedAccessView* none = nullptr;
    // Unbinding keeps the buffer from staying bound for writing, which would conflict with reading
    // it through its shader-resource view. A view that was in slot 0 before the call is not
    // restored.
    context->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
}

void StructuredBuffer::ClearUnorderedAccessView(uint32_t value)
{
    Gpu::Context* context = GetGpuContext();
    if (!m_unorderedAccessView || !context) return;
    // The clear takes four components; with all of them equal, it does not matter which one a word
    // receives.
    const uint32_t values[4] = {value, value, value, value};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
}

void* StructuredBuffer::Lock()
{
    if (!m_buffer) {
        TESS_LOG(2, kStructuredBufferSource, "m_buffer != 0") << "StructuredBuffer.Lock: invalid StructuredBuffer";
        return nullptr;
    }
    // The map type follows from the description recorded by Created. A null result means nothing
    // is mapped, so the caller must not call Unlock.
    void* data = MapBuffer(m_buffer, WriteMapType(m_desc), 0);
    if (!data) TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.Lock: unable to lock StructuredBuffer";
    return data;
}

void* StructuredBuffer::LockRead(bool wait)
{
    if (!m_buffer) {
        TESS_LOG(2, kStructuredBufferSource, "m_buffer != 0") << "StructuredBuffer.Lock: invalid StructuredBuffer";
        return nullptr;
    }
    // With flags 0 the map blocks until the GPU has finished with the buffer. With the do-not-wait
    // flag, null is an ordinary answer meaning try later, so only the waiting form logs it. The
    // buffer needs CPU read access, as CreateStaging gives it.
    void* data = MapBuffer(m_buffer, Gpu::MAP_READ, wait ? 0u : uint32_t(Gpu::MAP_FLAG_DO_NOT_WAIT));
    if (!data && wait) TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.Lock: unable to lock StructuredBuffer";
    return data;
}

void StructuredBuffer::Unlock()
{
    if (!m_buffer) {
        TESS_LOG(2, kStructuredBufferSource, "m_buffer != 0") << "StructuredBuffer.Unlock: invalid StructuredBuffer";
        return;
    }
    UnmapBuffer(m_buffer);
}

bool StructuredBuffer::UpdateElements(uint32_t first, uint32_t count, const void* data)
{
    Gpu::Context* context = GetGpuContext();
    if (!m_buffer || !context || !data || m_desc.Usage != Gpu::USAGE_DEFAULT) {
        TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.UpdateElements: invalid StructuredBuffer";
        return false;
    }
    // Stands before the range check so that an empty update at the very end succeeds: first 100,
    // count 0 on 100 elements returns true, though first alone would be refused below.
    if (count == 0) return true;
    if (first >= m_elementCount || count > m_elementCount - first) {
        TESS_LOG(2, kStructuredBufferSource, "false") << "StructuredBuffer.UpdateElements: elements " << first << " to "
                                                      << uint64_t(first) + count << " lie outside a buffer of "
                                                      << m_elementCount;
        return false;
    }
    Gpu::Box box;
    // Elements become bytes: first 10, count 5 and size 16 give the box 160 to 240. The products
    // cannot wrap, because the range lies inside a buffer whose whole width fits in 32 bits.
    box.left = first * m_elementSize;
    box.right = box.left + count * m_elementSize;
    box.bottom = box.back = 1;
    // The source pointer matches the left edge of the box, so data starts with element first, not
    // with element 0. The pitches are 0 because a buffer has no rows or slices.
    context->UpdateSubresource(m_buffer, 0, &box, data, 0, 0);
    return true;
}

void* StructuredBuffer::LockDebugBuffer()
{
    TESS_LOG(1, kStructuredBufferSource, "") << "StructuredBuffer: LockDebugBuffer";
    // The twin has the same count and size, as CopyResource needs matching resources. On a buffer
    // not yet created the count is 0, so CreateStaging fails and the result is null.
    if (!m_debugBuffer) {
        auto* twin = new StructuredBuffer();
        if (!twin->CreateStaging(m_elementCount, m_elementSize)) {
            twin->Release();
            return nullptr;
        }
        m_debugBuffer = twin;
    }
    // The contents are copied again on each call, and the waiting read returns once the GPU has
    // finished that copy. Unlock the twin before calling again, since a mapped resource cannot be
    // a copy's target.
    if (Gpu::Context* context = GetGpuContext()) context->CopyResource(m_debugBuffer->m_buffer, m_buffer);
    return m_debugBuffer->LockRead(true);
}

} // namespace Tessarine::D3D11
