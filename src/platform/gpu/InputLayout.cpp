#include "platform/gpu/InputLayout.h"

#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

InputLayout::~InputLayout()
{
    if (!m_device) return; // orphaned: its GL names went with the device
    if (m_vao) gl.DeleteVertexArrays(1, &m_vao);
}

} // namespace Tessarine::Platform::Gpu
