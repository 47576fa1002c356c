/*
 * Drops the output's reference to its mirror texture on destruction.
 */
#include "d3d11/BaseHMD.h"

#include "d3d11/Texture.h"

namespace Tessarine::D3D11 {

BaseHMD::~BaseHMD()
{
    if (m_mirrorTexture) m_mirrorTexture->Release();
    m_mirrorTexture = nullptr;
}

} // namespace Tessarine::D3D11
