#pragma once
// "Motion Datamosh": a codec that lost its key frames. Every pixel keeps
// showing the previous output pushed along the motion, until its hold time
// runs out and it is refreshed from the current image. The motion comes
// from a linked "Velocity Image" (a layer's velocity target, else its
// image read as velocities in pixels, y down), else from the scene's
// motion vectors (the first render layer's velocity target, when the flag
// asks for them and the layer has one), else from an optical flow of the
// node's own input at quarter resolution, brought up to date
// "Velocity Update Rate" times a second. "Hold Time Image" gives per-pixel
// hold times (brightness times alpha) and "Velocity Mask Image" weighs the
// motion.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Fwd {

class VisionProcessingUtils;

class MotionDataMoshPostProcess : public Scenegraph::WithParameters<MotionDataMoshPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "MotionDataMoshShader.fx";

    MotionDataMoshPostProcess();
    ~MotionDataMoshPostProcess() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    // The registration; with "Use Scene Motion Vectors" also the request
    // for the layers' motion targets.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The moshed image and the remaining hold per pixel (seconds) of the
    // last frame; null before the first.
    D3D11::RenderTarget* GetOutputHistory() const { return m_outputHistory; }
    D3D11::RenderTarget* GetHoldHistory() const { return m_holdHistory; }
    // The last optical flow of the node's own input (quarter resolution,
    // pixels, y down) and the quarter-size frame it was computed against.
    D3D11::RenderTarget* GetFlow() const { return m_flow; }
    D3D11::RenderTarget* GetPreviousSmallFrame() const { return m_previousSmallFrame; }
    static constexpr int kFlowDilations = 8;
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    ImageNodeInput m_velocityImage{"Velocity Image", 1};
    ImageNodeInput m_holdTimeImage{"Hold Time Image", 1};
    ImageNodeInput m_velocityMaskImage{"Velocity Mask Image", 1};
    Scenegraph::Envelope m_holdTime, m_velocityScale, m_velocityUpdateRate, m_resetHold;
    // Scene motion vectors as the velocity when no velocity image is linked.
    int32_t m_useSceneMotionVectors = 0;

private:
    // The velocity of this frame (null: none) and whether it is in pixels.
    D3D11::Texture* SelectVelocity(D3D11::Texture* input, RenderContext* context, bool& inPixels);
    // The own flow, recomputed when due; null before there are two frames.
    D3D11::Texture* UpdateOwnFlow(D3D11::Texture* input, RenderContext* context);
    // The first render layer's velocity target, or null.
    static D3D11::RenderTarget* SceneMotionVectors(RenderContext* context);
    void ReleaseFlow();

    ClassEffectHolder m_ownEffect;
    D3D11::RenderTarget* m_outputHistory = nullptr; // borrowed, kept across frames
    D3D11::RenderTarget* m_holdHistory = nullptr;   // borrowed, kept across frames
    D3D11::RenderTarget* m_flow = nullptr;               // borrowed, kept across frames
    D3D11::RenderTarget* m_previousSmallFrame = nullptr; // borrowed, kept across frames
    float m_flowTimer = 0.0f;
    std::unique_ptr<VisionProcessingUtils> m_vision;
};

using MotionDataMoshPostProcessParameter = Scenegraph::Parameter<MotionDataMoshPostProcess>;
inline constexpr MotionDataMoshPostProcessParameter kMotionDataMoshPostProcessParameters[] = {
        MotionDataMoshPostProcessParameter{&MotionDataMoshPostProcess::m_holdTime, "Hold Time", "1"}.Feeds("HOLDTIME"),
        {&MotionDataMoshPostProcess::m_velocityScale, "Velocity Scale", "0.5"},
        {&MotionDataMoshPostProcess::m_velocityUpdateRate, "Velocity Update Rate", "25"},
        MotionDataMoshPostProcessParameter{&MotionDataMoshPostProcess::m_resetHold, "Reset Hold"}.Feeds("RESETHOLD"),
};
constexpr const auto& ParametersOf(const MotionDataMoshPostProcess*) { return kMotionDataMoshPostProcessParameters; }

// "Velocity Scale", "Hold Time", "Velocity Update Rate" and "Use Scene
// Motion Vectors"; named "Datamosh", typed "Motion Datamosh".
struct MotionDataMoshPostProcessType : Scenegraph::NodeTypeDeclaration<MotionDataMoshPostProcess> {
    using N = MotionDataMoshPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"0187DB56-F1A9-4DEF-A943-46DEC9D63394",
                                                            "Motion Datamosh",
                                                            "Motion Datamosh",
                                                            "Post-FX::Stylisation",
                                                            0x808080,
                                                            "FwdMotionDataMoshPostProcess"};
    static constexpr const char* kNodeName = "Datamosh";
    static constexpr PostFxShape kShape{.m_active = true};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kMotionDataMoshPostProcessParameters, &N::m_velocityScale),
            Row::Of("Attributes", kMotionDataMoshPostProcessParameters, &N::m_holdTime),
            Row::Of("Attributes", kMotionDataMoshPostProcessParameters, &N::m_velocityUpdateRate),
            Row{"Attributes", "Use Scene Motion Vectors", "0"}
                    .Copies(&N::m_useSceneMotionVectors)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
