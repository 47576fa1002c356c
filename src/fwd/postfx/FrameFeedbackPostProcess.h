#pragma once
// "Frame Feedback": earlier frames fed back into the current one. Two
// images are kept across frames, borrowed from the render-target cache: a
// stored frame, updated at most "Frame Rate" times a second of scene time
// by mixing the image with a scaled, turned and offset (or camera-
// reprojected) copy of the last stored frame, and a ghost image, the
// weighted mean of "Num Ghosts" copies of the image each shifted and
// blurred once more than the one before (weights 1, 0.8, 0.64, ...). The
// output mixes the image with both. Post-process children are not applied
// to the layer: the node applies them to every ghost copy and to the
// stored frame. Every instance shares the effect "FrameFeedbackShader".

#include "core/math/Matrix44.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class FrameFeedbackPostProcess : public Scenegraph::WithParameters<FrameFeedbackPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "FrameFeedbackShader.fx";
    // Ghost copies never exceed this: each costs two full passes.
    static constexpr int32_t kMaxGhosts = 64;
    static constexpr float kGhostWeightFalloff = 0.8f;

    FrameFeedbackPostProcess();
    ~FrameFeedbackPostProcess() override;

    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The ghost copies "Num Ghosts" asks for: the whole part of value +
    // 0.001, at least 0 and at most kMaxGhosts.
    static int32_t GhostCount(float value);
    // Whether the stored images are updated at scene time t with time step dt.
    bool IsUpdateDue(float t, float dt) const;

    D3D11::RenderTarget* GetGhostBuffer() const { return m_ghostBuffer; }
    D3D11::RenderTarget* GetPreviousFrameBuffer() const { return m_previousFrameBuffer; }
    float GetLastPreviousFrameUpdate() const { return m_lastPreviousFrameUpdate; }

    Scenegraph::Envelope m_frameRate, m_previousFrameFeedback, m_feedbackScaleX, m_feedbackScaleY, m_feedbackOffsetX,
            m_feedbackOffsetY, m_feedbackRotation, m_feedbackBlend, m_ghostTimeOffset, m_ghostXOffset, m_ghostYOffset,
            m_ghostAlpha, m_ghostFeedback, m_numGhosts;
    // 0 blend, 1 add, 2 max; any other value never updates the stored frame.
    int32_t m_previousFrameMode = 0;
    float m_reprojectionDepth = 100000.0f;
    int32_t m_reproject = 0;

private:
    BaseShader* AcquireOwnEffect();
    void UpdateGhosts(BaseShader* effect, D3D11::RenderTarget* input, RenderContext* context, float t);
    void UpdatePreviousFrame(BaseShader* effect, D3D11::RenderTarget* input, RenderContext* context, float t);
    // Each enabled post-process child in its time range over the buffer.
    void ApplyChildren(D3D11::RenderTarget*& buffer, RenderContext* context);

    BaseShader* m_ownEffect = nullptr;
    D3D11::RenderTarget* m_ghostBuffer = nullptr;         // borrowed
    D3D11::RenderTarget* m_previousFrameBuffer = nullptr; // borrowed
    float m_lastGhostUpdate = -1000.0f;
    float m_lastPreviousFrameUpdate = -1000.0f;
    float m_lastUpdateInterval = 0.0f;
    Core::Matrix44 m_storedViewProjection;
    bool m_hasStoredViewProjection = false;
    bool m_ghostLimitLogged = false;
};

using FrameFeedbackPostProcessParameter = Scenegraph::Parameter<FrameFeedbackPostProcess>;
inline constexpr FrameFeedbackPostProcessParameter kFrameFeedbackPostProcessParameters[] = {
        {&FrameFeedbackPostProcess::m_frameRate, "Frame Rate", "1000"},
        {&FrameFeedbackPostProcess::m_previousFrameFeedback, "Previous Frame Feedback", "0.2"},
        {&FrameFeedbackPostProcess::m_feedbackScaleX, "Feedback Scale X", "1"},
        {&FrameFeedbackPostProcess::m_feedbackScaleY, "Feedback Scale Y", "1"},
        {&FrameFeedbackPostProcess::m_feedbackOffsetX, "Feedback Offset X"},
        {&FrameFeedbackPostProcess::m_feedbackOffsetY, "Feedback Offset Y"},
        FrameFeedbackPostProcessParameter{&FrameFeedbackPostProcess::m_feedbackRotation, "Feedback Rotation"}.Feeds(
                "FEEDBACKROTATION"),
        {&FrameFeedbackPostProcess::m_feedbackBlend, "Feedback Blend", "1"},
        {&FrameFeedbackPostProcess::m_ghostTimeOffset, "Ghost Time Offset"},
        {&FrameFeedbackPostProcess::m_ghostXOffset, "Ghost X Offset", "0.2"},
        {&FrameFeedbackPostProcess::m_ghostYOffset, "Ghost Y Offset"},
        FrameFeedbackPostProcessParameter{&FrameFeedbackPostProcess::m_ghostAlpha, "Ghost Alpha"}.Feeds("GHOSTALPHA"),
        {&FrameFeedbackPostProcess::m_ghostFeedback, "Ghost Feedback"},
        {&FrameFeedbackPostProcess::m_numGhosts, "Num Ghosts"},
        // The type has no blend properties of the common kind: the effect
        // mixes by its own blend amount.
        Scenegraph::Inherited<FrameFeedbackPostProcess>(&FrameFeedbackPostProcess::m_blendAmount, "BLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const FrameFeedbackPostProcess*) { return kFrameFeedbackPostProcessParameters; }

// No base properties; graph category 8. "Previous Frame Blend Mode",
// "Reproject" and "Reprojection Depth" are copied, the rest drive
// envelopes ("Max Frame Rate" the run-time "Frame Rate").
struct FrameFeedbackPostProcessType : Scenegraph::NodeTypeDeclaration<FrameFeedbackPostProcess> {
    using N = FrameFeedbackPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"FC60C4D1-F565-4810-9437-7F27C203314F",
                                                            "Frame Feedback",
                                                            "Frame Feedback",
                                                            "Post-FX::Blur",
                                                            0x808080,
                                                            "FwdFrameFeedback"};
    static constexpr int32_t kFrameFeedbackCategory = 8;
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false};
    static constexpr Scenegraph::PropertyChoice kPreviousFrameModes[] = {{0, "Blend"}, {1, "Add"}, {2, "Max"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kFrameFeedbackPostProcessParameters, &N::m_previousFrameFeedback),
            Row::Of("Attributes", kFrameFeedbackPostProcessParameters, &N::m_frameRate).Named("Max Frame Rate"),
            Row{"Attributes", "Previous Frame Blend Mode", "0"}
                    .Copies(&N::m_previousFrameMode)
                    .NumberedChoices(kPreviousFrameModes),
            Row{"Attributes", "Reproject", "0"}
                    .Copies(&N::m_reproject)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row{"Attributes", "Reprojection Depth", "100000"}.Copies(&N::m_reprojectionDepth),
            Row::Of("Ghosting", kFrameFeedbackPostProcessParameters, &N::m_ghostAlpha),
            Row::Of("Ghosting", kFrameFeedbackPostProcessParameters, &N::m_numGhosts),
            Row::Of("Ghosting", kFrameFeedbackPostProcessParameters, &N::m_ghostFeedback),
            Row::Of("Ghosting", kFrameFeedbackPostProcessParameters, &N::m_ghostTimeOffset).Named("Ghost Frame Rate"),
            Row::Of("Ghosting", kFrameFeedbackPostProcessParameters, &N::m_ghostXOffset).Named("Ghost Offset X"),
            Row::Of("Ghosting", kFrameFeedbackPostProcessParameters, &N::m_ghostYOffset).Named("Ghost Offset Y"),
            Row::Of("Feedback", kFrameFeedbackPostProcessParameters, &N::m_feedbackScaleX).Named("Scale X"),
            Row::Of("Feedback", kFrameFeedbackPostProcessParameters, &N::m_feedbackScaleY).Named("Scale Y"),
            Row::Of("Feedback", kFrameFeedbackPostProcessParameters, &N::m_feedbackOffsetX).Named("Offset X"),
            Row::Of("Feedback", kFrameFeedbackPostProcessParameters, &N::m_feedbackOffsetY).Named("Offset Y"),
            Row::Of("Feedback", kFrameFeedbackPostProcessParameters, &N::m_feedbackRotation).Named("Rotation"),
            Row::Of("Feedback", kFrameFeedbackPostProcessParameters, &N::m_feedbackBlend).Named("Blend Amount"),
    };
    static constexpr int32_t kGraphShape = kFrameFeedbackCategory;
};

} // namespace Tessarine::Fwd
