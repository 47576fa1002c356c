// The feature-point operations of VisionProcessingUtils: Shi-Tomasi
// corners, their reduction to the best point within a minimum distance,
// and thresholded edge points. Counts stay on the GPU: each pass over the
// points is dispatched from the clamped copy of the buffer's counter.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

constexpr uint32_t kFeatureNone = 0xFFFFFFFFu;

const char* const kFeatureBufferBindings[] = {"RWCORNERBUFFER",       "CORNERBUFFER",          "RWFEATURESCOREBUFFER",
                                              "FEATURESCOREBUFFER",   "RWFEATURESTATUSBUFFER", "FEATURESTATUSBUFFER",
                                              "RWPOINTCOUNTBUFFER",   "POINTCOUNTBUFFER",      "RWDISPATCHBUFFER"};

} // namespace

D3D11::StructuredBuffer* VisionProcessingUtils::BorrowPointBuffer(uint32_t capacity)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    D3D11::StructuredBuffer* buffer = cache ? cache->GetStructuredBuffer(capacity, 8, false, true) : nullptr;
    if (!buffer) return nullptr;
    buffer->ClearUnorderedAccessView(kFeatureNone);
    buffer->ResetCounter();
    return buffer;
}

void VisionProcessingUtils::DrawAppendingPoints(BaseShader* effect, D3D11::RenderTarget* index,
                                                D3D11::StructuredBuffer* points, const char* technique,
                                                RenderContext* context)
{
    BindUInt(effect, "POINTCAPACITY", points->GetElementCount());
    BindUnordered(effect, "RWCORNERBUFFER", points);
    DrawPass(effect, index, technique, context);
    UnbindPixelWrites();
    BindUnordered(effect, "RWCORNERBUFFER", nullptr);
}

D3D11::StructuredBuffer* VisionProcessingUtils::CountPoints(D3D11::StructuredBuffer* points, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    D3D11::DrawIndirectArgumentBuffer* arguments = GetIndirectArguments();
    if (!effect || !points || !arguments) return nullptr;
    D3D11::StructuredBuffer* count = BorrowBuffer(4, 4, true, 0);
    if (!count) return nullptr;
    points->CopyCountTo(count);
    BindUInt(effect, "POINTCAPACITY", points->GetElementCount());
    BindUnordered(effect, "RWPOINTCOUNTBUFFER", count);
    BindUnordered(effect, "RWDISPATCHBUFFER", arguments->GetTwin());
    DispatchPasses(effect, "ClampPointCount", context, 1, 1, 1);
    BindUnordered(effect, "RWDISPATCHBUFFER", nullptr);
    BindUnordered(effect, "RWPOINTCOUNTBUFFER", nullptr);
    arguments->UpdateCountBuffer();
    return count;
}

D3D11::StructuredBuffer* VisionProcessingUtils::ScorePoints(D3D11::Texture* image, D3D11::StructuredBuffer* points,
                                                            D3D11::StructuredBuffer* count, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    D3D11::StructuredBuffer* scores = BorrowBuffer(points->GetElementCount(), 4, true, 0);
    if (!effect || !scores) return scores;
    BindTexture(effect, "INPUTTEXTURE", image);
    BindBuffer(effect, "CORNERBUFFER", points);
    BindBuffer(effect, "POINTCOUNTBUFFER", count);
    BindUnordered(effect, "RWFEATURESCOREBUFFER", scores);
    DispatchPassesIndirect(effect, "EvaluateCornerWeightingScore", context);
    BindUnordered(effect, "RWFEATURESCOREBUFFER", nullptr);
    return scores;
}

D3D11::StructuredBuffer* VisionProcessingUtils::ExtractCorners(D3D11::Texture* image, RenderContext* context,
                                                               float minimumDistance, float threshold,
                                                               Scenegraph::Region2DNode* const* regions,
                                                               int32_t regionCount, float jitterScale)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !image) return nullptr;
    SetRegionConstants(regions, regionCount);
    BindFloat(effect, "RESULTSCALE", jitterScale);
    BindInt(effect, "KERNELWIDTH", 1);
    BindInt(effect, "BASERANDOMVALUE", 0);
    BindTexture(effect, "INPUTTEXTURE", image);
    D3D11::RenderTarget* tensor = DrawBorrowed(effect, "EdgeDetectEigenValues", context, int32_t(image->GetWidth()),
                                               int32_t(image->GetHeight()), Format::FORMAT_R16G16B16A16_FLOAT);
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    if (!tensor) return nullptr;
    SmoothInPlace(tensor, context);

    D3D11::StructuredBuffer* points = BorrowPointBuffer(kCornerCapacity);
    D3D11::RenderTarget* index = points ? Borrow(int32_t(image->GetWidth()), int32_t(image->GetHeight()),
                                                 Format::FORMAT_R32_UINT)
                                        : nullptr;
    D3D11::StructuredBuffer* result = nullptr;
    if (index) {
        BindFloat(effect, "THRESHOLD", threshold);
        BindTexture(effect, "INPUTTEXTURE", tensor->GetTexture());
        DrawAppendingPoints(effect, index, points, "ExtractCorners", context);
        BindTexture(effect, "INPUTTEXTURE", nullptr);
        GiveBack(tensor);
        tensor = nullptr;
        result = ReduceCornersIterative(image, index->GetTexture(), points, minimumDistance, context);
    }
    GiveBack(tensor);
    GiveBack(index);
    GiveBackBuffer(points);
    SetRegionConstants(nullptr, 0);
    return result;
}

D3D11::StructuredBuffer* VisionProcessingUtils::ReduceCornersIterative(D3D11::Texture* image,
                                                                       D3D11::Texture* pointIndex,
                                                                       D3D11::StructuredBuffer* points,
                                                                       float minimumDistance, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !image || !pointIndex || !points) return nullptr;
    D3D11::StructuredBuffer* count = CountPoints(points, context);
    if (!count) return nullptr;
    const uint32_t capacity = points->GetElementCount();
    BindFloat(effect, "MINIMUMDISTANCE", minimumDistance > 0.0f ? std::min(minimumDistance, kMaxMinimumDistance) : 0.0f);
    BindUInt(effect, "POINTCAPACITY", capacity);
    D3D11::StructuredBuffer* scores = ScorePoints(image, points, count, context);
    D3D11::StructuredBuffer* status = BorrowBuffer(capacity, 4, true, 0);
    D3D11::StructuredBuffer* result = BorrowPointBuffer(capacity);
    if (scores && status && result) {
        BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", pointIndex);
        BindBuffer(effect, "CORNERBUFFER", points);
        BindBuffer(effect, "POINTCOUNTBUFFER", count);
        BindBuffer(effect, "FEATURESCOREBUFFER", scores);
        for (uint32_t pass = 0; pass < kReductionPasses; ++pass) {
            D3D11::StructuredBuffer* next = BorrowBuffer(capacity, 4, false);
            if (!next) break;
            BindBuffer(effect, "FEATURESTATUSBUFFER", status);
            BindUnordered(effect, "RWFEATURESTATUSBUFFER", next);
            DispatchPassesIndirect(effect, "ReduceCornersIterative", context);
            BindUnordered(effect, "RWFEATURESTATUSBUFFER", nullptr);
            BindBuffer(effect, "FEATURESTATUSBUFFER", nullptr);
            GiveBackBuffer(status);
            status = next;
        }
        BindBuffer(effect, "FEATURESTATUSBUFFER", status);
        BindUnordered(effect, "RWCORNERBUFFER", result);
        DispatchPassesIndirect(effect, "OutputReducedCorners", context);
    } else {
        GiveBackBuffer(result);
        result = nullptr;
    }
    for (const char* semantic : kFeatureBufferBindings) {
        BindUnordered(effect, semantic, nullptr);
        BindBuffer(effect, semantic, nullptr);
    }
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    GiveBackBuffer(scores);
    GiveBackBuffer(status);
    GiveBackBuffer(count);
    return result;
}

D3D11::StructuredBuffer* VisionProcessingUtils::FindGoodCorners(D3D11::Texture* image, D3D11::Texture* edges,
                                                                RenderContext* context, float minimumDistance,
                                                                float threshold, float edgeThreshold)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !image) return nullptr;
    D3D11::RenderTarget* madeEdges = edges ? nullptr : EdgeDetect(image, context, 1, edgeThreshold, 30.0f, 1.0f);
    if (!edges) edges = VideoFilterSupport::TextureOf(madeEdges);
    D3D11::StructuredBuffer* points = edges ? BorrowPointBuffer(kCornerCapacity) : nullptr;
    D3D11::RenderTarget* index =
            points ? Borrow(int32_t(edges->GetWidth()), int32_t(edges->GetHeight()), Format::FORMAT_R32_UINT) : nullptr;
    D3D11::StructuredBuffer* result = nullptr;
    if (index) {
        BindInt(effect, "KERNELWIDTH", 1);
        BindFloat(effect, "THRESHOLD", threshold);
        BindTexture(effect, "INPUTTEXTURE", edges);
        DrawAppendingPoints(effect, index, points, "ExtractThresholdedPoints", context);
        BindTexture(effect, "INPUTTEXTURE", nullptr);
        // The points' own scores (the window contrast in the image) decide
        // which are kept.
        D3D11::StructuredBuffer* count = CountPoints(points, context);
        D3D11::StructuredBuffer* scores = count ? ScorePoints(image, points, count, context) : nullptr;
        result = scores ? BorrowPointBuffer(kCornerCapacity) : nullptr;
        if (result) {
            BindFloat(effect, "MINIMUMDISTANCE", std::clamp(minimumDistance, 1.0f, kMaxMinimumDistance));
            BindBuffer(effect, "CORNERBUFFER", points);
            BindBuffer(effect, "POINTCOUNTBUFFER", count);
            BindBuffer(effect, "FEATURESCOREBUFFER", scores);
            BindUnordered(effect, "RWCORNERBUFFER", result);
            DispatchPassesIndirect(effect, "FindGoodCorners", context);
        }
        for (const char* semantic : kFeatureBufferBindings) {
            BindUnordered(effect, semantic, nullptr);
            BindBuffer(effect, semantic, nullptr);
        }
        BindTexture(effect, "INPUTTEXTURE", nullptr);
        GiveBackBuffer(scores);
        GiveBackBuffer(count);
    }
    GiveBack(index);
    GiveBack(madeEdges);
    GiveBackBuffer(points);
    return result;
}

void VisionProcessingUtils::VisualiseFeaturePoints(RenderContext* context, D3D11::StructuredBuffer* points,
                                                   D3D11::StructuredBuffer* scores, D3D11::Texture* image,
                                                   const float pointColour[4])
{
    if (!GetMainEffect() || !points || !image) return;
    D3D11::StructuredBuffer* count = CountPoints(points, context);
    if (!count) return;
    DrawFeaturePoints(context, points, count, scores, image, pointColour);
    GiveBackBuffer(count);
}

void VisionProcessingUtils::VisualiseFeaturePoints(RenderContext* context, D3D11::StructuredBuffer* points,
                                                   D3D11::RawBuffer* pointCount, D3D11::StructuredBuffer* scores,
                                                   D3D11::Texture* image, const float pointColour[4])
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!GetMainEffect() || !points || !pointCount || !image || !gpu) return;
    D3D11::StructuredBuffer* count = BorrowBuffer(4, 4, false);
    if (!count) return;
    gpu->CopySubresourceRegion(count->GetBuffer(), 0, 0, 0, 0, pointCount->GetBuffer(), 0, nullptr);
    DrawFeaturePoints(context, points, count, scores, image, pointColour);
    GiveBackBuffer(count);
}

void VisionProcessingUtils::DrawFeaturePoints(RenderContext* context, D3D11::StructuredBuffer* points,
                                              D3D11::StructuredBuffer* count, D3D11::StructuredBuffer* scores,
                                              D3D11::Texture* image, const float pointColour[4])
{
    BaseShader* effect = GetMainEffect();
    BindTexture(effect, "INPUTTEXTURE", image);
    BindBuffer(effect, "CORNERBUFFER", points);
    BindBuffer(effect, "POINTCOUNTBUFFER", count);
    BindBuffer(effect, "FEATURESCOREBUFFER", scores);
    BindUInt(effect, "POINTCAPACITY", points->GetElementCount());
    BindFloat4(effect, "POINTCOLOUR", pointColour);
    DrawPass(effect, nullptr, "VisualiseFeaturePoints", context);
    for (const char* semantic : kFeatureBufferBindings) BindBuffer(effect, semantic, nullptr);
    BindTexture(effect, "INPUTTEXTURE", nullptr);
}

} // namespace Tessarine::Fwd
