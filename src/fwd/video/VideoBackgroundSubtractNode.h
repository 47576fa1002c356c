#pragma once
// Marks moving foreground against a learnt background: each pixel keeps
// twenty colour samples of the background in a texture array; a pixel whose
// colour lies further than "Difference Tolerance" from at least 16 of the
// 19 tested samples is foreground (white), the rest is background (black).
// The model learns every frame on the GPU (background pixels refresh one of
// their samples and one of a neighbour's) and restarts from the current
// frame when the input's size changes or the frame resources are released.
// The output is a copy of the opened mask, or with the visualise flag the
// mean of each pixel's valid samples (the learnt background).

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/video/VideoFilterDeclaration.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class TextureArray;
}

namespace Tessarine::Fwd {

class BaseShader;

class VideoBackgroundSubtractNode
    : public Scenegraph::WithParameters<VideoBackgroundSubtractNode, VideoProcessingBaseNode> {
public:
    static constexpr uint32_t kHistorySlices = 20;
    // The built-in effect.
    static constexpr const char* kEffectName = "VisionVibeShader.fx";

    VideoBackgroundSubtractNode();
    ~VideoBackgroundSubtractNode() override;

    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    void ReleaseFrameResources() override;

    // An effect offering the model's techniques in place of the built-in
    // one; null goes back to the built-in effect. No reference is taken.
    void SetEffectOverride(BaseShader* effect) { m_effectOverride = effect; }
    // The effect the next frame runs: the override, else the built-in one
    // (made on first use with a device), else null.
    BaseShader* GetActiveEffect();

    uint32_t GetFrameCounter() const { return m_frameCounter; }
    D3D11::TextureArray* GetHistory() const { return m_history; }

    Scenegraph::Envelope m_historyUpdateRate;
    Scenegraph::Envelope m_differenceTolerance;
    int32_t m_visualise = 0;

private:
    bool StartModel(BaseShader* effect, RenderContext* context, D3D11::Texture* input);
    void ReturnHistory();
    void ReturnMask();

    D3D11::TextureArray* m_history = nullptr;
    D3D11::RenderTarget* m_mask = nullptr;
    uint32_t m_frameCounter = 0;
    BaseShader* m_effectOverride = nullptr;
    BaseShader* m_builtInEffect = nullptr; // one reference on the shared effect
};

inline constexpr Scenegraph::Parameter<VideoBackgroundSubtractNode> kVideoBackgroundSubtractNodeParameters[] = {
        {&VideoBackgroundSubtractNode::m_historyUpdateRate, "History Update Rate", "0.01"},
        Scenegraph::Parameter<VideoBackgroundSubtractNode>{&VideoBackgroundSubtractNode::m_differenceTolerance,
                                                           "Difference Tolerance", "0.05"}
                .Feeds("EDGETHRESHOLD"),
};
constexpr const auto& ParametersOf(const VideoBackgroundSubtractNode*)
{
    return kVideoBackgroundSubtractNodeParameters;
}

struct VideoBackgroundSubtractNodeType : Scenegraph::NodeTypeDeclaration<VideoBackgroundSubtractNode> {
    using N = VideoBackgroundSubtractNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"448B0613-F180-471F-A272-EB8B2FA4F076",
                                                            "Background Subtract",
                                                            "Video Background Subtract",
                                                            "Video Processing::Segmentation",
                                                            0xD5CA97,
                                                            "FwdVideoBackgroundSubtractNode"};
    static constexpr Row kFilterRows[] = {
            Row::Of("Attributes", kVideoBackgroundSubtractNodeParameters, &N::m_differenceTolerance),
            Row::Of("Attributes", kVideoBackgroundSubtractNodeParameters, &N::m_historyUpdateRate),
            Row{"Attributes", "Visualise History Buffer", "0"}
                    .Copies(&N::m_visualise)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            VideoShaderRow<N>(),
    };
};

} // namespace Tessarine::Fwd
