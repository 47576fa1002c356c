#include "d3d11/TextureTransformVideoFilter.h"

#include "d3d11/Texture.h"

namespace Tessarine::D3D11 {

TextureTransformVideoFilter::~TextureTransformVideoFilter() { ReleaseTextures(); }

void TextureTransformVideoFilter::CreateTextures(int32_t width, int32_t height, uint32_t pixelType)
{
    TessarineVideo::TextureTransformVideoFilter::CreateTextures(width, height, pixelType);
    m_ring.Create(m_width, m_height);
}

void TextureTransformVideoFilter::UpdateTexture(const uint8_t* frame)
{
    m_ring.Write(frame, CaptureTextureRing::kWholeFrame);
}

void TextureTransformVideoFilter::ReleaseTextures() { m_ring.Release(); }

void TextureTransformVideoFilter::Upload() { m_ring.Publish(); }

Core::BaseTexture* TextureTransformVideoFilter::GetTexture() { return m_ring.GetTexture(); }

} // namespace Tessarine::D3D11
