#pragma once
// The run-time side of "Video Output Renderer": the end of a video chain,
// which draws the chain's image over the frame. Below a rendered video
// source it draws straight away, while that source's job runs after its
// pass; below any other source it queues a full-screen element each frame
// whose draw copies the node's kept output into the target being drawn
// (the shared full-screen triangle and vision effect of the node's
// operation set).
// The image itself passes on unchanged to the node's children.

#include "fwd/familybase/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd {

class VideoRenderOutputNode : public VideoProcessingBaseNode {
public:
    static constexpr uint32_t kPrime = 3527;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(VideoProcessingBaseNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The element's draw: the kept output into the bound target.
    void DrawOutput(RenderContext* context);
    // The chain's root source is a rendered video source.
    bool IsFedByRenderSource() const;
    // The image the colour pass drew, which a chain fed by a rendered video
    // source is drawn over; null without one.
    D3D11::RenderTarget* PassImage() const;

private:
    uint8_t m_fedByRenderSource = 0;
};

} // namespace Tessarine::Fwd
