#pragma once
// "Local Contrast": brightness and contrast applied where the image has
// local detail. Each pixel is compared with a quarter-size copy of the
// image (two pyramid halvings, smoothed three times); the difference,
// scaled by "Local Area Size", weighs the adjustment, so flat areas keep
// their colour.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/ClassEffectHolder.h"

#include <memory>

namespace Tessarine::Fwd {

class VisionProcessingUtils;

class LocalContrastPostProcessNode
    : public Scenegraph::WithParameters<LocalContrastPostProcessNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "LocalContrastShader.fx";
    static constexpr const char* kTechnique = "ColourCorrect";

    LocalContrastPostProcessNode();
    ~LocalContrastPostProcessNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    Scenegraph::Envelope m_brightness, m_contrast, m_localAreaSize;

private:
    ClassEffectHolder m_ownEffect;
    std::unique_ptr<VisionProcessingUtils> m_vision;
};

using LocalContrastPostProcessNodeParameter = Scenegraph::Parameter<LocalContrastPostProcessNode>;
inline constexpr LocalContrastPostProcessNodeParameter kLocalContrastPostProcessNodeParameters[] = {
        {&LocalContrastPostProcessNode::m_brightness, "Brightness"},
        {&LocalContrastPostProcessNode::m_contrast, "Contrast"},
        LocalContrastPostProcessNodeParameter{&LocalContrastPostProcessNode::m_localAreaSize, "Local Area Size"}.Feeds(
                "LOCALWEIGHT"),
};
constexpr const auto& ParametersOf(const LocalContrastPostProcessNode*)
{
    return kLocalContrastPostProcessNodeParameters;
}

} // namespace Tessarine::Fwd
