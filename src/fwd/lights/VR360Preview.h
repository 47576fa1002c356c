#pragma once
// The headset's preview of a 360-degree render: the project's panorama,
// copied from the headset's target, is put on a sky sphere around a
// headset camera of its own and rendered back into the headset's target,
// so that the viewer looks around inside it (red where the sky does not
// reach). The headset user interface owns one and renders it every frame
// while the preview is on.
//
// The preview needs a headset target. This platform has no headset
// runtime (the device makes no headset targets), so Render draws nothing
// and leaves the headset's image as it is; it says so once per preview.
// RenderInto does the same work into any target.

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class HMDCameraNode;
class Scene;
class SkyboxNode;

class VR360Preview {
public:
    // What the preview's sky box is set to: fixed when it is made (the
    // first two) and on every render (the others).
    struct SkyboxValues {
        int32_t m_resolution = 2048;
        int32_t m_dynamic = 1;
        int32_t m_imageSourceMapping = 2; // equirectangular
        float m_size = 100.0f;
        int32_t m_stereoscopic = 0;
        float m_heading = 0.0f; // radians
        float m_sourceScaleX = 1.0f;
        float m_sourceScaleY = -1.0f;
    };
    // Where the sky misses, the headset shows this colour.
    static constexpr float kClearColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};

    VR360Preview();
    virtual ~VR360Preview();
    VR360Preview(const VR360Preview&) = delete;
    VR360Preview& operator=(const VR360Preview&) = delete;

    // The sky box's values for a render: the panorama's stereo flag; turned
    // half around (and mirrored back) with `turn`; upright with `flip`.
    static SkyboxValues GetSkyboxValues(bool stereo, bool turn, bool flip);

    // Renders the preview into the headset's target; false when nothing
    // was drawn (no headset target).
    bool Render(bool stereo, bool turn, bool flip);
    // The preview of the target's own image, drawn back into it: red where
    // the sky does not reach. False without a device or target.
    bool RenderInto(D3D11::RenderTarget* target, bool stereo, bool turn, bool flip);

    SkyboxNode& GetSkybox() { return *m_skybox; }
    HMDCameraNode& GetCamera() { return *m_camera; }

private:
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<HMDCameraNode> m_camera;
    std::unique_ptr<SkyboxNode> m_skybox;
    bool m_reported = false;
};

} // namespace Tessarine::Fwd
