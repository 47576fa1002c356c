#include "platform/gpu/Shader.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

Shader::~Shader()
{
    if (!m_device) return; // orphaned: its GL names went with the device
    m_device->ForgetShader(*this);
    if (m_variants.empty() && m_program) m_variants.emplace(std::string(), Variant{m_program, {}});
    for (auto& variant : m_variants) {
        uint32_t program = variant.second.program;
        if (!program) continue;
        if (m_device && m_device->m_context)
            m_device->m_context->OnGlObjectDeleted(Context::GlObject::Program, program);
        // A failed variant shares its program with another entry.
        for (auto& other : m_variants)
            if (other.second.program == program) other.second.program = 0;
        gl.DeleteProgram(program);
    }
}

} // namespace Tessarine::Platform::Gpu
