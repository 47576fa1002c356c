#include "fwd/video/VideoKinectSaverNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Fwd {

namespace {

// Copies the image into the staging copy, remade when its size or format
// differs; the copy is dropped when it cannot be made.
void CopyToStaging(D3D11::Texture*& copy, D3D11::Texture* image)
{
    Platform::Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!image || !image->GetTexture() || !context) return;
    if (copy && (copy->GetWidth() != image->GetWidth() || copy->GetHeight() != image->GetHeight() ||
                 copy->GetFormat() != image->GetFormat())) {
        copy->Release();
        copy = nullptr;
    }
    if (!copy) {
        copy = new D3D11::Texture();
        if (!copy->CreateStaging(image->GetWidth(), image->GetHeight(), image->GetFormat())) {
            copy->Release();
            copy = nullptr;
            return;
        }
    }
    context->CopyResource(copy->GetTexture(), image->GetTexture());
}

} // namespace

VideoKinectSaverNode::~VideoKinectSaverNode()
{
    for (D3D11::Texture* copy : {m_colourCopy, m_depthCopy})
        if (copy) copy->Release();
}

void VideoKinectSaverNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*&, D3D11::RenderTarget*&,
                                         D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond)
{
    if (!inColour || !inSecond) return;
    // Recordings store colour as 8-bit red-first pixels: a colour image of
    // another format is converted before it is copied.
    D3D11::RenderTarget* converted = GetVisionUtils().CloneTargetUnlessRGBA8(inColour->GetTexture(), context);
    CopyToStaging(m_colourCopy, (converted ? converted : inColour)->GetTexture());
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance(); device && converted)
        device->GetRenderTargetCache()->UnlockRenderTarget(converted);
    CopyToStaging(m_depthCopy, inSecond->GetTexture());
}

} // namespace Tessarine::Fwd
