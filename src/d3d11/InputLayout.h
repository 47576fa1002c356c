#pragma once
// A vertex input layout of the render device together with the element
// descriptions it was made from. Shaders make and cache these per vertex
// layout and pass (Shader::GetInputLayout); semantic names are kept as the
// caller's pointers.

#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class InputLayout;
}

namespace Tessarine::D3D11 {

class InputLayout : public Core::RefCounter {
public:
    InputLayout();
    ~InputLayout() override;

    // Makes the layout on the render device for the pass signature (a
    // compiled vertex-shader blob). Failures give false without a record;
    // a second call is refused with one.
    bool Create(const Platform::Gpu::InputElementDesc* elements, uint32_t count, const void* inputSignature,
                uint32_t signatureSize);

    Platform::Gpu::InputLayout* GetLayout() const { return m_layout; }
    const DynamicArray<Platform::Gpu::InputElementDesc>& GetElements() const { return m_elements; }

private:
    Platform::Gpu::InputLayout* m_layout = nullptr;
    DynamicArray<Platform::Gpu::InputElementDesc> m_elements;
};

} // namespace Tessarine::D3D11
