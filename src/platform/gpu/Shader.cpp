#include "platform/gpu/Shader.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

Shader::~Shader()
{
    if (m_program) {
        if (m_device && m_device->m_context)
            m_device->m_context->OnGlObjectDeleted(Context::GlObject::Program, m_program);
        gl.DeleteProgram(m_program);
    }
}

} // namespace Tessarine::Platform::Gpu
