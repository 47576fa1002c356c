// The segmentation operations of VisionProcessingUtils: labelling a mask
// into segments, matching them to the previous frame's, and the static
// bodies and ground depth made from their boxes.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/View.h"
#include "fwd/familybase/SegmentationResult.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// One group for every 64 labels. The division drops a remainder, so the capacity has to be a
// multiple of 64 for the groups to cover the whole table: 1024 labels would give 16 groups, but
// 1000 only 15, which reach 960.
constexpr uint32_t kSegmentationGroups = SegmentationResult::kLabelCapacity / 64;
constexpr uint32_t kNone = SegmentationResult::kNone;

// The semantics the segmentation passes bind, cleared after each operation
// so that no buffer stays bound for writing while another pass reads it.
const char* const kSegmentationBindings[] = {
        "RWSEGMENTATIONINDEXBUFFER",  "SEGMENTATIONINDEXBUFFER",          "RWSEGMENTATIONMASKBUFFER",
        "RWSEGMENTATIONBOUNDSBUFFER", "SEGMENTATIONBOUNDSBUFFER",         "PREVIOUSSEGMENTATIONBOUNDSBUFFER",
        "RWSEGMENTCOUNTBUFFER",       "RWSEGMENTATIONSTATUSBUFFER",       "SOURCECOUNTBUFFER",
        "RWSEGMENTREMAPINDEXBUFFER",  "SEGMENTREMAPINDEXBUFFER",          "RWSEGMENTTOPREVIOUSMAPBUFFER",
        "SEGMENTTOPREVIOUSMAPBUFFER", "RWDISPATCHINDIRECTBUFFER",         "STATICRIGIDBODYBUFFER",
        "RWSTATICRIGIDBODYBUFFER"};

} // namespace

// Returns the index image and the four buffers to the frame cache, then resets every field, so a
// second call finds nothing to unlock. Copies of the struct share the same pointers, so only one
// of them may be released.
void SegmentationResult::Release()
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    if (cache) {
        if (m_segmentIndex) cache->UnlockRenderTarget(m_segmentIndex);
        // A buffer field added to the struct has to join this list, or its cache entry stays
        // locked once the reset below drops the pointer.
        for (D3D11::StructuredBuffer* buffer : {m_bounds, m_count, m_segmentToPrevious, m_staticBodies})
            if (buffer) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    }
    *this = SegmentationResult{};
}

// Labels the mask, numbers the labels in use densely, drops small boxes and rewrites the image
// with the final numbers. On success the index image, bounds and count belong to the caller until
// Release; the map to the previous frame is filled later by MatchSegments. A missing input or a
// failed buffer borrow gives an empty result.
SegmentationResult VisionProcessingUtils::GenerateSegments(D3D11::Texture* mask, RenderContext* context)
{
    SegmentationResult result;
    BaseShader* effect = GetMainEffect();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    if (!effect || !mask || !cache) return result;
    const int32_t width = int32_t(mask->GetWidth()), height = int32_t(mask->GetHeight());
    const uint32_t labels = SegmentationResult::kLabelCapacity;

    // This buffer and remap are the two whose counters are reset before use; they come straight
    // from the cache and are cleared by hand below.
    D3D11::StructuredBuffer* labelBuffer = cache->GetStructuredBuffer(labels, 4, false, true);
    D3D11::StructuredBuffer* pixelCounts = BorrowBuffer(labels, 4, true, 0);
    D3D11::StructuredBuffer* firstBounds = BorrowBuffer(labels, 16, true, 0);
    D3D11::StructuredBuffer* firstCount = BorrowBuffer(4, 4, true, 0);
    D3D11::StructuredBuffer* remap = cache->GetStructuredBuffer(labels, 4, false, true);
    result.m_count = BorrowBuffer(4, 4, true, 0);
    result.m_bounds = BorrowBuffer(labels, 16, true, 0);
    // Shared by the failure exits and the normal end. It may meet null buffers after a failed
    // borrow, and it leaves out the count and bounds because those belong to the result. The one
    // list of names is walked twice, once for the writable and once for the readable bindings.
    auto giveBackWorking = [&] {
        for (D3D11::StructuredBuffer* buffer : {labelBuffer, pixelCounts, firstBounds, firstCount, remap})
            GiveBackBuffer(buffer);
        for (const char* semantic : kSegmentationBindings) BindUnordered(effect, semantic, nullptr);
        for (const char* semantic : kSegmentationBindings) BindBuffer(effect, semantic, nullptr);
        BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
        BindTexture(effect, "INPUTTEXTURE", nullptr);
    };
    // The borrows are tested together, so one failure returns everything: the working buffers
    // through the lambda, the output buffers through Release.
    if (!labelBuffer || !pixelCounts || !firstBounds || !firstCount || !remap || !result.m_count ||
        !result.m_bounds) {
        giveBackWorking();
        result.Release();
        return result;
    }

    // Labelling: every foreground pixel its own label, then nine passes
    // joining each label with the smallest of its neighbourhood.
    labelBuffer->ClearUnorderedAccessView(0);
    // A buffer from the cache may still carry the counter of its last use.
    labelBuffer->ResetCounter();
    BindUnordered(effect, "RWSEGMENTATIONINDEXBUFFER", labelBuffer);
    // The count buffer serves as the status buffer while labelling runs; it takes its final role
    // only when CleanUpSegments is dispatched.
    BindUnordered(effect, "RWSEGMENTATIONSTATUSBUFFER", result.m_count);
    BindTexture(effect, "INPUTTEXTURE", mask);
    D3D11::RenderTarget* last = nullptr;
    // Pass 0 seeds the labels and passes 1 to 9 read the previous image and write a new one, since
    // an image can't be read and drawn into at once. No more than two images are held at a time.
    for (int32_t pass = 0; pass < 10; ++pass) {
        D3D11::RenderTarget* next = Borrow(width, height, Format::FORMAT_R32_UINT);
        // If a later borrow fails, the labels reached so far are still used. Only a failure in
        // pass 0 leaves last null and ends in the empty result below.
        if (!next) break;
        BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(last));
        DrawPass(effect, next, pass == 0 ? "GenerateSegments0" : "GenerateSegments", context);
        UnbindPixelWrites();
        BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
        GiveBack(last);
        last = next;
    }
    // Direct3D 11 does not let a resource be bound for reading while it is bound for writing, and
    // the label buffer is about to be read as SEGMENTATIONINDEXBUFFER.
    BindUnordered(effect, "RWSEGMENTATIONSTATUSBUFFER", nullptr);
    BindUnordered(effect, "RWSEGMENTATIONINDEXBUFFER", nullptr);
    if (!last) {
        giveBackWorking();
        result.Release();
        return result;
    }

    // The roots in use, with their pixel counts.
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", last->GetTexture());
    BindBuffer(effect, "SEGMENTATIONINDEXBUFFER", labelBuffer);
    // This binding and the bounds one below stay set on the effect through DetermineActiveSegments
    // and FinaliseSegmentationData, which is why neither is bound again there.
    BindUnordered(effect, "RWSEGMENTATIONMASKBUFFER", pixelCounts);
    BindUnordered(effect, "RWSEGMENTATIONBOUNDSBUFFER", firstBounds);
    D3D11::RenderTarget* roots = Borrow(width, height, Format::FORMAT_R32_UINT);
    DrawPass(effect, roots, "GetActiveSegments", context);
    UnbindPixelWrites();
    BindBuffer(effect, "SEGMENTATIONINDEXBUFFER", nullptr);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
    GiveBack(last);

    // Dense numbers for the roots in use.
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(roots));
    // The label buffer turns from input back to output, possible only because its read binding was
    // cleared after the previous draw.
    BindUnordered(effect, "RWSEGMENTATIONINDEXBUFFER", labelBuffer);
    BindUnordered(effect, "RWSEGMENTCOUNTBUFFER", firstCount);
    // Runs over the label table rather than the image, so the number of groups is the same for
    // every mask size.
    DispatchPasses(effect, "DetermineActiveSegments", context, kSegmentationGroups, 1, 1);

    // Each pixel its dense number; each number its box.
    pixelCounts->ClearUnorderedAccessView(0);
    // The buffer just cleared is still bound as RWSEGMENTATIONMASKBUFFER. Without the clear, this
    // pass would start from the counts left by the earlier passes.
    D3D11::RenderTarget* numbered = Borrow(width, height, Format::FORMAT_R32_UINT);
    DrawPass(effect, numbered, "FinaliseSegmentationData", context);
    UnbindPixelWrites();
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
    BindUnordered(effect, "RWSEGMENTATIONINDEXBUFFER", nullptr);
    BindUnordered(effect, "RWSEGMENTATIONMASKBUFFER", nullptr);
    GiveBack(roots);

    // Only boxes wider and taller than 8 pixels stay, renumbered.
    remap->ClearUnorderedAccessView(0);
    remap->ResetCounter();
    BindUnordered(effect, "RWSEGMENTCOUNTBUFFER", result.m_count);
    // Replacing firstBounds in the writable slot has to come before it is bound for reading below.
    // Boxes are copied from one buffer to the other because the ones kept get new numbers.
    BindUnordered(effect, "RWSEGMENTATIONBOUNDSBUFFER", result.m_bounds);
    BindUnordered(effect, "RWSEGMENTREMAPINDEXBUFFER", remap);
    BindBuffer(effect, "SEGMENTATIONBOUNDSBUFFER", firstBounds);
    DispatchPasses(effect, "CleanUpSegments", context, kSegmentationGroups, 1, 1);
    // Has to follow CleanUpSegments, which produces the count it works on. MatchSegments and the
    // static body pass later derive their dispatch size from this count, and their buffers hold
    // kMaxSegments entries.
    DispatchPasses(effect, "ClampSegmentCount", context, 1, 1, 1);
    // The remap table and the final bounds are inputs of the next draw, so their write bindings go
    // first.
    BindUnordered(effect, "RWSEGMENTREMAPINDEXBUFFER", nullptr);
    BindUnordered(effect, "RWSEGMENTATIONBOUNDSBUFFER", nullptr);
    BindUnordered(effect, "RWSEGMENTCOUNTBUFFER", nullptr);

    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(numbered));
    BindBuffer(effect, "SEGMENTREMAPINDEXBUFFER", remap);
    BindBuffer(effect, "SEGMENTATIONBOUNDSBUFFER", result.m_bounds);
    // Translates each pixel's number through the remap table, so that the index image and m_bounds
    // use the same numbering. Skipping it would leave pixels pointing at numbers from before the
    // small boxes were dropped.
    result.m_segmentIndex = Borrow(width, height, Format::FORMAT_R32_UINT);
    DrawPass(effect, result.m_segmentIndex, "CleanUpSegmentIndices", context);
    GiveBack(numbered);
    giveBackWorking();
    return result;
}

// Fills m_segmentToPrevious with one entry per segment, kNone where nothing matched. The previous
// index image is only read and stays with its owner.
void VisionProcessingUtils::MatchSegments(SegmentationResult& result, D3D11::RenderTarget* previousIndex,
                                          RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    BaseShader* matching = GetMatchingEffect();
    if (!effect || !matching) return;
    // Returns the map of an earlier call, so matching the same result twice does not keep two
    // buffers locked.
    GiveBackBuffer(result.m_segmentToPrevious);
    result.m_segmentToPrevious = BorrowBuffer(SegmentationResult::kMaxSegments, 4, true, kNone);
    D3D11::Texture* current = VideoFilterSupport::TextureOf(result.m_segmentIndex);
    D3D11::DrawIndirectArgumentBuffer* arguments = GetIndirectArguments();
    // Leaving here after the map was borrowed keeps it filled with kNone, so without a previous
    // image every segment counts as new.
    if (!previousIndex || !current || !result.m_segmentToPrevious || !result.m_count || !arguments) return;
    const int32_t width = int32_t(current->GetWidth()), height = int32_t(current->GetHeight());

    // The previous index image at a quarter of the size, by majority.
    D3D11::RenderTarget* half = Borrow(std::max(width >> 1, 1), std::max(height >> 1, 1), Format::FORMAT_R32_UINT);
    // Both sizes derive from the current image and are held to at least 1: for 1918 by 3 the half
    // is 959 by 1 and the quarter 479 by 1.
    D3D11::RenderTarget* quarter =
            Borrow(std::max(width >> 2, 1), std::max(height >> 2, 1), Format::FORMAT_R32_UINT);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", previousIndex->GetTexture());
    DrawPass(effect, half, "DownsampleSegmentIndexBuffer", context);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(half));
    DrawPass(effect, quarter, "DownsampleSegmentIndexBuffer", context);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);

    BindBuffer(effect, "SOURCECOUNTBUFFER", result.m_count);
    // The number of segments is known only on the GPU, so a single group turns it into dispatch
    // arguments and the CPU need not read it back. The twin is written, then unbound, and
    // UpdateCountBuffer has to run before the indirect dispatch uses the arguments.
    BindUnordered(effect, "RWDISPATCHINDIRECTBUFFER", arguments->GetTwin());
    DispatchPasses(effect, "GenerateDispatchIndirectBuffer", context, 1, 1, 1);
    BindUnordered(effect, "RWDISPATCHINDIRECTBUFFER", nullptr);
    BindBuffer(effect, "SOURCECOUNTBUFFER", nullptr);
    arguments->UpdateCountBuffer();

    // The matching effect has bindings of its own: what was set on the main effect does not carry
    // over, and these have to be cleared on this effect as well.
    BindTexture(matching, "PREVIOUSSEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(quarter));
    BindTexture(matching, "SEGMENTATIONINDEXTEXTURE", current);
    BindBuffer(matching, "SEGMENTATIONBOUNDSBUFFER", result.m_bounds);
    BindBuffer(matching, "SOURCECOUNTBUFFER", result.m_count);
    BindUnordered(matching, "RWSEGMENTTOPREVIOUSMAPBUFFER", result.m_segmentToPrevious);
    DispatchPassesIndirect(matching, "MatchSegments", context);
    BindUnordered(matching, "RWSEGMENTTOPREVIOUSMAPBUFFER", nullptr);
    for (const char* semantic : {"SEGMENTATIONBOUNDSBUFFER", "SOURCECOUNTBUFFER"}) BindBuffer(matching, semantic, nullptr);
    for (const char* semantic : {"PREVIOUSSEGMENTATIONINDEXTEXTURE", "SEGMENTATIONINDEXTEXTURE"})
        BindTexture(matching, semantic, nullptr);
    // Both working images go back only after the matching effect has let go of the quarter-size
    // one.
    GiveBack(half);
    GiveBack(quarter);
}

// Builds one body record per segment, carrying over from the previous frame's bodies where the map
// gives a match. The returned buffer is not stored in result; the caller has to keep or return it.
D3D11::StructuredBuffer* VisionProcessingUtils::GenerateGPUStaticBodiesFromSegments(SegmentationResult& result,
                                                                                    const SegmentationResult& previous,
                                                                                    RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    D3D11::DrawIndirectArgumentBuffer* arguments = GetIndirectArguments();
    if (!effect || !arguments || !result.m_count || !result.m_bounds) return nullptr;
    D3D11::StructuredBuffer* bodies =
            BorrowBuffer(SegmentationResult::kMaxSegments, SegmentationResult::kBodyRecordSize, true, 0);
    if (!bodies) return nullptr;
    // Without a map (no match run) or previous bodies every segment starts
    // afresh: a map of none stands in.
    D3D11::StructuredBuffer* noMap = nullptr;
    D3D11::StructuredBuffer* map = result.m_segmentToPrevious;
    if (!map || !previous.m_staticBodies) map = noMap = BorrowBuffer(SegmentationResult::kMaxSegments, 4, true, kNone);

    // The arguments are built again instead of relying on MatchSegments, which may not have run or
    // may have filled them from another result's count.
    BindBuffer(effect, "SOURCECOUNTBUFFER", result.m_count);
    BindUnordered(effect, "RWDISPATCHINDIRECTBUFFER", arguments->GetTwin());
    DispatchPasses(effect, "GenerateDispatchIndirectBuffer", context, 1, 1, 1);
    BindUnordered(effect, "RWDISPATCHINDIRECTBUFFER", nullptr);
    arguments->UpdateCountBuffer();

    BindBuffer(effect, "SEGMENTATIONBOUNDSBUFFER", result.m_bounds);
    BindBuffer(effect, "SEGMENTTOPREVIOUSMAPBUFFER", map);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(result.m_segmentIndex));
    // For an empty previous result this binding and the next are null; the map of none then keeps
    // segments from referring to them.
    BindBuffer(effect, "PREVIOUSSEGMENTATIONBOUNDSBUFFER", previous.m_bounds);
    BindBuffer(effect, "STATICRIGIDBODYBUFFER", previous.m_staticBodies);
    BindUnordered(effect, "RWSTATICRIGIDBODYBUFFER", bodies);
    DispatchPassesIndirect(effect, "GenerateGPUStaticBodiesFromSegments", context);
    BindUnordered(effect, "RWSTATICRIGIDBODYBUFFER", nullptr);
    // Also clears SOURCECOUNTBUFFER, which stayed bound after the argument pass.
    for (const char* semantic : kSegmentationBindings) BindBuffer(effect, semantic, nullptr);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
    GiveBackBuffer(noMap);
    return bodies;
}

D3D11::RenderTarget* VisionProcessingUtils::GenerateSegmentDepthBuffer(const SegmentationResult& result,
                                                                       D3D11::Texture* image, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !image) return nullptr;
    // Sized like the image, with one float per pixel. The target is borrowed and goes to the
    // caller, while result is only read.
    D3D11::RenderTarget* depth =
            Borrow(int32_t(image->GetWidth()), int32_t(image->GetHeight()), Format::FORMAT_R32_FLOAT);
    if (!depth) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", image);
    BindBuffer(effect, "SEGMENTATIONBOUNDSBUFFER", result.m_bounds);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", VideoFilterSupport::TextureOf(result.m_segmentIndex));
    DrawPass(effect, depth, "GenerateSegmentDepthBuffer", context);
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    BindBuffer(effect, "SEGMENTATIONBOUNDSBUFFER", nullptr);
    BindTexture(effect, "SEGMENTATIONINDEXTEXTURE", nullptr);
    return depth;
}

} // namespace Tessarine::Fwd
