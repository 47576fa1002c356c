#pragma once
// The headset's preview of a 360-degree render: the project's panorama,
// copied from the headset's target, is put on a sky sphere around a
// headset camera of its own and rendered back into the headset's target,
// so that the viewer looks around inside it (red where the sky does not
// reach). The headset user interface owns one and renders it every frame
// while the preview is on.
//
// The preview needs a headset target and a sky box to show the copy on.
// This platform has neither a headset runtime (the device makes no headset
// targets) nor a sky-box node, so Render draws nothing and leaves the
// headset's image as it is; it says so once per preview. The values the
// sky box would be given are kept here, where a sky box can take them.

#include <cstdint>

namespace Tessarine::Fwd {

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

    VR360Preview() = default;
    virtual ~VR360Preview() = default;
    VR360Preview(const VR360Preview&) = delete;
    VR360Preview& operator=(const VR360Preview&) = delete;

    // The sky box's values for a render: the panorama's stereo flag; turned
    // half around (and mirrored back) with `turn`; upright with `flip`.
    static SkyboxValues GetSkyboxValues(bool stereo, bool turn, bool flip);

    // Renders the preview into the headset's target; false when nothing
    // was drawn (no headset target, or no sky box to show the image on).
    bool Render(bool stereo, bool turn, bool flip);

private:
    bool m_reported = false;
};

} // namespace Tessarine::Fwd
