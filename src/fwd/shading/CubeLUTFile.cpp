/*
 * Turns a look-up table that has just been read into one GPU texture and owns it until the next
 * upload or destruction. Upload releases both old textures before it makes one, so at most one of
 * the two pointers is set.
 */
#include "fwd/shading/CubeLUTFile.h"

#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

CubeLUTFile::~CubeLUTFile()
{
    ReleaseTextures();
}

void CubeLUTFile::ReleaseTextures()
{
    if (m_texture1D) m_texture1D->Release();
    if (m_texture3D) m_texture3D->Release();
    m_texture1D = nullptr;
    m_texture3D = nullptr;
}

bool CubeLUTFile::Upload()
{
    if (m_size <= 0) return true;
    // The getters hand out plain pointers without a reference, so callers should fetch them again
    // after an upload.
    ReleaseTextures();
    const uint32_t size = uint32_t(m_size);
    // Counts floats, four per entry: size 33 needs 132 in one dimension and 143748 in three.
    const size_t needed = size_t(size) * 4 * (m_dimensions == 3 ? size_t(size) * size : 1);
    if (m_entries.size() < needed) return true; // a table that does not hold its entries makes no texture
    if (m_dimensions == 1) {
        auto* texture = new D3D11::Texture();
        if (texture->Create(size, 1, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, m_entries.data(), size * 16,
                            Gpu::Format(0), false, Gpu::Format(0)))
            m_texture1D = texture;
        else
            texture->Release();
    } else if (m_dimensions == 3) {
        auto* texture = new D3D11::VolumeTexture();
        if (texture->Create(size, size, size, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0, m_entries.data(), size * 16,
                            Gpu::Format(0), false))
            m_texture3D = texture;
        else
            texture->Release();
    }
    return true;
}

} // namespace Tessarine::Fwd
