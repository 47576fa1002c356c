#pragma once
// The render device's grab of a window into a texture: the window as it is
// shown, which here is the picture the device last presented to it (its
// swap chain's back buffer), copied through two CPU-writable staging
// textures used in turn into a B8G8R8X8 texture, top row first. A window
// of another size than the last grab rebuilds the three textures. Made by
// the device on first use (CreateScreenCapture) and owned by it; main
// thread only.

#include <cstdint>

namespace Tessarine::Platform {
class NativeWindow;
}

namespace Tessarine::D3D11 {

class Texture;

class ScreenCapture {
public:
    ScreenCapture() = default;
    ~ScreenCapture() { Release(); }
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // False, with a record, for a window the device does not present to.
    bool Capture(Platform::NativeWindow* window);
    void Release();

    Texture* GetTexture() const { return m_texture; }
    Texture* GetStaging(uint32_t index) const { return m_staging[index & 1]; }
    uint32_t GetNextStaging() const { return m_nextStaging; }

private:
    // Makes the texture and both staging textures at the size.
    bool Make(uint32_t width, uint32_t height);

    Texture* m_texture = nullptr;
    Texture* m_staging[2] = {nullptr, nullptr};
    uint32_t m_nextStaging = 0;
};

} // namespace Tessarine::D3D11
