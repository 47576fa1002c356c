/*
 * Holds the per-instance buffers of a cloner's draw, borrowed from the device's render-target
 * cache, not owned. AllocateBuffers borrows them, Release hands them back and ends in Reset, which
 * only clears pointers and matrices. Calling Reset while buffers are held would therefore lose the
 * borrowed entries.
 */
#include "fwd/familybase/CloneInstanceContext.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"

namespace Tessarine::Fwd {

void CloneInstanceContext::Reset()
{
    m_transform.SetIdentity();
    m_previousTransform.SetIdentity();
    m_inverseTranspose.SetIdentity();
    m_transformBuffer = m_inverseTransposeBuffer = m_colourBuffer = nullptr;
    m_argumentBuffer = m_previousTransformBuffer = m_indexBuffer = nullptr;
}

void CloneInstanceContext::Release()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr) {
        for (D3D11::StructuredBuffer* buffer : {m_transformBuffer, m_inverseTransposeBuffer, m_colourBuffer,
                                                m_argumentBuffer, m_previousTransformBuffer, m_indexBuffer})
            if (buffer) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    }
    Reset();
}

bool CloneInstanceContext::AllocateBuffers(uint32_t instances, bool colours, bool previousTransforms)
{
    // A held transform buffer ends the call, whatever the new count or flags, so a different size
    // needs Release first.
    if (m_transformBuffer) return true;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || instances == 0) return false;
    // 64 bytes is one 4x4 float matrix: 100 instances ask for 6400 bytes.
    m_transformBuffer = cache->GetStructuredBuffer(instances, 64, false, true);
    if (m_transformBuffer) m_transformBuffer->ResetCounter();
    m_inverseTransposeBuffer = cache->GetStructuredBuffer(instances, 64, false, false);
    if (colours) m_colourBuffer = cache->GetStructuredBuffer(instances, 16, false, false);
    if (previousTransforms) m_previousTransformBuffer = cache->GetStructuredBuffer(instances, 64, false, false);
    m_indexBuffer = cache->GetStructuredBuffer(instances, 4, false, false);
    m_argumentBuffer = cache->GetStructuredBuffer(4, 4, false, false);
    // The other buffers may be null even on success. After false, whatever was obtained stays held
    // until Release.
    return m_transformBuffer && m_inverseTransposeBuffer;
}

void CloneInstanceContext::UpdateInverseTranspose()
{
    // A scale of 2 along x becomes 0.5 here, which keeps normals perpendicular to stretched
    // surfaces.
    m_inverseTranspose.SetTranspose(Core::MatrixInverse(nullptr, m_transform));
}

} // namespace Tessarine::Fwd
