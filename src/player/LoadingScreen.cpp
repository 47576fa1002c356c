#include "player/LoadingScreen.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/renderer/BaseTexture.h"
#include "fxbase/application/Resource.h"
#include "platform/gpu/image/Image.h"
#include "platform/gpu/image/ImageCodecs.h"
#include "player/LoadingPictures.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FXApplication {

namespace {
const double kMinInterval = 0.1;
const float kPictureSize = 1024.0f;
const float kBarHalfWidth = 200.0f;
const float kBarTop = 150.0f;
const float kBarBottom = 170.0f;
} // namespace

LoadingScreen::~LoadingScreen()
{
    Release();
}

void LoadingScreen::Release()
{
    for (Core::BaseTexture*& picture : m_pictures)
        if (picture) {
            picture->Release();
            picture = nullptr;
        }
}

float LoadingScreen::Brightness(double seconds)
{
    return float(std::clamp(std::fabs(2.0 * seconds / 5.0 - 1.0) * 8.0, 0.0, 1.0));
}

bool LoadingScreen::Draw(Core::BaseRenderDevice* device, float progress, FXBase::Resource* first,
                         FXBase::Resource* second)
{
    if (!device) return false;
    if (!m_timer.IsRunning()) {
        m_timer.Start();
        m_lastDraw = -kMinInterval;
    }
    m_timer.Sample();
    const double seconds = m_timer.GetTotalSeconds();
    if (seconds - m_lastDraw < kMinInterval) return false;
    m_lastDraw = seconds;
    progress = std::clamp(progress, 0.0f, 1.0f);

    FXBase::Resource* resource = second && progress > 0.6f ? second : first;
    if (!resource && !CreatePictures(device)) return false;
    const bool began = !device->IsInFrame();
    if (began && !device->BeginFrame()) return false;
    if (resource) {
        uint32_t x = 0, y = 0, width = 0, height = 0;
        device->GetViewportRect(x, y, width, height);
        int32_t rect[4] = {int32_t(x), int32_t(y), int32_t(x + width), int32_t(y + height)};
        resource->DrawThumbnail(rect);
    } else {
        DrawPictures(device, progress, seconds);
    }
    if (began) {
        device->EndFrame();
        device->Present();
    }
    return true;
}

bool LoadingScreen::CreatePictures(Core::BaseRenderDevice* device)
{
    Core::BaseDrawContext* draw = device->GetDrawContext();
    if (!draw) return false;
    const unsigned char* files[2] = {kLoadingPicture1, kLoadingPicture2};
    const unsigned int sizes[2] = {kLoadingPicture1Size, kLoadingPicture2Size};
    for (int i = 0; i < 2; ++i) {
        if (m_pictures[i]) continue;
        Platform::Gpu::Image image;
        if (!Platform::Gpu::DecodePng(files[i], sizes[i], image)) continue;
        // The draw context keeps the texture listed; the loading screen holds
        // a reference of its own until Release.
        m_pictures[i] = draw->CreateTexture(-1, "loader", image.Data(0), image.width, image.height, 32);
        if (m_pictures[i]) m_pictures[i]->AddRef();
    }
    return m_pictures[0] != nullptr;
}

void LoadingScreen::DrawPictures(Core::BaseRenderDevice* device, float progress, double seconds)
{
    Core::BaseDrawContext* draw = device->GetDrawContext();
    uint32_t x = 0, y = 0, width = 0, height = 0;
    device->GetViewportRect(x, y, width, height);
    device->SetViewportRect(x, y, width, height);
    draw->m_view.SetIdentity();
    draw->SetPixelProjection(0.0f, 0.0f, float(width), float(height));

    const float size = std::min(float(width), kPictureSize);
    const float b = Brightness(seconds);
    if (b > 0.0f) {
        const Core::Vector2 corner((float(width) - size) / 2.0f, (float(height) - size) / 2.0f);
        draw->DrawTexture(m_pictures[0], corner, Core::Vector2(corner.x + size, corner.y + size),
                          Core::Vector2(0.0f, 0.0f), Core::Vector2(kPictureSize, kPictureSize),
                          Core::Colour(b, b, b, 1.0f), 0);
    }
    const float cx = float(width / 2), cy = float(height / 2);
    draw->DrawRect(Core::Vector2(cx - kBarHalfWidth, cy + kBarTop), Core::Vector2(cx + kBarHalfWidth, cy + kBarBottom),
                   Core::Colour(0.1f, 0.1f, 0.1f, 1.0f));
    draw->DrawRect(Core::Vector2(cx - kBarHalfWidth, cy + kBarTop),
                   Core::Vector2(cx - kBarHalfWidth + 2.0f * kBarHalfWidth * progress, cy + kBarBottom),
                   Core::Colour(0.2f, 0.2f, 0.2f, 1.0f));
}

} // namespace Tessarine::FXApplication
