/*
 * Tears down the GL objects behind buffers and textures and reports their descriptions and sizes.
 * Derived destructors run first and free their own storage, then the base destructor frees the
 * fence and staging buffer they share. Each of them does nothing once the device pointer is null.
 */
#include "platform/gpu/Resource.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

namespace {
// Tells the context before the name is freed, because GL may give the same number to a later
// buffer. Zeroing the caller's variable makes a second call harmless.
void DeleteBuffer(Device* device, uint32_t& name)
{
    if (!name) return;
    if (device && device->m_context) device->m_context->OnGlObjectDeleted(Context::GlObject::Buffer, name);
    gl.DeleteBuffers(1, &name);
    name = 0;
}
} // namespace

Resource::~Resource()
{
    if (!m_device) return; // orphaned: its GL names went with the device
    if (m_fence) gl.DeleteSync(static_cast<GLsync>(m_fence));
    if (m_mapped && m_stagingBuffer) gl.UnmapNamedBuffer(m_stagingBuffer);
    DeleteBuffer(m_device, m_stagingBuffer);
}

Buffer::~Buffer()
{
    if (!m_device) return; // orphaned: its GL names went with the device
    if (m_mapped && m_buffer) {
        gl.UnmapNamedBuffer(m_buffer);
        // Cleared so that the base destructor, which runs next, does not take the buffer for still
        // mapped.
        m_mapped = nullptr;
    }
    DeleteBuffer(m_device, m_buffer);
}

Texture::~Texture()
{
    if (!m_device) return; // orphaned: its GL names went with the device
    if (m_texture) {
        if (m_device && m_device->m_context)
            m_device->m_context->OnGlObjectDeleted(Context::GlObject::Texture, m_texture);
        gl.DeleteTextures(1, &m_texture);
    }
}

// The cast makes the whole product 64-bit. Only a 3D texture multiplies by depth: with depth 8,
// level 2 holds 8 >> 2 = 2 slices, while each layer of an array is a subresource of its own.
uint64_t Texture::SubresourceSize(uint32_t level) const
{
    return uint64_t(FormatRowPitch(m_format, LevelWidth(level))) * FormatRowCount(m_format, LevelHeight(level)) *
           (m_dimension == RESOURCE_DIMENSION_TEXTURE3D ? LevelDepth(level) : 1);
}

void Texture1D::GetDesc(Texture1DDesc* desc) const
{
    desc->Width = m_width;
    desc->MipLevels = m_mipLevels;
    desc->ArraySize = m_arraySize;
    desc->Format = m_format;
    desc->Usage = m_usage;
    desc->BindFlags = m_bindFlags;
    desc->CPUAccessFlags = m_cpuAccessFlags;
    desc->MiscFlags = m_miscFlags;
}

void Texture2D::GetDesc(Texture2DDesc* desc) const
{
    desc->Width = m_width;
    desc->Height = m_height;
    desc->MipLevels = m_mipLevels;
    desc->ArraySize = m_arraySize;
    desc->Format = m_format;
    desc->SampleDesc.Count = m_sampleCount;
    // Quality is not stored, so it reads back as 0 whatever was asked for.
    desc->SampleDesc.Quality = 0;
    desc->Usage = m_usage;
    desc->BindFlags = m_bindFlags;
    desc->CPUAccessFlags = m_cpuAccessFlags;
    desc->MiscFlags = m_miscFlags;
}

void Texture3D::GetDesc(Texture3DDesc* desc) const
{
    desc->Width = m_width;
    desc->Height = m_height;
    desc->Depth = m_depth;
    desc->MipLevels = m_mipLevels;
    desc->Format = m_format;
    desc->Usage = m_usage;
    desc->BindFlags = m_bindFlags;
    desc->CPUAccessFlags = m_cpuAccessFlags;
    desc->MiscFlags = m_miscFlags;
}

} // namespace Tessarine::Platform::Gpu
