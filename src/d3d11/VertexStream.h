#pragma once
// One vertex element of a geometry's vertex streams: the buffer it is read
// from, its input-element description, and the stride and offset the buffer
// is bound with. The renderer's geometry and the draw context build their
// element lists from these records; the shader's input-layout cache reads
// only the element description (see Shader::GetInputLayout).

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Buffer;
}

namespace Tessarine::D3D11 {
class VertexBuffer;
}

namespace Tessarine::Fwd {

struct VertexStream {
    Platform::Gpu::Buffer* m_vertexBuffer = nullptr; // not owned; null in element-only lists
    Platform::Gpu::InputElementDesc m_element;
    uint32_t m_stride = 0;
    uint32_t m_offset = 0;
    D3D11::VertexBuffer* m_buffer = nullptr; // the engine buffer behind m_vertexBuffer, where there is one
};

} // namespace Tessarine::Fwd
