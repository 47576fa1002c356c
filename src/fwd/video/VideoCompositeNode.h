#pragma once
// The video filter that combines the chain's image with the images of the
// nodes linked to its "Composite Source" input: a tinted mix with a fixed
// or alpha-driven weight (blend mode 0), a blend of every source in turn
// onto the image (modes 1 to 13), or the first source as the image's alpha
// (copy-to-alpha). The output is always R8G8B8A8_UNORM.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class VideoCompositeNode : public Scenegraph::WithParameters<VideoCompositeNode, VideoProcessingBaseNode> {
public:
    VideoCompositeNode();
    static constexpr int32_t kBlendModes = 14;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // The pass of a "Blend Mode" value: the engine blend state of
    // BlendTarget (1 to 3) or the formula of BlendWithMode (0 to 9); -1 for
    // the composite (0) and for values without a pass.
    static int32_t BlendTargetMode(int32_t blendMode);
    static int32_t BlendWithModeFormula(int32_t blendMode);

    ImageNodeInput m_compositeSource{"Composite Source"};
    Scenegraph::Envelope m_blendAmount;
    int32_t m_useAlphaChannel = 1;
    int32_t m_copyToAlphaChannel = 0;
    int32_t m_blendMode = 0;
    float m_colour0[4] = {1, 1, 1, 1};
    float m_colour1[4] = {1, 1, 1, 1};
};

inline constexpr Scenegraph::Parameter<VideoCompositeNode> kVideoCompositeNodeParameters[] = {
        {&VideoCompositeNode::m_blendAmount, "Blend Amount", "1.0"},
};
constexpr const auto& ParametersOf(const VideoCompositeNode*) { return kVideoCompositeNodeParameters; }

} // namespace Tessarine::Fwd
