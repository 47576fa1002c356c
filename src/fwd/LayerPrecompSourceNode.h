#pragma once
// The run-time side of a layer precomp: a video source whose image is the
// source layer rendered off-screen by the document node every frame. It
// holds the current image (a target borrowed from the render-target cache)
// and the envelopes of the time settings that the document binds.
//
// Only what the precomp needs is here; the video-processing graph that will
// read the image is not built yet.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::Fwd {

class LayerPrecompSourceNode : public Scenegraph::Node {
public:
    LayerPrecompSourceNode();
    ~LayerPrecompSourceNode() override;

    // Takes the target as the current image; the previous image goes back
    // to the render-target cache.
    void SetImage(D3D11::RenderTarget* image);
    D3D11::RenderTarget* GetImage() const { return m_image; }
    // Brings the three envelopes to their values at the time (seconds).
    void EvaluateEnvelopes(float time);

    Scenegraph::Envelope m_timeOffset;
    Scenegraph::Envelope m_playbackSpeed;
    Scenegraph::Envelope m_updateActive;
    uint8_t m_preview = 0;
    uint8_t m_previewAlpha = 0;
    uint8_t m_thumbnail = 0;

private:
    D3D11::RenderTarget* m_image = nullptr;
};

} // namespace Tessarine::Fwd
