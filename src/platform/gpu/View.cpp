/*
 * Ties a view's lifetime to its resource: construction takes a reference, and destruction tells
 * the context, deletes the GL names made for the view itself and only then drops the twin and the
 * resource.
 */
#include "platform/gpu/View.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

View::View(Device* device, Resource* resource) : DeviceChild(device), m_resource(resource)
{
    if (m_resource) m_resource->AddRef();
}

View::~View()
{
    // Once m_device is null there is neither a context to tell nor a GL name to delete, but both
    // references are still released.
    Context* context = m_device ? m_device->m_context : nullptr;
    if (context) context->OnViewDestroyed(this);
    // An orphaned view's GL names went with its device.
    if (m_ownTexture && m_device) {
        if (context) context->OnGlObjectDeleted(Context::GlObject::Texture, m_ownTexture);
        gl.DeleteTextures(1, &m_ownTexture);
    }
    for (TexelTexture& texels : m_texels)
        if (texels.texture && m_device) {
            if (context) context->OnGlObjectDeleted(Context::GlObject::Texture, texels.texture);
            gl.DeleteTextures(1, &texels.texture);
        }
    if (m_counterBuffer && m_device) {
        if (context) context->OnGlObjectDeleted(Context::GlObject::Buffer, m_counterBuffer);
        gl.DeleteBuffers(1, &m_counterBuffer);
    }
    if (m_clearFramebuffer && m_device) gl.DeleteFramebuffers(1, &m_clearFramebuffer);
    SafeRelease(m_twin);
    SafeRelease(m_resource);
}

void View::GetResource(Resource** resource) const
{
    // The caller must release the reference added here; a view without a resource stores null.
    if (!resource) return;
    *resource = m_resource;
    if (m_resource) m_resource->AddRef();
}

} // namespace Tessarine::Platform::Gpu
