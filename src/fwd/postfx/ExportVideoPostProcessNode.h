#pragma once
// "Video Exporter" at run time: while an export runs (the exporting flag,
// set by the node type) each frame scales the layer's image into an 8-bit
// RGBA frame of the export size (alpha 1 everywhere unless alpha is kept)
// and marks it ready; the node type takes the frame within the same frame
// and hands it to the encoder. The layer's image passes unchanged.
//
// The frame is borrowed from the render-target cache until the next
// ProcessColourBuffer, RenderNode or ReleaseFrameResources. Read-back
// handlers read it as this node's own output (RenderReadbackHandler).

#include "fwd/postfx/BaseImagePostProcessNode.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ExportVideoPostProcessNode : public BaseImagePostProcessNode {
public:
    static constexpr uint32_t kPrime = 2081;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BasePostProcessNode::kTypeId, kPrime);
    static constexpr int32_t kMaxSize = 16384;

    ExportVideoPostProcessNode();
    ~ExportVideoPostProcessNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Gives the frame back, then the base's; a video-processing parent's
    // output counts as used while this node exports (IsFrameExporter).
    void RenderNode(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    bool IsFrameExporter() override { return true; }

    // The frame-ready flag; taking it clears it.
    bool TakeFrameReady();
    // The last prepared frame (null when none is held).
    D3D11::RenderTarget* GetFrame() const { return m_frame; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_writeAlpha = true;
    bool m_exporting = false;

private:
    void GiveBackFrame();

    D3D11::RenderTarget* m_frame = nullptr; // borrowed from the cache
    bool m_frameReady = false;
};

} // namespace Tessarine::Fwd
