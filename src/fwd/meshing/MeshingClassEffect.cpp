/*
 * Takes the built-in effect on first need and gives its reference back on destruction.
 */
#include "fwd/meshing/MeshingClassEffect.h"

#include "d3d11/RenderDevice.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

MeshingClassEffect::~MeshingClassEffect() { ReleaseShared(m_own, m_global); }

BaseShader* MeshingClassEffect::Get(BaseShader* document)
{
    if (document) return document;
    // Without a device m_own stays null, so a later call tries again.
    if (!m_own && D3D11::RenderDevice::GetGpuDevice())
        m_own = TakeShared(m_global, [this] { return BaseShader::CreateFromEmbedded(m_name).Detach(); });
    return m_own;
}

} // namespace Tessarine::Fwd
