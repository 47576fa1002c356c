#pragma once
// The capture handlers on the device: the Media Foundation handler makes
// its capture texture here, the DirectShow handler its transform filter.

#include "core/video/DirectShowHandler.h"
#include "core/video/MediaFoundationHandler.h"

namespace Tessarine::D3D11 {

class MediaFoundationCaptureTexture;
class TextureTransformVideoFilter;

class MediaFoundationHandler : public TessarineVideo::MediaFoundationHandler {
public:
    // Makes the texture, creates its textures at the device's frame size and
    // keeps it as the capture texture (replacing an earlier one).
    TessarineVideo::MediaFoundationCaptureTexture* CreateCaptureTexture(
        const TessarineVideo::CaptureDeviceDescription& device) override;
    MediaFoundationCaptureTexture* GetDeviceCaptureTexture() const;
};

class DirectShowHandler : public TessarineVideo::DirectShowHandler {
public:
    TessarineVideo::TextureTransformVideoFilter* CreateFilter(const wchar_t* name,
                                                              TessarineVideo::CaptureGraphObject* outer) override;
    TextureTransformVideoFilter* GetDeviceFilter() const;
};

} // namespace Tessarine::D3D11
