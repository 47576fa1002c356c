#pragma once
// "FFT Blur / Glow": convolves the layer's image with a kernel of any size
// at a cost that does not depend on the kernel's size. The image is halved
// until it fits the transform (the first halving cuts away what lies below
// "Threshold"), transformed with the shared GPU FFT, multiplied with the
// transform of a kernel drawn from the shape texture (a box without one),
// transformed back, enlarged again and blended with the input by the common
// blend (additive by default in documents: a glow; "Blend": a blur). The
// kernel's transform is kept between frames and rebuilt when its size or
// shape changes.

#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class GPUFFT;

class FFTBlurPostProcess : public Scenegraph::WithParameters<FFTBlurPostProcess, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "FFTBlurShader.fx";
    static constexpr int32_t kMinInputSize = 16;
    static constexpr int32_t kMaxTransformSize = 512;
    static constexpr int32_t kMinTransformSize = 32;
    // Thresholds are kept below 1, where the first halving would divide by
    // zero or a negative number.
    static constexpr float kMaxThreshold = 0.999f;

    // The sizes one input size leads to.
    struct Sizes {
        int32_t halvings = 0;                         // k
        int32_t reducedWidth = 0, reducedHeight = 0;  // W >> k, H >> k
        int32_t kernelWidth = 0, kernelHeight = 0;    // in reduced texels
        int32_t fftWidth = 0, fftHeight = 0;          // powers of two, 32 to 512
        float scale = 0.0f;                           // "Blur Size" x 0.01, clamped
    };
    // False for inputs below 16 x 16. shapeAspect is the shape's width over
    // its height (1 without a shape).
    static bool ComputeSizes(int32_t width, int32_t height, int32_t downsampleCount, float blurSize, float shapeAspect,
                             Sizes& out);

    FFTBlurPostProcess();
    ~FFTBlurPostProcess() override;

    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // A new shape makes the kernel's transform rebuilt (null: a box).
    void SetShapeTexture(D3D11::Texture* texture);
    D3D11::Texture* GetShapeTexture() const { return m_shapeTexture; }
    bool HasKernelSpectrum() const { return m_kernelReal != nullptr; }
    // How often the kernel's transform was made (tests and statistics).
    int32_t GetKernelBuildCount() const { return m_kernelBuilds; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    int32_t m_downsampleCount = 2;
    Scenegraph::Envelope m_blurSize, m_threshold;

private:
    BaseShader* AcquireOwnEffect();
    // The shared transform and white texel, taken once a device exists.
    bool AcquireSharedResources();
    void GiveBackKernel();
    // Borrows, clears and transforms the kernel pair.
    void BuildKernel(BaseShader* effect, RenderContext* context, const Sizes& sizes);
    // Draws the technique into the target; false without the technique.
    bool Draw(BaseShader* effect, const char* technique, D3D11::RenderTarget* target, RenderContext* context);
    void Dispatch(BaseShader* effect, const char* technique, const Sizes& sizes, RenderContext* context);

    D3D11::Texture* m_shapeTexture = nullptr;        // not owned
    D3D11::StructuredBuffer* m_kernelSum = nullptr;  // owned
    D3D11::Texture* m_kernelReal = nullptr;          // borrowed, kept between frames
    D3D11::Texture* m_kernelImaginary = nullptr;
    bool m_kernelDirty = true;
    int32_t m_lastKernelWidth = 0;
    int32_t m_lastKernelHeight = 0;
    int32_t m_kernelBuilds = 0;
    GPUFFT* m_fft = nullptr;              // one reference on the shared transform
    D3D11::Texture* m_whiteTexture = nullptr; // one reference on the shared white texel
    BaseShader* m_ownEffect = nullptr;    // one reference on the shared effect
};

inline constexpr Scenegraph::Parameter<FFTBlurPostProcess> kFFTBlurPostProcessParameters[] = {
        {&FFTBlurPostProcess::m_blurSize, "Blur Size", "1.0"},
        {&FFTBlurPostProcess::m_threshold, "Threshold", "0.0"},
};
constexpr const auto& ParametersOf(const FFTBlurPostProcess*) { return kFFTBlurPostProcessParameters; }

} // namespace Tessarine::Fwd
