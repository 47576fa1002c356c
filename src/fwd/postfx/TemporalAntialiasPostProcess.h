#pragma once
// "Temporal Antialiasing": edges smoothed over time. Every frame the camera
// projection moves by a sub-pixel offset (a four-position pattern with a
// little noise); the new layer image is then mixed with a history image
// reprojected from the previous frame (through the depth buffer, or the
// motion vectors when the layer has them), the history first clipped to the
// colour range of the pixel's neighbourhood. The history (colour and the
// distance of each pixel from the eye) is one R16G16B16A16_FLOAT target
// kept per node, dropped when its size or sample count no longer matches
// the layer. The image's alpha is the current frame's. Every instance
// shares the effect "TemporalAntialiasShader".

#include "core/math/Matrix44.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::Fwd {

class TemporalAntialiasPostProcess
    : public Scenegraph::WithParameters<TemporalAntialiasPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "TemporalAntialiasShader.fx";
    static constexpr int32_t kMaxViews = 32;
    static constexpr int32_t kJobPriority = 26000;
    static constexpr int32_t kPassType = 1;

    TemporalAntialiasPostProcess();
    ~TemporalAntialiasPostProcess() override;

    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The whole effect on a colour buffer: depth (and motion, when used)
    // are the layer's; the buffer is replaced by the antialiased image.
    // False (buffer unchanged) without the effect or a target.
    bool Resolve(D3D11::RenderTarget*& colourBuffer, D3D11::Texture* depth, D3D11::Texture* motion,
                 RenderContext* context);

    // The jitter of a frame in clip units: pattern position frameIndex mod
    // 4, noise from the seed (two draws), the views laid in a grid of at
    // most four columns over an output of width x height.
    static void JitterOffset(uint32_t frameIndex, uint32_t& seed, int32_t viewCount, float width, float height,
                             float out[2]);
    // The views' grid: columns and rows.
    static void ViewGrid(int32_t viewCount, int32_t& columns, int32_t& rows);
    // TEMPORALAASOFTNESS for a "Softness" value.
    static float HistoryWeight(float softness);

    D3D11::RenderTarget* GetHistory() const { return m_history; }
    uint32_t GetFrameIndex() const { return m_frameIndex; }

    Scenegraph::Envelope m_softness;
    bool m_useMotionVectors = false;

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr;
    D3D11::RenderTarget* m_history = nullptr; // borrowed
    uint32_t m_jitterSeed = 0;
    uint32_t m_frameIndex = 0;
    // The camera jittered last and its projection before and after: a
    // camera that has not rebuilt its projection since loses last frame's
    // jitter before it takes this frame's, so jitters never add up.
    const Scenegraph::BaseCameraNode* m_jitteredCamera = nullptr;
    Core::Matrix44 m_unjitteredProjection;
    Core::Matrix44 m_jitteredProjection;
    Core::Matrix44 m_previousView[kMaxViews];
    Core::Matrix44 m_previousProjection[kMaxViews];
    float m_previousEye[kMaxViews][3] = {};
};

inline constexpr Scenegraph::Parameter<TemporalAntialiasPostProcess> kTemporalAntialiasPostProcessParameters[] = {
        {&TemporalAntialiasPostProcess::m_softness, "Softness", "0.5"},
};
constexpr const auto& ParametersOf(const TemporalAntialiasPostProcess*)
{
    return kTemporalAntialiasPostProcessParameters;
}

// "Shader", "Active", "Softness" and "Use Motion Vectors" (copied); no
// blend properties.
struct TemporalAntialiasPostProcessType : Scenegraph::NodeTypeDeclaration<TemporalAntialiasPostProcess> {
    using N = TemporalAntialiasPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D8A2AAB6-6D3A-41FF-A0B5-788495681BD5",
                                                            "Temporal Antialiasing",
                                                            "Temporal Post Process Antialiasing",
                                                            "Post-FX::Antialiasing",
                                                            0x808080,
                                                            "FwdTemporalAntialiasPostProcess"};
    static constexpr int32_t kGraphShape = kPostEffectGraphCategory;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Active", "1"}.Drives(&N::m_active),
            Row::Of("Attributes", kTemporalAntialiasPostProcessParameters, &N::m_softness),
            Row{"Attributes", "Use Motion Vectors", "1"}
                    .Copies(&N::m_useMotionVectors)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
