// The edge-junction and contour operations of VisionProcessingUtils:
// junction corners of an edge image, all points of a thresholded image
// linked along their contours, and the drawing of those links. As for the
// feature points, counts stay on the GPU: every pass over the points is
// dispatched (or drawn) from the clamped copy of the buffer's counter.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/VideoFilterSupport.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Turns images into point buffers on the GPU and can draw the links between contour points. Both
// extractions draw a pass that appends points to a borrowed buffer while filling an index image of
// the same size, then refine the result: junction corners are thinned by distance, contour points
// are linked and their links simplified. They share the main effect with other operations, so
// textures, buffers and constants are bound before a pass and cleared before borrowed resources go
// back. Returned buffers are borrowed too, and giving them back falls to the caller.
constexpr uint32_t kContourNone = 0xFFFFFFFFu;
// Two vertices for each link slot of a point.
constexpr uint32_t kContourVerticesPerPoint = 2 * VisionProcessingUtils::kContourLinks;

// Read and write names stand in one list because the cleanup after linking clears each name both
// ways. A buffer left bound for writing could not be read by a later pass, as D3D11 does not allow
// both at once.
const char* const kContourBufferBindings[] = {"RWCORNERBUFFER",     "CORNERBUFFER",   "POINTCOUNTBUFFER",
                                              "RWEDGEBUFFER",       "EDGEBUFFER",     "RWEDGECOUNTBUFFER",
                                              "EDGECOUNTBUFFER"};

} // namespace

D3D11::StructuredBuffer* VisionProcessingUtils::ExtractEdgeJunctionCorners(
        D3D11::Texture* image, D3D11::Texture* edges, RenderContext* context, float minimumDistance, float threshold,
        float angleThreshold, float junctionRadius, Scenegraph::Region2DNode* const* regions, int32_t regionCount)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !image) return nullptr;
    D3D11::RenderTarget* madeEdges = nullptr;
    if (!edges) {
        // Without an edge image, one is made from the Sobel gradient of the input, thinned to its
        // maxima. It is remembered in madeEdges so that only an image made here is given back,
        // never one the caller passed in.
        D3D11::RenderTarget* gradient = EdgeDetectSobelXY(image, context, 0.0f, 1.0f);
        if (gradient) madeEdges = NonMaximalSupressEdges(gradient->GetTexture(), image, context, 0.0f, 1.0f, 1.0f);
        // The gradient is unbound before it goes back to the cache, where the next borrower may
        // want to draw into it.
        BindTexture(effect, "EDGETEXTURE", nullptr);
        BindTexture(effect, "INPUTTEXTURE", nullptr);
        GiveBack(gradient);
        edges = VideoFilterSupport::TextureOf(madeEdges);
        if (!edges) return nullptr;
    }
    // The weights and the index image take the size of the edge image, which may differ from that
    // of the input.
    const int32_t width = int32_t(edges->GetWidth()), height = int32_t(edges->GetHeight());

    SetRegionConstants(regions, regionCount);
    BindTexture(effect, "EDGETEXTURE", edges);
    // THRESHOLD carries the junction radius in this pass and the corner threshold in the next one,
    // so it has to be bound again before each.
    BindFloat(effect, "THRESHOLD", junctionRadius);
    BindFloat(effect, "ANGLETHRESHOLD", angleThreshold);
    D3D11::RenderTarget* weights =
            DrawBorrowed(effect, "EvaluateEdgeCircleWeight", context, width, height, Format::FORMAT_R16_FLOAT);
    BindTexture(effect, "EDGETEXTURE", nullptr);

    // Each borrow is tried only if the one before it succeeded. A valid index therefore implies
    // valid weights and points, and the single test below covers all three.
    D3D11::StructuredBuffer* points = weights ? BorrowPointBuffer(kCornerCapacity) : nullptr;
    D3D11::RenderTarget* index = points ? Borrow(width, height, Format::FORMAT_R32_UINT) : nullptr;
    D3D11::StructuredBuffer* result = nullptr;
    if (index) {
        // The same clamped distance goes to the shader and to the reduction, so both apply one
        // limit; a request of 0.25, for instance, becomes 1.
        const float distance = std::clamp(minimumDistance, 1.0f, kMaxMinimumDistance);
        BindTexture(effect, "EDGETEXTURE", weights->GetTexture());
        BindTexture(effect, "INPUTTEXTURE", image);
        BindFloat(effect, "THRESHOLD", threshold);
        BindFloat(effect, "MINIMUMDISTANCE", distance);
        DrawAppendingPoints(effect, index, points, "ExtractEdgeJunctionCorners", context);
        BindTexture(effect, "EDGETEXTURE", nullptr);
        BindTexture(effect, "INPUTTEXTURE", nullptr);
        // Weights and edges are no longer needed, so they go back before the reduction borrows its
        // own targets. Setting the pointers to null keeps the shared cleanup below from giving
        // them back twice.
        GiveBack(weights);
        weights = nullptr;
        GiveBack(madeEdges);
        madeEdges = nullptr;
        result = ReduceCornersIterative(image, index->GetTexture(), points, distance, context);
    }
    GiveBack(weights);
    GiveBack(madeEdges);
    GiveBack(index);
    GiveBackBuffer(points);
    // Clears the regions set above so that they do not restrict later passes of the shared effect.
    SetRegionConstants(nullptr, 0);
    return result;
}

// On success the caller receives three borrowed buffers: the points as the result, their links and
// their link counts. On failure all three are null and nothing stays borrowed.
D3D11::StructuredBuffer* VisionProcessingUtils::ExtractContourEdges(D3D11::Texture* image, float threshold,
                                                                    RenderContext* context,
                                                                    D3D11::StructuredBuffer*& outEdges,
                                                                    D3D11::StructuredBuffer*& outEdgeCounts)
{
    outEdges = nullptr;
    outEdgeCounts = nullptr;
    BaseShader* effect = GetMainEffect();
    if (!effect || !image) return nullptr;
    D3D11::StructuredBuffer* points = BorrowPointBuffer(kContourCapacity);
    D3D11::RenderTarget* index =
            points ? Borrow(int32_t(image->GetWidth()), int32_t(image->GetHeight()), Format::FORMAT_R32_UINT) : nullptr;
    if (!index) {
        GiveBackBuffer(points);
        return nullptr;
    }
    BindTexture(effect, "INPUTTEXTURE", image);
    BindFloat(effect, "THRESHOLD", threshold);
    DrawAppendingPoints(effect, index, points, "GetAllPoints", context);
    BindTexture(effect, "INPUTTEXTURE", nullptr);

    // The count clamped to the capacity, and one thread per point.
    D3D11::StructuredBuffer* count = CountPoints(points, context);
    // Every point has one count and kContourLinks link slots, hence the larger size of the edge
    // buffer. Either borrow failing leaves edges null and leads to the cleanup branch.
    D3D11::StructuredBuffer* edgeCounts = count ? BorrowBuffer(kContourCapacity, 4, true, 0) : nullptr;
    D3D11::StructuredBuffer* edges =
            edgeCounts ? BorrowBuffer(kContourCapacity * kContourLinks, 4, true, kContourNone) : nullptr;
    if (edges) {
        BindUInt(effect, "POINTCAPACITY", kContourCapacity);
        BindBuffer(effect, "CORNERBUFFER", points);
        BindBuffer(effect, "POINTCOUNTBUFFER", count);
        BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", index->GetTexture());
        BindUnordered(effect, "RWEDGECOUNTBUFFER", edgeCounts);
        BindUnordered(effect, "RWEDGEBUFFER", edges);
        DispatchPassesIndirect(effect, "ConnectPointsOnContours", context);
        // Every pass works in place on the links that the one before left, as the buffers stay
        // bound throughout. The pass number tells the shader which round it is, and 0 is restored
        // afterwards for other users of the constant.
        for (int32_t pass = 0; pass < kContourSimplifyPasses; ++pass) {
            BindInt(effect, "BASERANDOMVALUE", pass);
            DispatchPassesIndirect(effect, "SimplifyEdgesOnContours", context);
        }
        BindInt(effect, "BASERANDOMVALUE", 0);
        outEdges = edges;
        outEdgeCounts = edgeCounts;
    } else {
        GiveBackBuffer(edgeCounts);
        GiveBackBuffer(points);
        points = nullptr;
    }
    // Runs on success and failure alike. The returned buffers must be off the write slots before
    // VisualiseContourEdges can bind them for reading.
    for (const char* semantic : kContourBufferBindings) {
        BindUnordered(effect, semantic, nullptr);
        BindBuffer(effect, semantic, nullptr);
    }
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
    GiveBackBuffer(count);
    GiveBack(index);
    return points;
}

void VisionProcessingUtils::VisualiseContourEdges(RenderContext* context, D3D11::StructuredBuffer* points,
                                                  D3D11::StructuredBuffer* edges, D3D11::StructuredBuffer* edgeCounts,
                                                  D3D11::Texture* image, const float pointColour[4])
{
    BaseShader* effect = GetMainEffect();
    BaseGeometry* lines = GetPointGeometry();
    D3D11::DrawIndirectArgumentBuffer* arguments = GetDrawArguments();
    D3D11::GenerateDrawCall* generator = GetDrawCallGenerator();
    if (!effect || !lines || !arguments || !generator || !points || !edges || !edgeCounts || !image || !context)
        return;
    D3D11::StructuredBuffer* count = CountPoints(points, context);
    if (!count) return;
    // One instance per counted point, a line per link slot.
    generator->GenerateDrawInstanced(arguments, count, 0, kContourVerticesPerPoint);
    BindTexture(effect, "INPUTTEXTURE", image);
    BindBuffer(effect, "CORNERBUFFER", points);
    BindBuffer(effect, "POINTCOUNTBUFFER", count);
    BindBuffer(effect, "EDGEBUFFER", edges);
    BindBuffer(effect, "EDGECOUNTBUFFER", edgeCounts);
    // The capacity comes from the buffer itself, so the shader's limit fits whatever size of point
    // buffer is passed.
    BindUInt(effect, "POINTCAPACITY", points->GetElementCount());
    BindFloat4(effect, "POINTCOLOUR", pointColour);
    // The shared geometry is set up for this draw and keeps these values afterwards, so other
    // users have to set their own. With four link slots, for example, an instance would have 8
    // vertices and 4 lines.
    lines->m_vertexCount = kContourVerticesPerPoint;
    lines->m_primitiveCount = kContourLinks;
    lines->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    if (effect->SetTechnique(effect->GetTechnique("VisualiseContourEdges")))
        lines->DrawInstancedIndirect(context, effect, nullptr, arguments);
    for (const char* semantic : kContourBufferBindings) BindBuffer(effect, semantic, nullptr);
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    GiveBackBuffer(count);
}

} // namespace Tessarine::Fwd
