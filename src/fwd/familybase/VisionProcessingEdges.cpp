// The edge, fill, histogram and distance-field operations of
// VisionProcessingUtils.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cstdlib>

namespace Tessarine::Fwd {

namespace {

constexpr uint32_t kHistogramBins = 256;

} // namespace

D3D11::RenderTarget* VisionProcessingUtils::EdgeDetect(D3D11::Texture* input, RenderContext* context,
                                                       int32_t kernelWidth, float threshold, float scale,
                                                       float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindInt(effect, "KERNELWIDTH", kernelWidth);
    BindFloats(effect, {{"THRESHOLD", threshold}, {"RESULTSCALE", scale}, {"BLENDAMOUNT", blendAmount}});
    BindImages(effect, input, nullptr);
    return DrawBorrowedLike(effect, "EdgeDetect", context, input);
}

D3D11::RenderTarget* VisionProcessingUtils::EdgeDetectSobel(D3D11::Texture* input, RenderContext* context,
                                                            float threshold, float scale, float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindFloats(effect, {{"THRESHOLD", threshold}, {"RESULTSCALE", scale}, {"BLENDAMOUNT", blendAmount}});
    BindImages(effect, input, nullptr);
    return DrawBorrowedLike(effect, "EdgeDetectSobel", context, input);
}

D3D11::RenderTarget* VisionProcessingUtils::EdgeDetectSobelXY(D3D11::Texture* input, RenderContext* context,
                                                              float threshold, float scale)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindFloats(effect, {{"THRESHOLD", threshold}, {"RESULTSCALE", scale}});
    BindImages(effect, input, nullptr);
    return DrawBorrowed(effect, "EdgeDetectSobelXY", context, int32_t(input->GetWidth()), int32_t(input->GetHeight()),
                        Platform::Gpu::FORMAT_R16G16_FLOAT);
}

D3D11::RenderTarget* VisionProcessingUtils::NonMaximalSupressEdges(D3D11::Texture* gradient, D3D11::Texture* edges,
                                                                   RenderContext* context, float threshold, float scale,
                                                                   float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !gradient) return nullptr;
    BindFloats(effect, {{"THRESHOLD", threshold}, {"RESULTSCALE", scale}, {"BLENDAMOUNT", blendAmount}});
    BindImages(effect, gradient, edges);
    return DrawBorrowed(effect, "NonMaximalSupressEdges", context, int32_t(gradient->GetWidth()),
                        int32_t(gradient->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
}

D3D11::RenderTarget* VisionProcessingUtils::CalculateEdgeDensity(float spread, D3D11::Texture* gradient,
                                                                 RenderContext* context, float threshold, float scale)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !gradient) return nullptr;
    BindImages(effect, gradient, nullptr);
    D3D11::RenderTarget* blocks =
            DrawBorrowed(effect, "DownsampleEdgeBuffer4x4", context, std::max(int32_t(gradient->GetWidth() >> 2), 1),
                         std::max(int32_t(gradient->GetHeight() >> 2), 1), gradient->GetFormat());
    if (!blocks) return nullptr;
    SmoothInPlace(blocks, context);
    SmoothInPlace(blocks, context);
    BindFloats(effect, {{"THRESHOLD", threshold}, {"RESULTSCALE", scale}, {"MINIMUMDISTANCE", spread}});
    BindImages(effect, gradient, blocks->GetTexture());
    D3D11::RenderTarget* target = DrawBorrowedLike(effect, "CalculateEdgeDensity", context, gradient);
    GiveBack(blocks);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::FloodFill(D3D11::Texture* input, D3D11::Texture* edges, int32_t iterations,
                                                      RenderContext* context, float edgeThreshold)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    const int32_t width = int32_t(input->GetWidth()), height = int32_t(input->GetHeight());
    constexpr Format kFill = Platform::Gpu::FORMAT_R8G8B8A8_UNORM;
    BindFloat(effect, "EDGETHRESHOLD", edgeThreshold);
    BindImages(effect, input, edges);
    D3D11::RenderTarget* seeds = DrawBorrowed(effect, "FloodFillSeed", context, width, height, kFill);
    for (int32_t i = 0; seeds && i < iterations; ++i) {
        BindTexture(effect, "CURRENTDELTATEXTURE", seeds->GetTexture());
        D3D11::RenderTarget* next = DrawBorrowed(effect, "FloodFillFromSeed", context, width, height, kFill);
        BindTexture(effect, "CURRENTDELTATEXTURE", nullptr);
        if (!next) break;
        GiveBack(seeds);
        seeds = next;
    }
    return seeds;
}

D3D11::RenderTarget* VisionProcessingUtils::RaycastFill(D3D11::Texture* input, D3D11::Texture* edges,
                                                        RenderContext* context, float minimumDistance, float threshold,
                                                        float scale)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindFloats(effect, {{"MINIMUMDISTANCE", minimumDistance}, {"THRESHOLD", threshold}, {"RESULTSCALE", scale}});
    BindImages(effect, input, edges);
    return DrawBorrowedLike(effect, "RaycastFill", context, input);
}

D3D11::RenderTarget* VisionProcessingUtils::RaycastLighting(D3D11::Texture* input, RenderContext* context,
                                                            float minimumDistance, float threshold, float heightScale,
                                                            const float lightPosition[3], const float colour[4],
                                                            const float absorbColour[3])
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindFloats(effect, {{"MINIMUMDISTANCE", minimumDistance}, {"THRESHOLD", threshold}, {"RESULTSCALE", heightScale}});
    BindFloat3(effect, "RAYLIGHTPOS", lightPosition);
    BindFloat4(effect, "COLOUR0", colour);
    BindFloat3(effect, "COLOURABSORB", absorbColour);
    BindImages(effect, input, nullptr);
    return DrawBorrowedLike(effect, "RaycastLighting", context, input);
}

D3D11::RenderTarget* VisionProcessingUtils::NormaliseLuminanceHistogram(int32_t lowBin, int32_t highBin,
                                                                        D3D11::Texture* input, RenderContext* context,
                                                                        float blendAmount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    D3D11::StructuredBuffer* histogram = BorrowBuffer(kHistogramBins, 4, true, 0);
    D3D11::StructuredBuffer* distribution = histogram ? BorrowBuffer(kHistogramBins, 4) : nullptr;
    D3D11::RenderTarget* target = nullptr;
    if (distribution) {
        // The dispatches need a context for the standard semantics.
        RenderContext fallback;
        RenderContext* dispatchContext = context ? context : &fallback;
        BindImages(effect, input, nullptr);
        BindUnordered(effect, "RWHISTOGRAMBUFFER", histogram);
        BindUnordered(effect, "RWHISTOGRAMDISTRIBUTION", distribution);
        DispatchPasses(effect, "GenerateLuminanceHistogram", dispatchContext, input->GetWidth() / 8 + 1,
                       input->GetHeight() / 8 + 1, 1);
        DispatchPasses(effect, "GenerateHistogramDistribution", dispatchContext, 1, 1, 1);
        BindUnordered(effect, "RWHISTOGRAMBUFFER", nullptr);
        BindUnordered(effect, "RWHISTOGRAMDISTRIBUTION", nullptr);
        BindBuffer(effect, "HISTOGRAMBUFFER", distribution);
        BindInt(effect, "NUMRAYS", lowBin);
        BindInt(effect, "RAYLENGTH", highBin);
        BindFloat(effect, "BLENDAMOUNT", blendAmount);
        target = DrawBorrowed(effect, "NormaliseLuminanceHistogram", context, int32_t(input->GetWidth()),
                              int32_t(input->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
        BindBuffer(effect, "HISTOGRAMBUFFER", nullptr);
    }
    GiveBackBuffer(histogram);
    GiveBackBuffer(distribution);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::GenerateSignedDistanceField(D3D11::Texture* input, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindImages(effect, input, nullptr);
    return DrawBorrowed(effect, "GenerateSignedDistanceField", context, int32_t(input->GetWidth()),
                        int32_t(input->GetHeight()), Platform::Gpu::FORMAT_R16_FLOAT);
}

D3D11::RenderTarget* VisionProcessingUtils::CombineSignedDistanceFieldLevels(D3D11::Texture* input,
                                                                             RenderContext* context)
{
    return GenerateSignedDistanceField(input, context);
}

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
    while (std::llabs((factor + 1) * labelWidth - colourWidth) < std::llabs(factor * labelWidth - colourWidth))
        ++factor;
    BindFloat(effect, "EDGETHRESHOLD", 1.0f / std::max(threshold, 0.00001f));
    D3D11::RenderTarget* result = nullptr;
    for (int32_t i = 0; i < iterations; ++i) {
        D3D11::RenderTarget* next = Borrow(colour->GetWidth(), colour->GetHeight(), labels->GetFormat());
        if (!next) break;
        BindInt(effect, "KERNELWIDTH", result ? 1 : int32_t(factor));
        BindImages(effect, colour, result ? result->GetTexture() : labels);
        DrawPass(effect, next, "EvaluateColourSegmentation", context);
        GiveBack(result);
        result = next;
    }
    return result;
}

void VisionProcessingUtils::BindFloats(BaseShader* effect, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [semantic, value] : values) BindFloat(effect, semantic, value);
}

void VisionProcessingUtils::BindImages(BaseShader* effect, D3D11::Texture* input, D3D11::Texture* edges)
{
    BindTexture(effect, "INPUTTEXTURE", input);
    BindTexture(effect, "EDGETEXTURE", edges);
}

} // namespace Tessarine::Fwd
