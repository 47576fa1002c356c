// Feature-point tracking by block matching: each point is predicted from
// its last motion, found again over three pyramid levels from coarse to
// fine, its step limited to the largest move per frame, and its error
// kept as the larger of the decayed old error and this frame's.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"

namespace Tessarine::Fwd {

namespace {

// Level 0 is the input image itself, so only kTrackingLevels - 1 reduced images per frame are
// borrowed.
constexpr int32_t kTrackingLevels = 3;
constexpr uint32_t kTrackingGroup = 64;
// All bits set serves two readers: as a float it is not a number, so a cleared point slot cannot
// pass for a position, and as an integer it is the lookup's mark for a pixel without a target.
constexpr uint32_t kTrackingCleared = 0xFFFFFFFFu;
constexpr Platform::Gpu::Format kLookupFormat = Platform::Gpu::FORMAT_R32_UINT;

// The read side that BlockMatchPoints unbinds at its end. The count buffer is left out because the
// snapping passes still need it.
const char* const kTrackingBindings[] = {"FEATUREPOINTBUFFER", "PREVIOUSFEATUREPOINTBUFFER",
                                         "ESTIMATEDFEATUREPOINTBUFFER", "ACCUMULATEDERRORBUFFER"};
const char* const kTrackingUnordered[] = {"RWFEATUREPOINTBUFFER", "RWACCUMULATEDERRORBUFFER"};

// Does for textures what BindUnordered does for structured buffers. The effect must not be null
// here, since it is used without a check.
void TrackingBindWritableTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

} // namespace

D3D11::StructuredBuffer* VisionProcessingUtils::TrackPoints(RenderContext* context, D3D11::StructuredBuffer* points,
                                                            D3D11::StructuredBuffer* previousPoints,
                                                            D3D11::StructuredBuffer* errors,
                                                            D3D11::Texture* current, D3D11::Texture* previous,
                                                            D3D11::RawBuffer* count, float distanceBias,
                                                            float maxError, float maxMovePerFrame)
{
    // The braces fill BlockMatchInputs by position. The first three values share one type, so the
    // compiler would accept a swapped order without complaint.
    return BlockMatchPoints(context, {points, previousPoints, errors, current, previous, count, distanceBias, maxError,
                                      maxMovePerFrame},
                            nullptr, false);
}

// Runs indirect because SnapToTargets dispatches from the arguments that the indirect finalising
// pass leaves behind. Null targets only skip the snapping.
D3D11::StructuredBuffer* VisionProcessingUtils::TrackFeatures(RenderContext* context, D3D11::StructuredBuffer* targets,
                                                              D3D11::StructuredBuffer* points,
                                                              D3D11::StructuredBuffer* previousPoints,
                                                              D3D11::StructuredBuffer* errors,
                                                              D3D11::Texture* current, D3D11::Texture* previous,
                                                              D3D11::RawBuffer* count, float distanceBias,
                                                              float maxError, float maxMovePerFrame)
{
    return BlockMatchPoints(context, {points, previousPoints, errors, current, previous, count, distanceBias, maxError,
                                      maxMovePerFrame},
                            targets, true);
}

bool VisionProcessingUtils::BlockMatchDispatch(BaseShader* effect, const char* technique, RenderContext* context,
                                               D3D11::RawBuffer* count, uint32_t capacity, uint32_t perGroup,
                                               bool indirect)
{
    // Sized for the full capacity whatever the count: 1000 points at 64 per group give (1000 + 63)
    // / 64 = 16 groups, and at 1 per group 1000 groups.
    if (!indirect) return DispatchPasses(effect, technique, context, Groups(capacity, perGroup), 1, 1);
    D3D11::GenerateDrawCall* generator = GetDrawCallGenerator();
    D3D11::DrawIndirectArgumentBuffer* arguments = GetIndirectArguments();
    if (!generator || !arguments) return false;
    // The count is clamped to the capacity: no group reaches past the buffers.
    generator->GenerateDispatchRaw(arguments, count, 0, perGroup, capacity);
    // Reads the same shared argument buffer that was filled just above, so nothing else may
    // generate arguments between the two calls.
    return DispatchPassesIndirect(effect, technique, context);
}

// Keeps the positions in one buffer at a time, `estimate`: the prediction fills it, each level
// replaces it with its own result, and the finalising pass rewrites the last one in place. That
// last buffer is returned and belongs to the caller until it is given back to the cache.
D3D11::StructuredBuffer* VisionProcessingUtils::BlockMatchPoints(RenderContext* context, const BlockMatchInputs& in,
                                                                 D3D11::StructuredBuffer* targets, bool indirect)
{
    BaseShader* effect = GetBlockMatchEffect();
    // Checked before anything is bound or borrowed, so an early return has nothing to undo.
    if (!effect || !in.points || !in.previousPoints || !in.errors || !in.current || !in.previous || !in.count)
        return nullptr;
    const uint32_t capacity = in.points->GetElementCount();

    // The effect is shared across the process and keeps its bindings, so a flow image set by
    // another user is cleared first.
    BindTexture(effect, "OPTICALFLOWTEXTURE", nullptr);
    BindFloat(effect, "DISTANCEBIAS", in.distanceBias);
    BindFloat(effect, "MAXERRORTHRESHOLD", in.maxError);
    BindFloat(effect, "MAXMOVEDISTANCEPERFRAME", in.maxMovePerFrame);
    BindRawBuffer(effect, "FEATUREPOINTCOUNTBUFFER", in.count);
    BindBuffer(effect, "FEATUREPOINTBUFFER", in.points);
    BindBuffer(effect, "PREVIOUSFEATUREPOINTBUFFER", in.previousPoints);

    // The prediction from each point's last step.
    D3D11::StructuredBuffer* estimate = BorrowBuffer(capacity, 8, true, kTrackingCleared);
    BindUnordered(effect, "RWFEATUREPOINTBUFFER", estimate);
    BlockMatchDispatch(effect, "EstimatePointPositions", context, in.count, capacity, kTrackingGroup, indirect);
    // Direct3D 11 does not allow a buffer to be bound for reading and writing at once, and the
    // first level reads this one.
    BindUnordered(effect, "RWFEATUREPOINTBUFFER", nullptr);

    // Level k of both frames is the image reduced by 2^k.
    D3D11::RenderTarget* currentLevels[kTrackingLevels - 1] = {};
    // Null entries matter: when the loop below stops early, the matching loop skips those levels
    // and GiveBack ignores them.
    D3D11::RenderTarget* previousLevels[kTrackingLevels - 1] = {};
    // Entry k holds level k + 1. For a 1920 x 1080 frame, entry 0 is 960 x 540 and entry 1 is 480
    // x 270.
    for (int32_t k = 0; k < kTrackingLevels - 1; ++k) {
        currentLevels[k] = PyrDownsample(k ? currentLevels[k - 1]->GetTexture() : in.current, context, 0);
        previousLevels[k] = PyrDownsample(k ? previousLevels[k - 1]->GetTexture() : in.previous, context, 0);
        // The next round would read the texture of a missing target. A half-made pair is still
        // given back at the end.
        if (!currentLevels[k] || !previousLevels[k]) break;
    }

    // Zeroed once and bound across all levels, so what one level writes is there for the next. The
    // finalising pass then reads it.
    D3D11::StructuredBuffer* accumulated = BorrowBuffer(capacity, 4, true, 0);
    {
        GpuMarker section("BlockMatchFeaturePoints");
        BindUnordered(effect, "RWACCUMULATEDERRORBUFFER", accumulated);
        // Runs k = 2, 1, 0. The order is needed because each level starts from the positions the
        // coarser one found.
        for (int32_t k = kTrackingLevels - 1; k >= 0; --k) {
            D3D11::RenderTarget* currentLevel = k ? currentLevels[k - 1] : nullptr;
            D3D11::RenderTarget* previousLevel = k ? previousLevels[k - 1] : nullptr;
            // Skipping leaves `estimate` as it was, so the next finer level simply starts from it.
            // Level 0 is never skipped, so matching always runs at full size.
            if (k && (!currentLevel || !previousLevel)) continue;
            BindTexture(effect, "CURRENTTEXTURE", k ? currentLevel->GetTexture() : in.current);
            BindTexture(effect, "PREVIOUSTEXTURE", k ? previousLevel->GetTexture() : in.previous);
            // A fresh output per level, as the pass reads the old positions while writing the new.
            // It is cleared to 0, so slots past the count come back as (0, 0) and not as the
            // prediction's all-ones value.
            D3D11::StructuredBuffer* matched = BorrowBuffer(capacity, 8, true, 0);
            BindBuffer(effect, "ESTIMATEDFEATUREPOINTBUFFER", estimate);
            BindUnordered(effect, "RWFEATUREPOINTBUFFER", matched);
            // The level as a power of two: 2 means images with a quarter of the full width and
            // height.
            BindInt(effect, "DOWNSAMPLEAMOUNT", k);
            // One group of 64 threads per point.
            BlockMatchDispatch(effect, "BlockMatchFeaturePoints", context, in.count, capacity, 1, indirect);
            BindUnordered(effect, "RWFEATUREPOINTBUFFER", nullptr);
            BindBuffer(effect, "ESTIMATEDFEATUREPOINTBUFFER", nullptr);
            // Given back only after it is unbound, since the cache may hand the same buffer out at
            // the next borrow.
            GiveBackBuffer(estimate);
            estimate = matched;
        }
        // The same buffer is bound for reading in the finalising pass, so its write binding has to
        // go first.
        BindUnordered(effect, "RWACCUMULATEDERRORBUFFER", nullptr);
    }

    // Steps cut to the largest move, errors kept.
    BindUnordered(effect, "RWFEATUREPOINTBUFFER", estimate);
    BindBuffer(effect, "ACCUMULATEDERRORBUFFER", accumulated);
    // The write slot that held the temporary errors now takes the caller's buffer, which is
    // updated in place. With an old error of 10 and 4 for this frame, max(10 x 0.95, 4) keeps 9.5.
    BindUnordered(effect, "RWACCUMULATEDERRORBUFFER", in.errors);
    // Must stay the last indirect dispatch before SnapToTargets: it leaves arguments for 64 points
    // per group, where the matching passes used one.
    BlockMatchDispatch(effect, "FinalisePointPositions", context, in.count, capacity, kTrackingGroup, indirect);

    for (const char* semantic : kTrackingUnordered) BindUnordered(effect, semantic, nullptr);
    for (const char* semantic : kTrackingBindings) BindBuffer(effect, semantic, nullptr);
    BindTexture(effect, "CURRENTTEXTURE", nullptr);
    BindTexture(effect, "PREVIOUSTEXTURE", nullptr);
    GiveBackBuffer(accumulated);
    for (int32_t k = 0; k < kTrackingLevels - 1; ++k) {
        GiveBack(currentLevels[k]);
        GiveBack(previousLevels[k]);
    }
    // The snapping passes read the count too; it is unbound after them.
    if (estimate && targets) SnapToTargets(context, estimate, targets, in.current);
    BindRawBuffer(effect, "FEATUREPOINTCOUNTBUFFER", nullptr);
    return estimate;
}

// Works through an image-sized lookup, so a point searches the pixels around it and not the whole
// target list. The tracked buffer is changed in place.
void VisionProcessingUtils::SnapToTargets(RenderContext* context, D3D11::StructuredBuffer* tracked,
                                          D3D11::StructuredBuffer* targets, D3D11::Texture* current)
{
    BaseShader* effect = GetBlockMatchEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    D3D11::Texture* lookup = cache ? cache->GetTexture(current->GetWidth(), current->GetHeight(), kLookupFormat,
                                                       kLookupFormat, 1, true, kLookupFormat)
                                   : nullptr;
    // Without a cleared lookup, old indices could pass for targets, so on failure the points stay
    // where tracking put them.
    if (effect && lookup && lookup->ClearUnorderedAccessView(kTrackingCleared)) {
        // Each target's index at the pixel nearest to it.
        BindBuffer(effect, "ESTIMATEDFEATUREPOINTBUFFER", targets);
        TrackingBindWritableTexture(effect, "RWPOINTLOOKUPTEXTURE", lookup);
        DispatchPasses(effect, "GeneratePointLookup", context, Groups(targets->GetElementCount(), kTrackingGroup), 1, 1);
        // The next pass reads the lookup, which it cannot do while the texture is bound for
        // writing.
        TrackingBindWritableTexture(effect, "RWPOINTLOOKUPTEXTURE", nullptr);
        // Each tracked point moved to the nearest target within the window;
        // the argument buffer still holds the finalising pass's groups.
        BindTexture(effect, "POINTLOOKUPTEXTURE", lookup);
        BindUnordered(effect, "RWFEATUREPOINTBUFFER", tracked);
        DispatchPassesIndirect(effect, "FindNearestTargetPoints", context);
        BindUnordered(effect, "RWFEATUREPOINTBUFFER", nullptr);
        BindTexture(effect, "POINTLOOKUPTEXTURE", nullptr);
        BindBuffer(effect, "ESTIMATEDFEATUREPOINTBUFFER", nullptr);
    }
    // Outside the block above, so the lookup goes back even when the effect or the clear failed. A
    // lookup implies a cache, so the pointer is valid here.
    if (lookup) cache->UnlockCacheEntry(cache->GetTextureList(), lookup);
}

} // namespace Tessarine::Fwd
