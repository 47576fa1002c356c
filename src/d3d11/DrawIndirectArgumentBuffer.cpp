/*
 * Owns the GPU buffer from which an indirect draw or dispatch reads its arguments, and a
 * structured twin of the same size. Create comes first and fixes the kind; UpdateCountBuffer then
 * carries a counter or the twin's contents into the argument buffer, and the draw or dispatch call
 * of that kind consumes it. Those calls go through ReadyFor, which checks kind, buffer and
 * context. Words written to the twin have no effect on a draw until UpdateCountBuffer has copied
 * them.
 */
#include "d3d11/DrawIndirectArgumentBuffer.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kDrawIndirectArgumentBufferSource = "DrawIndirectArgumentBuffer";
constexpr const char* kIndexedNotCreated = "DrawIndirectArgumentBuffer.DrawIndexedInstances: not created";

// Indexed by kind. A row with four initialisers is filled up with zeros, and Create takes just
// WordCount(kind) words of it.
constexpr uint32_t kDefaults[3][8] = {
    {0, 1, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0},
};

} // namespace

DrawIndirectArgumentBuffer::DrawIndirectArgumentBuffer()
{
    // Made here and not in Create, so the draw calls can use m_generator without a null check.
    m_generator = new GenerateDrawCall();
    AddDeviceListener(this);
}

DrawIndirectArgumentBuffer::~DrawIndirectArgumentBuffer()
{
    // Leaves the listener list before anything is released, so that no device callback reaches an
    // object whose buffers are gone.
    RemoveDeviceListener(this);
    if (m_twin) m_twin->Release();
    if (m_generator) m_generator->Release();
    if (m_argumentBuffer) m_argumentBuffer->Release();
}

uint32_t DrawIndirectArgumentBuffer::WordCount(int32_t kind)
{
    switch (kind) {
    case kDrawInstanced: return 4;
    case kDrawIndexedInstanced: return 8;
    case kDispatch: return 4;
    default: return 0;
    }
}

bool DrawIndirectArgumentBuffer::Create(int32_t kind, const void* initialWords)
{
    if (m_argumentBuffer || m_twin) {
        TESS_LOG(2, kDrawIndirectArgumentBufferSource, "false") << "DrawIndirectArgumentBuffer.Create: already created";
        return false;
    }
    // A count of zero stands for a kind outside 0..2; refusing it keeps the kDefaults[kind] lookup
    // below within its three rows.
    const uint32_t words = WordCount(kind);
    if (!words) {
        TESS_LOG(2, kDrawIndirectArgumentBufferSource, "false") << "DrawIndirectArgumentBuffer.Create: invalid kind " << kind;
        return false;
    }
    RenderDevice* device = RenderDevice::GetInstance();
    Gpu::Device* gpu = GetGpuDevice();
    if (!device || !gpu) return false;
    const uint32_t* defaults = kDefaults[kind];
    if (device->GetFeatureLevel() >= RenderDevice::kFeatureLevel11_0) {
        Gpu::BufferDesc desc;
        // Kind 1 has 8 words and so 32 bytes. The twin below gets 8 elements of 4 bytes, the same
        // 32, and the CopyResource in UpdateCountBuffer depends on the two sizes being equal.
        desc.ByteWidth = words * 4;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.MiscFlags = Gpu::RESOURCE_MISC_DRAWINDIRECT_ARGS;
        Gpu::SubresourceData data;
        data.pSysMem = initialWords ? initialWords : defaults;
        if (Gpu::FAILED(gpu->CreateBuffer(&desc, &data, &m_argumentBuffer)) || !m_argumentBuffer) {
            // Null is how the later calls recognise that there is no argument buffer.
            m_argumentBuffer = nullptr;
            TESS_LOG(2, kDrawIndirectArgumentBufferSource, "false") << "StructuredBuffer.Create: unable to create DrawIndirectArgumentBuffer";
            return false;
        }
        defaults = nullptr; // the twin starts without data
    }
    m_twin = new StructuredBuffer();
    if (!m_twin->Create(words, 4, false, true, defaults)) {
        m_twin->Release();
        m_twin = nullptr;
        return false;
    }
    // Set last, once the buffers exist. Until then m_kind keeps its initial 0, which is also the
    // value of kDrawInstanced.
    m_kind = kind;
    return true;
}

bool DrawIndirectArgumentBuffer::UpdateCountBuffer(StructuredBuffer* appendBuffer)
{
    Gpu::Context* context = GetGpuContext();
    if (!m_twin || !m_argumentBuffer || !context) {
        TESS_LOG(2, kDrawIndirectArgumentBufferSource, "false") << "DrawIndirectArgumentBuffer.UpdateCountBuffer: not created";
        return false;
    }
    if (appendBuffer) {
        // The counter lands in word 0 and the other words stay as they are: arguments (0, 1, 0, 0)
        // and a counter of 300 become (300, 1, 0, 0).
        if (appendBuffer->GetUnorderedAccessView())
            context->CopyStructureCount(m_argumentBuffer, 0, appendBuffer->GetUnorderedAccessView());
    } else if (m_twin->GetBuffer()) {
        context->CopyResource(m_argumentBuffer, m_twin->GetBuffer());
    }
    return true;
}

Platform::Gpu::Context* DrawIndirectArgumentBuffer::ReadyFor(int32_t kind, const char* warning, const char* error)
{
    // The kind is tested before the buffer. An object not yet created has kind 0, so DrawInstances
    // gets past this test and reports the error, while Dispatch (kind 2) stops here with the
    // warning. A kind of -1 skips the test, so the null warning passed with it is never streamed.
    if (kind >= 0 && m_kind != kind) {
        TESS_LOG(1, kDrawIndirectArgumentBufferSource, "") << warning;
        return nullptr;
    }
    Gpu::Context* context = GetGpuContext();
    if (!m_argumentBuffer || !context) {
        TESS_LOG(2, kDrawIndirectArgumentBufferSource, "false") << error;
        return nullptr;
    }
    return context;
}

bool DrawIndirectArgumentBuffer::DrawInstances()
{
    Gpu::Context* context = ReadyFor(kDrawInstanced,
                                     "Warning: using DrawInstances() with DrawIndirectArgumentBuffer not initialised "
                                     "for DrawInstanced.",
                                     "DrawIndirectArgumentBuffer.DrawInstances: not created");
    if (!context) return false;
    context->DrawInstancedIndirect(m_argumentBuffer, 0);
    m_generator->DummyDispatch();
    return true;
}

bool DrawIndirectArgumentBuffer::DrawIndexedInstances()
{
    if (!ReadyFor(kDrawIndexedInstanced,
                  "Warning: using DrawIndexedInstances() with DrawIndirectArgumentBuffer not initialised for "
                  "DrawIndexedInstanced.",
                  kIndexedNotCreated))
        return false;
    // Tests the buffer and the context again, with -1 for the kind. Both have just passed, so the
    // result is not looked at.
    DrawIndexedInstancesUnchecked();
    m_generator->DummyDispatch();
    return true;
}

bool DrawIndirectArgumentBuffer::DrawIndexedInstancesUnchecked()
{
    Gpu::Context* context = ReadyFor(-1, nullptr, kIndexedNotCreated);
    if (!context) return false;
    context->DrawIndexedInstancedIndirect(m_argumentBuffer, 0);
    return true;
}

bool DrawIndirectArgumentBuffer::Dispatch()
{
    Gpu::Context* context = ReadyFor(kDispatch,
                                     "Warning: using Dispatch() with DrawIndirectArgumentBuffer not initialised for "
                                     "Dispatch.",
                                     "DrawIndirectArgumentBuffer.Dispatch: not created");
    if (!context) return false;
    context->DispatchIndirect(m_argumentBuffer, 0);
    return true;
}

} // namespace Tessarine::D3D11
