/*
 * Owns one GPU input layout, made by Create and released by the destructor, which first unbinds it
 * from the context so that its reference count can reach zero. A failed Create leaves the object
 * empty, so it can be tried again.
 */
#include "d3d11/InputLayout.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/InputLayout.h"

namespace Tessarine::D3D11 {

InputLayout::InputLayout() = default;

InputLayout::~InputLayout()
{
    if (m_layout) {
        // The context may still hold it from the last draw.
        if (Platform::Gpu::Context* context = GetGpuContext()) context->UnbindInput(nullptr, m_layout);
        uint32_t numRefs = m_layout->Release();
        m_layout = nullptr;
        // Trips when a holder of GetLayout() still keeps a reference of its own.
        TESS_ASSERT(numRefs == 0, "InputLayout") << "InputLayout.Destructor: MemLeak";
    }
}

bool InputLayout::Create(const Platform::Gpu::InputElementDesc* elements, uint32_t count, const void* inputSignature,
                         uint32_t signatureSize)
{
    if (m_layout) {
        TESS_LOG(2, "InputLayout", "false") << "InputLayout.Create: already created";
        return false;
    }
    Platform::Gpu::Device* device = GetGpuDevice();
    if (!device) return false;
    Platform::Gpu::InputLayout* layout = nullptr;
    if (device->CreateInputLayout(elements, count, inputSignature, signatureSize, &layout) < 0 || !layout)
        return false;
    // The members change only after the device has accepted the elements, so layout and
    // descriptions stay in step.
    m_layout = layout;
    m_elements.SetCount(0);
    for (uint32_t i = 0; i < count; ++i) m_elements.PushBack(elements[i]);
    return true;
}

} // namespace Tessarine::D3D11
