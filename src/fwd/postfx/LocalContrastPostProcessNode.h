#pragma once
// "Local Contrast": brightness and contrast applied where the image has
// local detail. Each pixel is compared with a quarter-size copy of the
// image (two pyramid halvings, smoothed three times); the difference,
// scaled by "Local Area Size", weighs the adjustment, so flat areas keep
// their colour.

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeTypeDeclaration.h"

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

// "Brightness", "Contrast" and "Local Area Size" drive their envelopes;
// "Apply To Solid Geometry Only" (non-zero) runs it with the solid geometry.
struct LocalContrastPostProcessNodeType : Scenegraph::NodeTypeDeclaration<LocalContrastPostProcessNode> {
    using N = LocalContrastPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "FF87CF4F-1A13-4DBB-AAE3-26E071657012", "Local Contrast", "Local Contrast Node",
            "Post-FX::Colour Processing",           0x808080,         "FwdLocalContrastPostProcess"};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Apply To Solid Geometry Only", "0"}.Copies(&N::m_solidGeometryOnly),
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row{"Attributes", "Brightness", "1"}.Drives(&N::m_brightness),
            Row{"Attributes", "Contrast", "1"}.Drives(&N::m_contrast),
            Row{"Attributes", "Local Area Size", "1"}.Drives(&N::m_localAreaSize),
    };
};

} // namespace Tessarine::Fwd
