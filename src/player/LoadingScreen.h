#pragma once
// The loading screen: while the device opens, the document parses and the
// assets load, it shows the project's own loading-screen resources, or the
// two pictures built into the player with a progress bar. It draws at most
// ten times a second and nests in a frame that is already open.

#include "core/system/HighResolutionTimer.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Core {
class BaseRenderDevice;
class BaseTexture;
class TimeSource;
}

namespace Tessarine::FXBase {
class Resource;
class Scene;
}

namespace Tessarine::FXApplication {

class LoadingScreen {
public:
    explicit LoadingScreen(Core::TimeSource* time = nullptr);
    ~LoadingScreen();

    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // Draws at progress [0, 1] unless the last draw was less than 0.1 s ago.
    // The first resource shows up to progress 0.6, the second after it;
    // without resources the built-in pictures and the bar. A frame this call
    // begins it also ends and presents. True when it drew.
    bool Draw(Core::BaseRenderDevice* device, float progress, FXBase::Resource* first, FXBase::Resource* second);
    // After loading. With fade: frames for about 1.7 s, each showing the
    // loading scene at its end, or else the first resource, or else
    // nothing. Without fade: four frames of the loading scene, when there
    // is one. A frame that cannot begin is skipped.
    void Finish(Core::BaseRenderDevice* device, bool fade, FXBase::Scene* scene, FXBase::Resource* first);
    // A fixed time step (seconds, > 0) makes the fade count that much time
    // per frame instead of the time that passed: a machine of any speed
    // then draws the same frames. 0 (the default) measures the time.
    void SetFixedStep(double seconds) { m_fixedStep = seconds; }
    // Starts decoding the built-in picture on a worker thread, so that the
    // decode runs beside what the caller does next (opening the device);
    // the first draw that shows it waits for it. Without this call the
    // first such draw decodes it itself.
    void PrepareBuiltInPicture();
    // Releases the built-in pictures' textures (and a decode not yet used).
    void Release();

    // Whether the device's frames reach a window (headless they reach
    // nobody).
    static bool PresentsToAWindow(Core::BaseRenderDevice* device);

    // Seconds since the first draw.
    double GetSeconds() const { return m_timer.GetTotalSeconds(); }
    // Brightness of the picture at t seconds: full, but for a dip to black
    // around 2.5 s.
    static float Brightness(double seconds);

private:
    bool CreatePictures(Core::BaseRenderDevice* device);
    // An image resource fills the viewport; any other draws itself there.
    static void DrawResource(Core::BaseRenderDevice* device, FXBase::Resource* resource);
    // Four updates at the scene's last hundredth, then a render.
    static void DrawSceneEnd(FXBase::Scene* scene);
    static void DrawFinishFrame(Core::BaseRenderDevice* device, FXBase::Scene* scene, FXBase::Resource* first);
    void DrawPictures(Core::BaseRenderDevice* device, float progress, double seconds);

    Core::TimeSource* m_time;
    Core::HighResolutionTimer m_timer;
    double m_lastDraw = 0.0;
    double m_fixedStep = 0.0;
    Core::BaseTexture* m_pictures[2] = {nullptr, nullptr};
    struct PictureDecode;
    std::unique_ptr<PictureDecode> m_decode;
};

} // namespace Tessarine::FXApplication
