/*
 * Paints the screen shown during loading and the closing frames after it. Draw limits its own
 * rate, chooses between a caller's resource and the built-in picture with its bar, and opens a
 * frame only when none is open. The built-in picture is decoded by the worker
 * PrepareBuiltInPicture starts or, failing that, by the draw that needs it; CreatePictures then
 * turns it into a texture kept until Release. Finish bypasses Draw and its rate limit, and runs
 * whole frames of its own through DrawFinishFrame.
 */
#include "player/LoadingScreen.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/renderer/BaseRenderDevice.h"
#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "platform/gpu/image/Image.h"
#include "platform/gpu/image/ImageCodecs.h"
#include "player/EmbeddedPictures.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace Tessarine::FXApplication {

namespace {
// The interval is in seconds; the sizes below are pixels, with the bar's top and bottom given as
// offsets from the viewport's centre.
const double kMinInterval = 0.1;
const float kPictureSize = 1024.0f;
const float kBarHalfWidth = 200.0f;
const float kBarTop = 150.0f;
const float kBarBottom = 170.0f;

// False when the picture is not embedded or does not decode. This can run on the worker thread, so
// it writes to nothing but the image passed in.
bool DecodeBuiltInPicture(Platform::Gpu::Image& image)
{
    const EmbeddedPicture* file = FindEmbeddedPicture("LoadingPicture1.png");
    return file && Platform::Gpu::DecodePng(reinterpret_cast<const uint8_t*>(file->m_data), file->m_size, image);
}
} // namespace

// The built-in picture decoded on a worker thread; the thread owns nothing
// but this record, which outlives it.
struct LoadingScreen::PictureDecode {
    std::thread m_thread;
    Platform::Gpu::Image m_image;
    bool m_decoded = false;

    void Join()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    // Joining before the members are destroyed keeps the worker from writing into a dead record;
    // destroying a std::thread that is still joinable would also terminate the program.
    ~PictureDecode() { Join(); }
};

LoadingScreen::LoadingScreen(Core::TimeSource* time) : m_time(time), m_timer(false, time) {}

LoadingScreen::~LoadingScreen()
{
    Release();
}

void LoadingScreen::PrepareBuiltInPicture()
{
    if (m_pictures[0] || m_decode) return;
    auto decode = std::make_unique<PictureDecode>();
    PictureDecode* record = decode.get();
    try {
        // The lambda holds the record's address, which stays valid when the unique_ptr is moved
        // into m_decode below.
        record->m_thread = std::thread([record] { record->m_decoded = DecodeBuiltInPicture(record->m_image); });
    } catch (const std::system_error&) {
        return; // no thread: the first draw decodes it
    }
    m_decode = std::move(decode);
}

void LoadingScreen::Release()
{
    // Destroying the record joins its thread, so this waits for a decode that is still running.
    m_decode.reset();
    for (Core::BaseTexture*& picture : m_pictures)
        if (picture) {
            picture->Release();
            picture = nullptr;
        }
}

float LoadingScreen::Brightness(double seconds)
{
    // The factor 8 keeps the dip short: the value is 1 up to 2.1875 s, 0.8 at 2.25 s, 0 at 2.5 s
    // and 1 again from 2.8125 s.
    return float(std::clamp(std::fabs(2.0 * seconds / 5.0 - 1.0) * 8.0, 0.0, 1.0));
}

bool LoadingScreen::Draw(Core::BaseRenderDevice* device, float progress, FXBase::Resource* first,
                         FXBase::Resource* second)
{
    if (!device) return false;
    if (!m_timer.IsRunning()) {
        m_timer.Start();
        // Backdating the last draw by one interval lets the very first call pass the rate check at
        // time 0.
        m_lastDraw = -kMinInterval;
    }
    m_timer.Sample();
    const double seconds = m_timer.GetTotalSeconds();
    if (seconds - m_lastDraw < kMinInterval) return false;
    // Noted before anything can fail, so an attempt that draws nothing also uses up its interval.
    m_lastDraw = seconds;
    progress = std::clamp(progress, 0.0f, 1.0f);

    // With only a second resource, progress up to 0.6 still shows the built-in picture, because
    // first is null.
    FXBase::Resource* resource = second && progress > 0.6f ? second : first;
    // The texture is made before a frame is begun, so a failure here leaves no frame open.
    if (!resource && !CreatePictures(device)) return false;
    const bool began = !device->IsInFrame();
    if (began && !device->BeginFrame()) return false;
    if (resource) {
        DrawResource(device, resource);
    } else {
        DrawPictures(device, progress, seconds);
    }
    if (began) {
        device->EndFrame();
        device->Present();
    }
    return true;
}

void LoadingScreen::DrawResource(Core::BaseRenderDevice* device, FXBase::Resource* resource)
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
    device->GetViewportRect(x, y, width, height);
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    Core::BaseDrawContext* draw = device->GetDrawContext();
    // Anything but an image with a 2D texture draws itself, in a rectangle given as left, top,
    // right and bottom that includes the viewport's offset. The textured path below uses
    // coordinates starting at 0 instead.
    if (!texture || !draw || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) {
        int32_t rect[4] = {int32_t(x), int32_t(y), int32_t(x + width), int32_t(y + height)};
        resource->DrawThumbnail(rect);
        return;
    }
    const auto* surface = static_cast<const D3D11::Texture*>(texture);
    draw->m_view.SetIdentity();
    draw->SetPixelProjection(0.0f, 0.0f, float(width), float(height));
    draw->DrawTexture(texture, Core::Vector2(0.0f, 0.0f), Core::Vector2(float(width), float(height)),
                      Core::Vector2(0.0f, 0.0f), Core::Vector2(float(surface->GetWidth()), float(surface->GetHeight())),
                      Core::Colour(1.0f, 1.0f, 1.0f, 1.0f), 0);
}

void LoadingScreen::DrawSceneEnd(FXBase::Scene* scene)
{
    // Scene times are in hundredths of a second: a scene ending at 500 is shown at 499. The step,
    // by contrast, is in seconds.
    const double time = double(scene->GetEnd()) - 1.0;
    for (int i = 0; i < 4; ++i) {
        FXBase::UpdateContext update;
        update.m_localTime = update.m_globalTime = update.m_localTime2 = update.m_globalTime2 = time;
        update.m_step = 0.1;
        scene->Update(update);
    }
    FXBase::FrameRenderInfo render;
    render.m_localTime = render.m_globalTime = render.m_localTime2 = render.m_globalTime2 = time;
    render.m_step = 0.1;
    scene->Render(render);
}

void LoadingScreen::DrawFinishFrame(Core::BaseRenderDevice* device, FXBase::Scene* scene, FXBase::Resource* first)
{
    if (!device->BeginFrame()) return;
    if (scene)
        DrawSceneEnd(scene);
    else if (first)
        DrawResource(device, first);
    device->EndFrame();
    device->Present();
}

bool LoadingScreen::PresentsToAWindow(Core::BaseRenderDevice* device)
{
    // A device that is not the D3D11 one counts as having a window, so its empty fade frames are
    // still drawn.
    const auto* d3d = dynamic_cast<const D3D11::RenderDevice*>(device);
    return !d3d || d3d->GetSwapChainDesc().OutputWindow != nullptr;
}

void LoadingScreen::Finish(Core::BaseRenderDevice* device, bool fade, FXBase::Scene* scene, FXBase::Resource* first)
{
    // DrawFinishFrame begins and presents its own frames, which cannot nest in one already open.
    if (!device || device->IsInFrame()) return;
    if (scene) {
        // The scene is reset once, before its first frame and whether or not there is a fade.
        FXBase::ResetStateEvent reset;
        reset.SetTime(0.0);
        scene->SendEvent(reset);
    }
    if (!fade) {
        if (scene)
            for (int i = 0; i < 4; ++i) DrawFinishFrame(device, scene, nullptr);
        return;
    }
    // With neither a scene nor a picture the fade's frames are empty; on a
    // device without a window nobody sees them either (an automated run
    // would draw fifty-one of them at its fixed step).
    if (!scene && !first && !PresentsToAWindow(device)) return;
    // The fade's progress rises 0.6 a second; one more frame follows the
    // one in which it reached 1.
    Core::HighResolutionTimer timer(true, m_time);
    double progress = 0.0;
    for (bool last = false; !last;) {
        // Tested before progress advances, which gives the extra frame. With a fixed step of 0.5
        // s, progress goes 0.3, 0.6, 0.9, 1.0 over four frames, and the fifth is the last.
        // Progress advances even when a frame could not begin, so the loop still ends.
        last = progress >= 1.0;
        DrawFinishFrame(device, scene, first);
        timer.Sample();
        const double step = m_fixedStep > 0.0 ? m_fixedStep : timer.GetLapSeconds();
        progress = std::min(progress + step * 0.6, 1.0);
    }
}

bool LoadingScreen::CreatePictures(Core::BaseRenderDevice* device)
{
    Core::BaseDrawContext* draw = device->GetDrawContext();
    if (!draw) return false;
    if (m_pictures[0]) return true;
    // Only the first picture is drawn into a frame; the second is a
    // headset's, which this platform has none of. Each is 1024 x 1024, and
    // its decode and upload weigh on every start.
    Platform::Gpu::Image image;
    bool decoded = false;
    if (m_decode) {
        // The join must come before the flag and the image are read, since the worker writes both
        // without a lock.
        m_decode->Join();
        decoded = m_decode->m_decoded;
        // The pixels are moved out before the reset destroys the record that holds them.
        image = std::move(m_decode->m_image);
        m_decode.reset();
    } else {
        decoded = DecodeBuiltInPicture(image);
    }
    // After a failed decode no record or texture remains, so the next draw that needs the picture
    // decodes it again on the calling thread.
    if (!decoded) return false;
    // The draw context keeps the texture listed; the loading screen holds a
    // reference of its own until Release.
    m_pictures[0] = draw->CreateTexture(-1, "loader", image.Data(0), image.width, image.height, 32);
    if (m_pictures[0]) m_pictures[0]->AddRef();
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

    // The picture shrinks to a narrower viewport but not to a lower one: at 640 x 480 it is 640
    // square, its corner is at (0, -80), and 80 rows are cut off at the top and at the bottom.
    const float size = std::min(float(width), kPictureSize);
    const float b = Brightness(seconds);
    if (b > 0.0f) {
        const Core::Vector2 corner((float(width) - size) / 2.0f, (float(height) - size) / 2.0f);
        draw->DrawTexture(m_pictures[0], corner, Core::Vector2(corner.x + size, corner.y + size),
                          Core::Vector2(0.0f, 0.0f), Core::Vector2(kPictureSize, kPictureSize),
                          Core::Colour(b, b, b, 1.0f), 0);
    }
    // The dark track goes first and the lighter fill over it. In a viewport 1920 wide the track
    // spans x 760 to 1160, and progress 0.25 fills it up to 860.
    const float cx = float(width / 2), cy = float(height / 2);
    draw->DrawRect(Core::Vector2(cx - kBarHalfWidth, cy + kBarTop), Core::Vector2(cx + kBarHalfWidth, cy + kBarBottom),
                   Core::Colour(0.1f, 0.1f, 0.1f, 1.0f));
    draw->DrawRect(Core::Vector2(cx - kBarHalfWidth, cy + kBarTop),
                   Core::Vector2(cx - kBarHalfWidth + 2.0f * kBarHalfWidth * progress, cy + kBarBottom),
                   Core::Colour(0.2f, 0.2f, 0.2f, 1.0f));
}

} // namespace Tessarine::FXApplication
