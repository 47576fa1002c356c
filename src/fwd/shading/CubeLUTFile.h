#pragma once
// A colour look-up table on the GPU: the reader's table of RGBA float
// entries, uploaded when a read ends as a size x 1 texture (one-dimensional
// table) or a size^3 volume texture (three-dimensional table), the entries
// in file order: x the red index, y the green index, z the blue index.

#include "resource/CubeLUTFile.h"

namespace Tessarine::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class CubeLUTFile : public TessarineResource::CubeLUTFile {
public:
    CubeLUTFile() = default;
    ~CubeLUTFile() override;

    CubeLUTFile(const CubeLUTFile&) = delete;
    CubeLUTFile& operator=(const CubeLUTFile&) = delete;

    bool OnDataLoaded() override { return Upload(); }
    // Replaces the textures with one made from the entries; nothing for an
    // empty table. Always true.
    bool Upload();

    D3D11::Texture* GetTexture1D() const { return m_texture1D; }
    D3D11::VolumeTexture* GetTexture3D() const { return m_texture3D; }

private:
    void ReleaseTextures();

    D3D11::Texture* m_texture1D = nullptr;
    D3D11::VolumeTexture* m_texture3D = nullptr;
};

} // namespace Tessarine::Fwd
