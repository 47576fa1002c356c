// The edge, fill, histogram and distance-field operations of
// VisionProcessingUtils.
#include "fwd/video/VisionProcessingUtils.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/render/RenderContext.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"

#include <algorithm>
#include <cstdlib>

namespace Tessarine::Fwd {

namespace {

constexpr uint32_t kHistogramBins = 256;

} // namespace

// The returned target is borrowed and the caller has to give it back. Null means that the shader,
// the input or a free target was missing, as in the other operations here.
D3D11::RenderTarget* VisionProcessingUtils::EdgeDetect(D3D11::Texture* input, RenderContext* context,
                                                       int32_t kernelWidth, float threshold, float scale,
                                                       float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    BindInt(effect, "KERNELWIDTH", kernelWidth);
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat(effect, "RESULTSCALE", scale);
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    BindTexture(effect, "INPUTTEXTURE", input);
    // Other passes bind a real texture to this parameter of the main effect, so it is set to null
    // for a pass that has no edge image.
    BindTexture(effect, "EDGETEXTURE", nullptr);
    DrawPass(effect, target, "EdgeDetect", context);
    return target;
}

// Works like EdgeDetect but takes no kernel width, and runs its own technique.
D3D11::RenderTarget* VisionProcessingUtils::EdgeDetectSobel(D3D11::Texture* input, RenderContext* context,
                                                            float threshold, float scale, float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat(effect, "RESULTSCALE", scale);
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", nullptr);
    DrawPass(effect, target, "EdgeDetectSobel", context);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::EdgeDetectSobelXY(D3D11::Texture* input, RenderContext* context,
                                                              float threshold, float scale)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    // Two float channels can hold a signed value for each axis, which an 8-bit UNORM target would
    // clamp to 0 to 1.
    D3D11::RenderTarget* target = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R16G16_FLOAT);
    if (!target) return nullptr;
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat(effect, "RESULTSCALE", scale);
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", nullptr);
    DrawPass(effect, target, "EdgeDetectSobelXY", context);
    return target;
}

// The gradient is the main input and sets the output size. The edges are not checked, so a null
// edge texture is simply bound as null.
D3D11::RenderTarget* VisionProcessingUtils::NonMaximalSupressEdges(D3D11::Texture* gradient, D3D11::Texture* edges,
                                                                   RenderContext* context, float threshold, float scale,
                                                                   float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !gradient) return nullptr;
    // The format is fixed here and not copied from the gradient, so a two-channel float gradient
    // still gives a four-channel 8-bit image.
    D3D11::RenderTarget* target =
            Borrow(gradient->GetWidth(), gradient->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!target) return nullptr;
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat(effect, "RESULTSCALE", scale);
    BindFloat(effect, "BLENDAMOUNT", blendAmount);
    BindTexture(effect, "INPUTTEXTURE", gradient);
    BindTexture(effect, "EDGETEXTURE", edges);
    DrawPass(effect, target, "NonMaximalSupressEdges", context);
    return target;
}

// Works in three stages: shrink the gradient to a quarter of each side, smooth that twice, then
// draw at full size from both the gradient and the smoothed blocks. The spread reaches the shader
// as MINIMUMDISTANCE.
D3D11::RenderTarget* VisionProcessingUtils::CalculateEdgeDensity(float spread, D3D11::Texture* gradient,
                                                                 RenderContext* context, float threshold, float scale)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !gradient) return nullptr;
    // 1920 x 1080 gives 480 x 270 blocks. A side under 4 would shift down to 0, so it is raised to
    // 1.
    D3D11::RenderTarget* blocks = Borrow(std::max(gradient->GetWidth() >> 2, 1u),
                                         std::max(gradient->GetHeight() >> 2, 1u), gradient->GetFormat());
    if (!blocks) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", gradient);
    BindTexture(effect, "EDGETEXTURE", nullptr);
    DrawPass(effect, blocks, "DownsampleEdgeBuffer4x4", context);
    SmoothInPlace(blocks, context);
    SmoothInPlace(blocks, context);
    D3D11::RenderTarget* target = BorrowLike(gradient);
    // If no full-size target can be borrowed, the draw is skipped but the blocks are still given
    // back, and the result is null.
    if (target) {
        BindFloat(effect, "THRESHOLD", threshold);
        BindFloat(effect, "RESULTSCALE", scale);
        BindFloat(effect, "MINIMUMDISTANCE", spread);
        BindTexture(effect, "INPUTTEXTURE", gradient);
        BindTexture(effect, "EDGETEXTURE", blocks->GetTexture());
        DrawPass(effect, target, "CalculateEdgeDensity", context);
    }
    // The final pass samples the blocks, so they can only go back after it.
    GiveBack(blocks);
    return target;
}

// Draws a seed image, then spreads it step by step, each step reading the last image and writing a
// new one. 3 iterations make 4 draws but hold at most two targets at a time; zero or fewer return
// the seed image itself.
D3D11::RenderTarget* VisionProcessingUtils::FloodFill(D3D11::Texture* input, D3D11::Texture* edges, int32_t iterations,
                                                      RenderContext* context, float edgeThreshold)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    const auto format = Platform::Gpu::FORMAT_R8G8B8A8_UNORM;
    D3D11::RenderTarget* seeds = Borrow(input->GetWidth(), input->GetHeight(), format);
    if (!seeds) return nullptr;
    BindFloat(effect, "EDGETHRESHOLD", edgeThreshold);
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", edges);
    DrawPass(effect, seeds, "FloodFillSeed", context);
    for (int32_t i = 0; i < iterations; ++i) {
        // A pass cannot read the target it writes, hence a second one for each step. If none is
        // free, the last finished image is returned.
        D3D11::RenderTarget* next = Borrow(input->GetWidth(), input->GetHeight(), format);
        if (!next) break;
        BindTexture(effect, "CURRENTDELTATEXTURE", seeds->GetTexture());
        BindTexture(effect, "INPUTTEXTURE", input);
        BindTexture(effect, "EDGETEXTURE", edges);
        DrawPass(effect, next, "FloodFillFromSeed", context);
        // The old image is unbound before it goes back, because the next step may borrow it as its
        // target, and Direct3D 11 does not allow a resource to be read and written at once.
        BindTexture(effect, "CURRENTDELTATEXTURE", nullptr);
        GiveBack(seeds);
        seeds = next;
    }
    return seeds;
}

// One pass over the input at its own size and format. The edge texture is bound without a check,
// and only a missing shader, input or target gives null.
D3D11::RenderTarget* VisionProcessingUtils::RaycastFill(D3D11::Texture* input, D3D11::Texture* edges,
                                                        RenderContext* context, float minimumDistance, float threshold,
                                                        float scale)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    BindFloat(effect, "MINIMUMDISTANCE", minimumDistance);
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat(effect, "RESULTSCALE", scale);
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", edges);
    DrawPass(effect, target, "RaycastFill", context);
    return target;
}

// The height scale travels as RESULTSCALE. The array arguments are plain pointers to the compiler,
// so callers must supply 3, 4 and 3 floats themselves.
D3D11::RenderTarget* VisionProcessingUtils::RaycastLighting(D3D11::Texture* input, RenderContext* context,
                                                            float minimumDistance, float threshold, float heightScale,
                                                            const float lightPosition[3], const float colour[4],
                                                            const float absorbColour[3])
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    BindFloat(effect, "MINIMUMDISTANCE", minimumDistance);
    BindFloat(effect, "THRESHOLD", threshold);
    BindFloat(effect, "RESULTSCALE", heightScale);
    BindFloat3(effect, "RAYLIGHTPOS", lightPosition);
    BindFloat4(effect, "COLOUR0", colour);
    BindFloat3(effect, "COLOURABSORB", absorbColour);
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", nullptr);
    DrawPass(effect, target, "RaycastLighting", context);
    return target;
}

// Two compute steps come before one draw: the first counts luminance into the bins, the second
// turns those counts into a distribution, and the draw remaps the image with it. The order is
// fixed, as each step reads what the one before wrote.
D3D11::RenderTarget* VisionProcessingUtils::NormaliseLuminanceHistogram(int32_t lowBin, int32_t highBin,
                                                                        D3D11::Texture* input, RenderContext* context,
                                                                        float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::StructuredBuffer* histogram = BorrowBuffer(kHistogramBins, 4, true, 0);
    // The second buffer is asked for only if the first was obtained, so testing the distribution
    // alone covers both.
    D3D11::StructuredBuffer* distribution = histogram ? BorrowBuffer(kHistogramBins, 4) : nullptr;
    D3D11::RenderTarget* target = nullptr;
    if (distribution) {
        // The dispatches need a context for the standard semantics.
        RenderContext fallback;
        RenderContext* dispatchContext = context ? context : &fallback;
        BindTexture(effect, "INPUTTEXTURE", input);
        BindUnordered(effect, "RWHISTOGRAMBUFFER", histogram);
        BindUnordered(effect, "RWHISTOGRAMDISTRIBUTION", distribution);
        // Adding 1 makes up for the integer division: a width of 1922 gives 240 + 1 = 241 groups,
        // and a side under 8 still gets one, where 0 groups would run nothing.
        DispatchPasses(effect, "GenerateLuminanceHistogram", dispatchContext, input->GetWidth() / 8 + 1,
                       input->GetHeight() / 8 + 1, 1);
        DispatchPasses(effect, "GenerateHistogramDistribution", dispatchContext, 1, 1, 1);
        // Both writable bindings are cleared before the draw, because Direct3D 11 will not let a
        // buffer be read by a shader while it is still bound for writing.
        BindUnordered(effect, "RWHISTOGRAMBUFFER", nullptr);
        BindUnordered(effect, "RWHISTOGRAMDISTRIBUTION", nullptr);
        // The draw reads the distribution through this parameter, not the raw counts.
        BindBuffer(effect, "HISTOGRAMBUFFER", distribution);
        // NUMRAYS and RAYLENGTH carry the low and high bin in this pass; nothing is ray cast.
        BindInt(effect, "NUMRAYS", lowBin);
        BindInt(effect, "RAYLENGTH", highBin);
        BindFloat(effect, "BLENDAMOUNT", blendAmount);
        target = DrawBorrowed(effect, "NormaliseLuminanceHistogram", context, int32_t(input->GetWidth()),
                              int32_t(input->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
        BindBuffer(effect, "HISTOGRAMBUFFER", nullptr);
    }
    // Reached on success and failure alike, so a histogram borrowed without its distribution is
    // also returned.
    GiveBackBuffer(histogram);
    GiveBackBuffer(distribution);
    return target;
}

// The single 16-bit float channel keeps negative distances and distances above 1.
D3D11::RenderTarget* VisionProcessingUtils::GenerateSignedDistanceField(D3D11::Texture* input, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::RenderTarget* target = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R16_FLOAT);
    if (!target) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", nullptr);
    DrawPass(effect, target, "GenerateSignedDistanceField", context);
    return target;
}

// Takes one texture and gives the same result as GenerateSignedDistanceField, with the same
// ownership and null cases.
D3D11::RenderTarget* VisionProcessingUtils::CombineSignedDistanceFieldLevels(D3D11::Texture* input,
                                                                             RenderContext* context)
{
    return GenerateSignedDistanceField(input, context);
}

// Brings a smaller label image up to the colour image's size and then refines it, guided by the
// colours. Unlike FloodFill, zero iterations give null, and so does a shader without the
// technique. The labels stay the caller's.
D3D11::RenderTarget* VisionProcessingUtils::EvaluateColourSegmentation(float threshold, D3D11::Texture* colour,
                                                                       D3D11::Texture* labels, int32_t iterations,
                                                                       RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !colour || !labels || iterations <= 0 || !effect->GetTechnique("EvaluateColourSegmentation"))
        return nullptr;
    // The whole factor by which the labels are smaller than the colours.
    const int64_t colourWidth = colour->GetWidth(), labelWidth = std::max(labels->GetWidth(), 1u);
    int64_t factor = 1;
    // The factor grows while the next one fits the width more closely: 1920 over 480 ends at 4,
    // and 1000 over 300 stays at 3, as 900 is nearer than 1200. Labels as wide as the colours or
    // wider keep 1. Heights are not considered.
    while (std::llabs((factor + 1) * labelWidth - colourWidth) < std::llabs(factor * labelWidth - colourWidth))
        ++factor;
    // The shader gets the reciprocal, so a threshold of 0.1 becomes 10. The lower bound avoids
    // dividing by zero and caps the value at about 100000.
    BindFloat(effect, "EDGETHRESHOLD", 1.0f / std::max(threshold, 0.00001f));
    D3D11::RenderTarget* result = nullptr;
    for (int32_t i = 0; i < iterations; ++i) {
        D3D11::RenderTarget* next = Borrow(colour->GetWidth(), colour->GetHeight(), labels->GetFormat());
        if (!next) break;
        // Only the first pass reads the small labels and needs the factor; later passes read a
        // result already at full size, hence 1.
        BindInt(effect, "KERNELWIDTH", result ? 1 : int32_t(factor));
        BindTexture(effect, "INPUTTEXTURE", colour);
        BindTexture(effect, "EDGETEXTURE", result ? result->GetTexture() : labels);
        DrawPass(effect, next, "EvaluateColourSegmentation", context);
        // The image just read goes back after the draw. In the first round this is null, and the
        // labels are not given back.
        GiveBack(result);
        result = next;
    }
    return result;
}

} // namespace Tessarine::Fwd
