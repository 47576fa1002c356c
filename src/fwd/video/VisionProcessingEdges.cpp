// The edge, fill, histogram and distance-field operations of
// VisionProcessingUtils.
#include "fwd/video/VisionProcessingUtils.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VisionProcessingPasses.h"

#include <algorithm>

namespace Tessarine::Fwd {

using namespace VisionPasses;

namespace {

constexpr uint32_t kHistogramBins = 256;

} // namespace

D3D11::RenderTarget* VisionProcessingUtils::EdgeDetect(D3D11::Texture* input, RenderContext*, int32_t kernelWidth,
                                                       float threshold, float scale, float blendAmount)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    m_effect->SetInt("KERNELWIDTH", kernelWidth);
    m_effect->SetFloat("THRESHOLD", threshold);
    m_effect->SetFloat("RESULTSCALE", scale);
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    Bind(input, nullptr);
    Draw(target, "EdgeDetect");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::EdgeDetectSobel(D3D11::Texture* input, RenderContext*, float threshold,
                                                            float scale, float blendAmount)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    m_effect->SetFloat("THRESHOLD", threshold);
    m_effect->SetFloat("RESULTSCALE", scale);
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    Bind(input, nullptr);
    Draw(target, "EdgeDetectSobel");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::EdgeDetectSobelXY(D3D11::Texture* input, RenderContext*, float threshold,
                                                              float scale)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R16G16_FLOAT);
    if (!target) return nullptr;
    m_effect->SetFloat("THRESHOLD", threshold);
    m_effect->SetFloat("RESULTSCALE", scale);
    Bind(input, nullptr);
    Draw(target, "EdgeDetectSobelXY");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::NonMaximalSupressEdges(D3D11::Texture* gradient, D3D11::Texture* edges,
                                                                   RenderContext*, float threshold, float scale,
                                                                   float blendAmount)
{
    if (!gradient || !Acquire()) return nullptr;
    D3D11::RenderTarget* target =
        Borrow(gradient->GetWidth(), gradient->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!target) return nullptr;
    m_effect->SetFloat("THRESHOLD", threshold);
    m_effect->SetFloat("RESULTSCALE", scale);
    m_effect->SetFloat("BLENDAMOUNT", blendAmount);
    Bind(gradient, edges);
    Draw(target, "NonMaximalSupressEdges");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::CalculateEdgeDensity(float spread, D3D11::Texture* gradient,
                                                                 RenderContext* context, float threshold, float scale)
{
    if (!gradient || !Acquire()) return nullptr;
    D3D11::RenderTarget* blocks =
        Borrow(std::max(gradient->GetWidth() >> 2, 1u), std::max(gradient->GetHeight() >> 2, 1u), gradient->GetFormat());
    if (!blocks) return nullptr;
    Bind(gradient, nullptr);
    Draw(blocks, "DownsampleEdgeBuffer4x4");
    SmoothInPlace(blocks, context);
    SmoothInPlace(blocks, context);
    D3D11::RenderTarget* target = BorrowLike(gradient);
    if (target) {
        m_effect->SetFloat("THRESHOLD", threshold);
        m_effect->SetFloat("RESULTSCALE", scale);
        m_effect->SetFloat("MINIMUMDISTANCE", spread);
        Bind(gradient, blocks->GetTexture());
        Draw(target, "CalculateEdgeDensity");
    }
    Return(blocks);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::FloodFill(D3D11::Texture* input, D3D11::Texture* edges, int32_t iterations,
                                                      RenderContext*, float edgeThreshold)
{
    if (!input || !Acquire()) return nullptr;
    const auto format = Platform::Gpu::FORMAT_R8G8B8A8_UNORM;
    D3D11::RenderTarget* seeds = Borrow(input->GetWidth(), input->GetHeight(), format);
    if (!seeds) return nullptr;
    m_effect->SetFloat("EDGETHRESHOLD", edgeThreshold);
    Bind(input, edges);
    Draw(seeds, "FloodFillSeed");
    for (int32_t i = 0; i < iterations; ++i) {
        D3D11::RenderTarget* next = Borrow(input->GetWidth(), input->GetHeight(), format);
        if (!next) break;
        m_effect->SetTexture("CURRENTDELTATEXTURE", seeds->GetTexture());
        Bind(input, edges);
        Draw(next, "FloodFillFromSeed");
        m_effect->SetTexture("CURRENTDELTATEXTURE", nullptr);
        Return(seeds);
        seeds = next;
    }
    return seeds;
}

D3D11::RenderTarget* VisionProcessingUtils::RaycastFill(D3D11::Texture* input, D3D11::Texture* edges, RenderContext*,
                                                        float minimumDistance, float threshold, float scale)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    m_effect->SetFloat("MINIMUMDISTANCE", minimumDistance);
    m_effect->SetFloat("THRESHOLD", threshold);
    m_effect->SetFloat("RESULTSCALE", scale);
    Bind(input, edges);
    Draw(target, "RaycastFill");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::RaycastLighting(D3D11::Texture* input, RenderContext*,
                                                            float minimumDistance, float threshold, float heightScale,
                                                            const float lightPosition[3], const float colour[4],
                                                            const float absorbColour[3])
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = BorrowLike(input);
    if (!target) return nullptr;
    m_effect->SetFloat("MINIMUMDISTANCE", minimumDistance);
    m_effect->SetFloat("THRESHOLD", threshold);
    m_effect->SetFloat("RESULTSCALE", heightScale);
    SetFloat3(m_effect, "RAYLIGHTPOS", lightPosition);
    SetFloat4(m_effect, "COLOUR0", colour);
    SetFloat3(m_effect, "COLOURABSORB", absorbColour);
    Bind(input, nullptr);
    Draw(target, "RaycastLighting");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::NormaliseLuminanceHistogram(int32_t lowBin, int32_t highBin,
                                                                        D3D11::Texture* input, RenderContext* context,
                                                                        float blendAmount)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!input || !cache || !Acquire()) return nullptr;
    D3D11::StructuredBuffer* histogram = cache->GetStructuredBuffer(kHistogramBins, 4, false, false);
    D3D11::StructuredBuffer* distribution = cache->GetStructuredBuffer(kHistogramBins, 4, false, false);
    D3D11::RenderTarget* target =
        histogram && distribution
            ? Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM)
            : nullptr;
    if (target) {
        RenderContext fallback;
        RenderContext& dispatchContext = context ? *context : fallback;
        D3D11::ShaderParam* counts = m_effect->GetVariableBySemantic("RWHISTOGRAMBUFFER");
        D3D11::ShaderParam* sums = m_effect->GetVariableBySemantic("RWHISTOGRAMDISTRIBUTION");
        histogram->ClearUnorderedAccessView(0);
        if (counts) counts->SetUnorderedAccessView(histogram->GetUnorderedAccessView());
        if (sums) sums->SetUnorderedAccessView(distribution->GetUnorderedAccessView());
        Bind(input, nullptr);
        if (m_effect->SetTechnique(m_effect->GetTechnique("GenerateLuminanceHistogram")))
            m_effect->DispatchAllPasses(dispatchContext, input->GetWidth() / 8 + 1, input->GetHeight() / 8 + 1, 1);
        if (m_effect->SetTechnique(m_effect->GetTechnique("GenerateHistogramDistribution")))
            m_effect->DispatchAllPasses(dispatchContext, 1, 1, 1);
        if (counts) counts->SetUnorderedAccessView(nullptr);
        if (sums) sums->SetUnorderedAccessView(nullptr);
        m_effect->SetStructuredBuffer("HISTOGRAMBUFFER", distribution);
        m_effect->SetInt("NUMRAYS", lowBin);
        m_effect->SetInt("RAYLENGTH", highBin);
        m_effect->SetFloat("BLENDAMOUNT", blendAmount);
        Bind(input, nullptr);
        Draw(target, "NormaliseLuminanceHistogram");
        m_effect->SetStructuredBuffer("HISTOGRAMBUFFER", nullptr);
    }
    for (D3D11::StructuredBuffer* buffer : {histogram, distribution})
        if (buffer) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::GenerateSignedDistanceField(D3D11::Texture* input, RenderContext*)
{
    if (!input || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = Borrow(input->GetWidth(), input->GetHeight(), Platform::Gpu::FORMAT_R16_FLOAT);
    if (!target) return nullptr;
    Bind(input, nullptr);
    Draw(target, "GenerateSignedDistanceField");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::CombineSignedDistanceFieldLevels(D3D11::Texture* input,
                                                                             RenderContext* context)
{
    return GenerateSignedDistanceField(input, context);
}

D3D11::RenderTarget* VisionProcessingUtils::EvaluateColourSegmentation(float threshold, D3D11::Texture* colour,
                                                                       D3D11::Texture* labels, int32_t iterations,
                                                                       RenderContext*)
{
    if (!colour || !labels || iterations <= 0 || !Acquire() || !m_effect->GetTechnique("EvaluateColourSegmentation"))
        return nullptr;
    // The whole factor by which the labels are smaller than the colours.
    const int64_t colourWidth = colour->GetWidth(), labelWidth = std::max(labels->GetWidth(), 1u);
    int64_t factor = 1;
    while (std::llabs((factor + 1) * labelWidth - colourWidth) < std::llabs(factor * labelWidth - colourWidth)) ++factor;
    m_effect->SetFloat("EDGETHRESHOLD", 1.0f / std::max(threshold, 0.00001f));
    D3D11::RenderTarget* result = nullptr;
    for (int32_t i = 0; i < iterations; ++i) {
        D3D11::RenderTarget* next = Borrow(colour->GetWidth(), colour->GetHeight(), labels->GetFormat());
        if (!next) break;
        m_effect->SetInt("KERNELWIDTH", result ? 1 : int32_t(factor));
        Bind(colour, result ? result->GetTexture() : labels);
        Draw(next, "EvaluateColourSegmentation");
        Return(result);
        result = next;
    }
    return result;
}

} // namespace Tessarine::Fwd
