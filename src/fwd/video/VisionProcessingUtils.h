#pragma once
// The video nodes' GPU image operations. Each binds its inputs on the
// shared effect by semantic, selects a technique by name and draws a
// full-screen triangle into a target. The effect is shared by every
// instance: the first operation run with a device makes it, the last
// instance frees it.
//
// Today the set holds the operations the video-processing base needs (the
// alpha merge, the masked blend and the two viewport previews) and those
// the video resource draws with: the HAP Q colour conversion and the UV
// animation packing.

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class VisionProcessingUtils {
public:
    VisionProcessingUtils();
    ~VisionProcessingUtils();
    VisionProcessingUtils(const VisionProcessingUtils&) = delete;
    VisionProcessingUtils& operator=(const VisionProcessingUtils&) = delete;

    // Into target: (input rgb, mask red).
    void CopyToAlpha(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask, RenderContext* context);
    // Into the bound target: the input's absolute value, or its alpha as grey.
    void CopyToScreen(D3D11::Texture* input, RenderContext* context);
    void CopyAlphaToScreen(D3D11::Texture* input, RenderContext* context);
    // Blends (input rgb, 1 - m) x colour into the target by its alpha, with
    // m the mean of the mask's red, green and blue: the target stays where
    // the mask is white and the input replaces it where it is black.
    void BlendTargetWithMask(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                             RenderContext* context, const float colour[4]);

    // HAP Q frames (scaled YCoCg as Co, Cg, scale, Y) to RGB, texel for pixel
    // and mirrored by the flips, into target or, when it is null, into the
    // bound target. False when nothing was drawn.
    bool CopyFromHAPQ(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context, bool flipX,
                      bool flipY);
    // Packs the texture coordinates in the input's red and green as 8 x 8
    // blocks of residuals against their corners (mode 1: 12-bit fixed point,
    // mode 0: half floats), rounded to multiples of step when it is above 0,
    // v flipped when flip is set. Returns an R8G8B8A8_UNORM target of the
    // input's size borrowed from the render-target cache (the caller gives it
    // back), or null.
    D3D11::RenderTarget* CompressUVAnimation(D3D11::Texture* input, RenderContext* context, float step, int32_t mode,
                                             bool flip);

    // Spreads covered texels (alpha above 0) into the empty gutter around
    // them: min(passes, 64) passes (none for 0 or less), each growing the
    // covered area by one texel into a new target of the input's size and
    // format borrowed from the render-target cache (the previous pass's
    // target goes back). Returns the last target (the caller gives it
    // back), or null when nothing ran.
    static constexpr int32_t kMaxGutterPasses = 64;
    D3D11::RenderTarget* SpreadGutter(D3D11::Texture* texture, int32_t passes, RenderContext* context);


    // ---- filters: pyramid levels, blurs, morphology, the median, temporal
    // filters and per-pixel tone operations. Each returns a target borrowed
    // from the render-target cache (the caller gives it back) of the input's
    // size and format unless it says otherwise, or null without the effect,
    // the input or a target; where a target may be given, the result is
    // drawn into it instead and it is returned. Loads outside an image read
    // 0. Luminance is the mean of red, green and blue.
    static constexpr int32_t kHistoryImages = 4;
    // Texel for pixel into the target, positions clamped to the input (a
    // larger target repeats the input's last column and row).
    void CopyTargetClamped(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context);
    // Half the input's width and height (rounded down): mode 0 the 3 x 3
    // binomial around (2x, 2y), 1 the texel at (2x, 2y), 2 and 3 the minimum
    // and maximum of the 2 x 2 block, 4 its mean. Other modes draw nothing
    // (the target is still returned).
    D3D11::RenderTarget* PyrDownsample(D3D11::Texture* input, RenderContext* context, int32_t mode);
    // Twice the input's width and height: the binomial around (x/2, y/2).
    D3D11::RenderTarget* PyrUpsample(D3D11::Texture* input, RenderContext* context);
    // The (1, 4, 6, 4, 1) / 16 binomial along x, then along y.
    D3D11::RenderTarget* Smooth(D3D11::Texture* input, RenderContext* context, D3D11::RenderTarget* target);
    void SmoothInPlace(D3D11::RenderTarget* target, RenderContext* context);
    // The mean of five texels along x, then y, positions clamped to the image.
    D3D11::RenderTarget* DirectBlur(D3D11::Texture* input, RenderContext* context);
    // The per-channel minimum (Erode) or maximum (Dilate) over kernel 0 the
    // 3 x 3 square, 1 the row of three, 2 the column of three, 3 the pixel
    // and its diagonals, 4 the pixel and its direct neighbours, mixed into
    // the pixel by blendAmount. Other kernels draw nothing.
    D3D11::RenderTarget* Erode(D3D11::Texture* input, RenderContext* context, D3D11::RenderTarget* target,
                               float blendAmount, int32_t kernel);
    D3D11::RenderTarget* Dilate(D3D11::Texture* input, RenderContext* context, D3D11::RenderTarget* target,
                                float blendAmount, int32_t kernel);
    // Dilate then erode (close) or erode then dilate (open) the target's
    // image, back into the target.
    void MorphologicalClose(D3D11::RenderTarget* target, RenderContext* context);
    void MorphologicalOpen(D3D11::RenderTarget* target, RenderContext* context);
    // Slow velocities (below half a pixel) take the direction of their
    // 5 x 5 window's length-weighted mean.
    D3D11::RenderTarget* DilateVelocities(D3D11::Texture* velocities, RenderContext* context);
    // The 3 x 3 texel of median luminance, mixed in by blendAmount.
    D3D11::RenderTarget* MedianFilter3x3(float blendAmount, D3D11::Texture* input, RenderContext* context);
    // Mode 0 minimum, 1 maximum, 2 mean, 3 per-channel median of the input
    // and the first max(frameCount, 1) history images (at most four).
    D3D11::RenderTarget* TemporalFilter(D3D11::Texture* input, D3D11::Texture* const history[kHistoryImages],
                                        int32_t frameCount, int32_t mode, RenderContext* context);
    // Luminance quantised to max(levels, 1) steps, colour kept.
    D3D11::RenderTarget* BitCrush(float levels, D3D11::Texture* input, RenderContext* context, float blendAmount);
    // saturate((weighted luminance - threshold) x scale) in all channels.
    D3D11::RenderTarget* Greyscale(float scale, D3D11::Texture* input, RenderContext* context, float threshold);
    void GreyscaleToTarget(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext* context, float scale,
                           float threshold);
    // A soft threshold of the luminance: mode 0 keeps what is at most
    // softness above it, 1 what is at most softness below, others both;
    // mask gives the weight as grey instead of the weighted colour.
    D3D11::RenderTarget* ThresholdProcess(D3D11::Texture* input, RenderContext* context, float threshold,
                                          float softness, float exponent, int32_t mode, bool mask,
                                          float blendAmount);
    // The palette's colour at the scaled and offset luminance (wrapped).
    D3D11::RenderTarget* Recolour(D3D11::Texture* input, D3D11::Texture* palette, RenderContext* context, float scale,
                                  float offset, float blendAmount);
    // (hue, saturation, value, alpha) in an R8G8B8A8_UNORM target.
    D3D11::RenderTarget* ConvertRGBToHSV(D3D11::Texture* input, RenderContext* context);
    // A tangent-space normal map of the weighted luminance (R8G8B8A8_UNORM).
    D3D11::RenderTarget* GenerateNormalMap(D3D11::Texture* input, RenderContext* context, float scale,
                                           const float normalScale[3]);
    // |input - previous| (or only its positive part) x scale, alpha 1.
    D3D11::RenderTarget* FrameDifference(D3D11::Texture* input, D3D11::Texture* previous, RenderContext* context,
                                         float scale, bool positiveOnly);
    // The input with the mean absolute difference x alpha as its alpha.
    D3D11::RenderTarget* DifferenceWeightAlpha(float alpha, D3D11::Texture* input, D3D11::Texture* previous,
                                               RenderContext* context);
    // The previous frame carried along the flow (centred on 0.5) by alpha.
    D3D11::RenderTarget* Retime(D3D11::Texture* input, D3D11::Texture* previous, D3D11::Texture* flow, float alpha,
                                RenderContext* context);
    // The input smeared back along the flow by alpha.
    D3D11::RenderTarget* MotionBlur(D3D11::Texture* input, D3D11::Texture* previous, D3D11::Texture* flow,
                                    float alpha, RenderContext* context);
    // The UVs of a CompressUVAnimation image of the same mode, as (u, v, 0, 1)
    // in an R32G32B32A32_FLOAT target.
    D3D11::RenderTarget* DecompressUVAnimation(D3D11::Texture* packed, RenderContext* context, int32_t mode);

private:
    // Takes the shared effect on first use; false without one.
    bool Acquire();
    bool Draw(D3D11::RenderTarget* target, const char* technique);
    void Bind(D3D11::Texture* input, D3D11::Texture* mask) const;
    // One filter pass of the input into target, or into a borrowed target
    // of the given size and format (the input's when 0) when it is null.
    D3D11::RenderTarget* FilterPass(D3D11::RenderTarget* target, D3D11::Texture* input, const char* technique,
                                    int32_t width = 0, int32_t height = 0, uint32_t format = 0);
    D3D11::RenderTarget* Morphology(D3D11::Texture* input, D3D11::RenderTarget* target, float blendAmount,
                                    int32_t kernel, const char* const techniques[5]);
    // Two passes through a borrowed temporary of the input's size and format.
    D3D11::RenderTarget* SeparablePasses(D3D11::Texture* input, D3D11::RenderTarget* target, const char* first,
                                         const char* second);

    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
