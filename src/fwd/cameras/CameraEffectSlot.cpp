/*
 * Pairs one reference on a process-wide effect with an optional replacement of its own. The shared
 * holder is bound by reference, so it must outlive the slot, whose destructor passes it to
 * ReleaseShared.
 */
#include "fwd/cameras/CameraEffectSlot.h"

#include "d3d11/RenderDevice.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

CameraEffectSlot::CameraEffectSlot(BaseShader*& shared, const char* embeddedName) : m_shared(shared)
{
    if (D3D11::RenderDevice::GetInstance())
        m_builtIn = TakeShared(m_shared, [embeddedName] { return BaseShader::CreateFromEmbedded(embeddedName).Detach(); });
}

CameraEffectSlot::~CameraEffectSlot()
{
    if (m_override) m_override->Release();
    ReleaseShared(m_builtIn, m_shared);
}

void CameraEffectSlot::SetOverride(BaseShader* effect)
{
    // Setting the same effect again leaves its reference count unchanged.
    if (effect == m_override) return;
    if (effect) effect->AddRef();
    if (m_override) m_override->Release();
    m_override = effect;
}

} // namespace Tessarine::Fwd
