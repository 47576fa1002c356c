#pragma once
// "Depth of Field": blurs a layer's image by each pixel's distance from the
// camera's plane of focus. A signed circle of confusion (negative in front
// of the focus plane, positive behind) comes from the depth buffer; the
// image is split into a far and a near field weighted by it; an 8 x 8 tile
// classification from a min/max CoC pyramid lists on the GPU only the
// tiles that need blurring; each listed tile is gathered with a sample
// kernel built on the GPU in the aperture's shape (circle, hexagon or an
// image), fully blurred far tiles from a half-size copy. The blurred far
// field, the sharp image and the blurred near field are then composited.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class DepthOfField : public Scenegraph::WithParameters<DepthOfField, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "DepthOfFieldShader.fx";
    enum SampleShape : int32_t { kCircle = 0, kHexagon = 1, kImage = 2 };
    // The smallest focus range the CoC divides by.
    static constexpr float kMinFocusRange = 1e-4f;

    // What the blur settings give for a depth target of w x h.
    struct BlurSettings {
        float m_blurSize = 0;        // BLURSIZE
        float m_pixelRadius = 0;     // 1..64
        uint32_t m_kernelRadius = 0; // before the minimum of 2
        uint32_t m_expandKernelSize = 0;
    };
    static BlurSettings ComputeBlurSettings(uint32_t width, uint32_t height, float maxBlurSize, float quality,
                                            float blurAmount);
    // The signed CoC of a view depth: 0 inside the in-focus range, rising
    // to 1 over the focus range behind it, to -1 in front of it.
    static float SignedCoc(float viewDepth, float focusPlane, float focusRange, float inFocusRange);
    static float SafeFocusRange(float focusRange);

    DepthOfField();
    ~DepthOfField() override;

    // The base's registration, with the blur size for particle renderers
    // and solid-geometry registration only for flat cameras.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // The kernel of (2K + 1)^2 grid points in the shape, appended on the GPU.
    void GenerateSampleKernel(RenderContext* context, uint32_t kernelRadius);
    // Far, near and CoC-range targets of the layer; false when one is missing.
    bool RenderFocusDistances(RenderContext* context, RenderLayer* layer);
    // The effect's sizes, focus values and buffers for the layer.
    void SetBlurParameters(RenderContext* context, RenderLayer* layer);

    BaseShader* GetOwnEffect() const { return m_ownEffect; }
    D3D11::StructuredBuffer* GetKernelPoints() const { return m_kernelPoints; }
    D3D11::StructuredBuffer* GetKernelCount() const { return m_kernelCount; }

    ImageNodeInput m_sampleShapeImage{"Sample Shape Image", 1000};
    Scenegraph::Envelope m_maxBlurSize, m_samplingQuality, m_sampleShapeRotation;
    int32_t m_sampleShape = kCircle;
    D3D11::Texture* m_sampleShapeTexture = nullptr; // not owned

private:
    BaseShader* CurrentEffect();
    void ReleaseKernel();

    BaseShader* m_ownEffect = nullptr;                          // one reference on the shared effect
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;      // one reference
    D3D11::DrawIndirectArgumentBuffer* m_tileArguments[3] = {}; // far, big far, near
    D3D11::StructuredBuffer* m_kernelPoints = nullptr;          // borrowed from the cache
    D3D11::StructuredBuffer* m_kernelCount = nullptr;           // borrowed from the cache
    BlurSettings m_settings;
    float m_blurAmount = 1.0f;
};

inline constexpr Scenegraph::Parameter<DepthOfField> kDepthOfFieldParameters[] = {
        {&DepthOfField::m_maxBlurSize, "Max Blur Size", "0.1"},
        {&DepthOfField::m_samplingQuality, "Sampling Quality", "1.0"},
        {&DepthOfField::m_sampleShapeRotation, "Sample Shape Rotation"},
        Scenegraph::Inherited<DepthOfField>(&DepthOfField::m_blendAmount, "BLENDAMOUNT"),
};
constexpr const auto& ParametersOf(const DepthOfField*) { return kDepthOfFieldParameters; }

} // namespace Tessarine::Fwd
