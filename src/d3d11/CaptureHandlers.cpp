/*
 * Supplies the device's own texture and filter classes to the capture code, which knows them by
 * their base types.
 */
#include "d3d11/CaptureHandlers.h"

#include "d3d11/MediaFoundationCaptureTexture.h"
#include "d3d11/TextureTransformVideoFilter.h"

namespace Tessarine::D3D11 {

TessarineVideo::MediaFoundationCaptureTexture* MediaFoundationHandler::CreateCaptureTexture(
    const TessarineVideo::CaptureDeviceDescription& device)
{
    auto* texture = new MediaFoundationCaptureTexture();
    texture->CreateTextures(device.m_width, device.m_height);
    if (m_captureTexture) m_captureTexture->Release();
    m_captureTexture = texture;
    // This reference goes with the returned pointer, separate from the one the handler keeps in
    // m_captureTexture.
    texture->AddRef();
    return texture;
}

MediaFoundationCaptureTexture* MediaFoundationHandler::GetDeviceCaptureTexture() const
{
    // The cast is unchecked and relies on the texture having come from CreateCaptureTexture.
    return static_cast<MediaFoundationCaptureTexture*>(m_captureTexture);
}

TessarineVideo::TextureTransformVideoFilter* DirectShowHandler::CreateFilter(const wchar_t*,
                                                                            TessarineVideo::CaptureGraphObject*)
{
    return new TextureTransformVideoFilter();
}

TextureTransformVideoFilter* DirectShowHandler::GetDeviceFilter() const
{
    // Also unchecked: the filter must be one that CreateFilter made.
    return static_cast<TextureTransformVideoFilter*>(GetFilter());
}

} // namespace Tessarine::D3D11
