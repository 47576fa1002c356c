#pragma once
// "Motion Blur": smears each pixel of a layer along its screen velocity. A
// scatter pass walks a line from every moving pixel (backwards along its
// velocity, or both ways) and adds its colour, weighted by a falloff over
// the line and a depth test, into four fixed-point accumulators (R32_UINT,
// atomic additions that saturate instead of wrapping); the resolve divides
// the pixel's own colour plus what it received by one plus the received
// weight. The velocities come from the layer's motion target, which the
// render manager makes while a motion-blur node asks for it. The first
// application, and every one after a camera change, scatters nothing. The
// trail length can be locked to a nominal frame rate. Every instance shares
// the one effect "ObjectMotionBlurShader".

#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::Fwd {

class ObjectMotionBlur : public Scenegraph::WithParameters<ObjectMotionBlur, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "ObjectMotionBlurShader.fx";
    static constexpr float kFixedPoint = 16384.0f;
    static constexpr int32_t kMaxBlurSamples = 300;
    static constexpr float kMinVelocityScale = 0.00001f;
    static constexpr float kUnlimitedLength = 10000.0f;
    static constexpr int32_t kAccumulators = 4;

    ObjectMotionBlur();
    ~ObjectMotionBlur() override;

    // Both ask the render manager for the layers' motion targets.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // "Blur Scale" times the frame-rate lock's factor for the time step
    // from `previous` to `now`.
    static float ComputeVelocityScale(float blurScale, bool lock, float lockedFrameRate, float now, float previous);
    // The trail's longest length in pixels for a target size.
    float ComputeMaxBlurLength(uint32_t width, uint32_t height) const;

    // Tests: keep the four accumulators of the last application (given
    // back at the next one or with the node) to read them.
    void SetKeepAccumulators(bool keep) { m_keepAccumulators = keep; }
    D3D11::Texture* GetAccumulator(int32_t index) const
    {
        return index >= 0 && index < kAccumulators ? m_keptAccumulators[index] : nullptr;
    }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::Envelope m_blurScale, m_lockedFrameRate, m_maxBlurLength, m_lineStepSize;
    int32_t m_lockFrameRate = 0;
    int32_t m_limitBlurLength = 0;
    int32_t m_lineTraceMode = 0; // 0 every pixel the line crosses, 1 stepped samples
    int32_t m_directionMode = 0; // 0 backwards, 1 forwards and backwards
    int32_t m_depthTest = 1;

private:
    BaseShader* AcquireOwnEffect();
    void GiveBackKeptAccumulators();

    float m_previousTime = 0.0f;
    Scenegraph::BaseCameraNode* m_previousCamera = nullptr; // not owned, compared only
    bool m_keepAccumulators = false;
    D3D11::Texture* m_keptAccumulators[kAccumulators] = {};
    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

inline constexpr Scenegraph::Parameter<ObjectMotionBlur> kObjectMotionBlurParameters[] = {
        {&ObjectMotionBlur::m_blurScale, "Blur Scale", "1"},
        {&ObjectMotionBlur::m_lockedFrameRate, "Locked Frame Rate", "30"},
        {&ObjectMotionBlur::m_maxBlurLength, "Max Blur Length", "1"},
        {&ObjectMotionBlur::m_lineStepSize, "Line Step Size", "1"},
};
constexpr const auto& ParametersOf(const ObjectMotionBlur*) { return kObjectMotionBlurParameters; }

} // namespace Tessarine::Fwd
