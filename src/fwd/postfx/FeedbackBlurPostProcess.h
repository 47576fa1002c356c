#pragma once
// "Feedback Stretch+Blur": in a frame turned by "Rotation", the row at
// "Stretch Position" is pulled down over everything below it (a smooth
// ramp "Stretch Falloff" wide above it leads in); the stretched part is
// displaced by noise, blurred across more towards the bottom and keeps
// fading trails of the effect's own earlier output. Each frame's result is
// kept in a history target, borrowed from the render-target cache until
// the scene restarts, the node's frame resources are released or the node
// goes. It always works on the first render layer. Every instance shares
// the effect "FeedbackBlurShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class FeedbackBlurPostProcess : public Scenegraph::WithParameters<FeedbackBlurPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "FeedbackBlurShader.fx";
    // Scene times below this restart the trail.
    static constexpr float kRestartTime = 0.02f;

    FeedbackBlurPostProcess();
    ~FeedbackBlurPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    D3D11::RenderTarget* GetHistory() const { return m_history; }

    ImageNodeInput m_colourRamp{"Colour Ramp", 1000};
    Scenegraph::Envelope m_amount, m_intensity, m_blurScale, m_previousFrameFeedback, m_rotation, m_stretchPosition,
            m_stretchFalloff;

private:
    BaseShader* AcquireOwnEffect();
    // The technique drawn into a new target that replaces the history.
    void ReplaceHistory(BaseShader* effect, const char* technique, D3D11::RenderTarget* like, RenderContext* context);

    BaseShader* m_ownEffect = nullptr;     // one reference on the shared effect
    D3D11::RenderTarget* m_history = nullptr; // borrowed from the render-target cache
};

using FeedbackBlurPostProcessParameter = Scenegraph::Parameter<FeedbackBlurPostProcess>;
inline constexpr FeedbackBlurPostProcessParameter kFeedbackBlurPostProcessParameters[] = {
        FeedbackBlurPostProcessParameter{&FeedbackBlurPostProcess::m_amount, "Amount"}.Feeds("NOISEAMOUNT"),
        FeedbackBlurPostProcessParameter{&FeedbackBlurPostProcess::m_intensity, "Intensity"}.Feeds("NOISEINTENSITY"),
        FeedbackBlurPostProcessParameter{&FeedbackBlurPostProcess::m_blurScale, "Blur Scale", "4.0"}.Feeds("BLURSCALE"),
        FeedbackBlurPostProcessParameter{&FeedbackBlurPostProcess::m_previousFrameFeedback, "Previous Frame Feedback",
                                         "0.2"}
                .Feeds("FEEDBACK"),
        FeedbackBlurPostProcessParameter{&FeedbackBlurPostProcess::m_rotation, "Rotation", "0.0"}.Feeds(
                "STRETCHROTATION"),
        FeedbackBlurPostProcessParameter{&FeedbackBlurPostProcess::m_stretchPosition, "Stretch Position", "0.6"}.Feeds(
                "STRETCHPOSITION"),
        FeedbackBlurPostProcessParameter{&FeedbackBlurPostProcess::m_stretchFalloff, "Stretch Falloff", "0.2"}.Feeds(
                "STRETCHFALLOFF"),
};
constexpr const auto& ParametersOf(const FeedbackBlurPostProcess*) { return kFeedbackBlurPostProcessParameters; }

// Named and typed "Feedback Stretch+Blur"; the run-time "Amount" and
// "Intensity" keep their defaults.
struct FeedbackBlurPostProcessType : Scenegraph::NodeTypeDeclaration<FeedbackBlurPostProcess> {
    using N = FeedbackBlurPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"35FD6A86-B398-4C2B-9DB7-B7520EADF821",
                                                            "Feedback Blur",
                                                            "Feedback Blur Node",
                                                            "Post-FX::Blur",
                                                            0x808080,
                                                            "FwdFeedbackBlur"};
    static constexpr const char* kTypeName = "Feedback Stretch+Blur";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFeedbackBlurPostProcessParameters, &N::m_previousFrameFeedback),
            Row::Of("Attributes", kFeedbackBlurPostProcessParameters, &N::m_rotation),
            Row::Of("Attributes", kFeedbackBlurPostProcessParameters, &N::m_stretchPosition),
            Row::Of("Attributes", kFeedbackBlurPostProcessParameters, &N::m_stretchFalloff),
            Row::Of("Attributes", kFeedbackBlurPostProcessParameters, &N::m_blurScale),
    };
};

} // namespace Tessarine::Fwd
