// Feature-point tracking by block matching: each point is predicted from
// its last motion, found again over three pyramid levels from coarse to
// fine, its step limited to the largest move per frame, and its error
// kept as the larger of the decayed old error and this frame's.
#include "fwd/video/VisionProcessingUtils.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"

namespace Tessarine::Fwd {

namespace {

// Level 0 is the caller's own frames, so the arrays of borrowed images hold one entry fewer and
// level k sits at index k - 1.
constexpr int32_t kTrackingLevels = 3;
constexpr uint32_t kTrackingGroup = 64;
constexpr uint32_t kTrackingCleared = 0xFFFFFFFFu;

const char* const kTrackingBindings[] = {"FEATUREPOINTBUFFER", "PREVIOUSFEATUREPOINTBUFFER",
                                         "ESTIMATEDFEATUREPOINTBUFFER", "ACCUMULATEDERRORBUFFER"};
const char* const kTrackingUnordered[] = {"RWFEATUREPOINTBUFFER", "RWACCUMULATEDERRORBUFFER"};

} // namespace

// Predicts, matches level by level, then finalises, all on one effect. The points pass through a
// chain of borrowed buffers, each level reading the last estimate and writing a new one. The last
// buffer is returned without being given back, so that falls to the caller. points and
// previousPoints are bound as inputs, while errors is written. Null when the effect or an argument
// is missing, before anything is borrowed.
D3D11::StructuredBuffer* VisionProcessingUtils::TrackPoints(RenderContext* context, D3D11::StructuredBuffer* points,
                                                            D3D11::StructuredBuffer* previousPoints,
                                                            D3D11::StructuredBuffer* errors,
                                                            D3D11::Texture* current, D3D11::Texture* previous,
                                                            D3D11::RawBuffer* count, float distanceBias,
                                                            float maxError, float maxMovePerFrame)
{
    BaseShader* effect = GetBlockMatchEffect();
    if (!effect || !points || !previousPoints || !errors || !current || !previous || !count) return nullptr;
    // count is only bound for the shader and not read here, so the passes are sized for the whole
    // buffer, however many points are in use.
    const uint32_t capacity = points->GetElementCount();
    const uint32_t groups = Groups(capacity, kTrackingGroup);

    BindTexture(effect, "OPTICALFLOWTEXTURE", nullptr);
    BindFloat(effect, "DISTANCEBIAS", distanceBias);
    BindFloat(effect, "MAXERRORTHRESHOLD", maxError);
    BindFloat(effect, "MAXMOVEDISTANCEPERFRAME", maxMovePerFrame);
    BindRawBuffer(effect, "FEATUREPOINTCOUNTBUFFER", count);
    BindBuffer(effect, "FEATUREPOINTBUFFER", points);
    BindBuffer(effect, "PREVIOUSFEATUREPOINTBUFFER", previousPoints);

    // The prediction from each point's last step.
    D3D11::StructuredBuffer* estimate = BorrowBuffer(capacity, 8, true, kTrackingCleared);
    BindUnordered(effect, "RWFEATUREPOINTBUFFER", estimate);
    DispatchPasses(effect, "EstimatePointPositions", context, groups, 1, 1);
    // Cleared because the first matching pass reads this buffer, and Direct3D 11 does not let a
    // resource be bound for reading and unordered writing at once.
    BindUnordered(effect, "RWFEATUREPOINTBUFFER", nullptr);

    // Level k of both frames is the image reduced by 2^k.
    D3D11::RenderTarget* currentLevels[kTrackingLevels - 1] = {};
    D3D11::RenderTarget* previousLevels[kTrackingLevels - 1] = {};
    for (int32_t k = 0; k < kTrackingLevels - 1; ++k) {
        // 640 x 480 frames give 320 x 240 at index 0 and 160 x 120 at index 1. A failure ends the
        // loop, since the next level would need the missing image; entries not reached stay null.
        currentLevels[k] = PyrDownsample(k ? currentLevels[k - 1]->GetTexture() : current, context, 0);
        previousLevels[k] = PyrDownsample(k ? previousLevels[k - 1]->GetTexture() : previous, context, 0);
        if (!currentLevels[k] || !previousLevels[k]) break;
    }

    D3D11::StructuredBuffer* accumulated = BorrowBuffer(capacity, 4, true, 0);
    {
        GpuMarker section("BlockMatchFeaturePoints");
        BindUnordered(effect, "RWACCUMULATEDERRORBUFFER", accumulated);
        for (int32_t k = kTrackingLevels - 1; k >= 0; --k) {
            D3D11::RenderTarget* currentLevel = k ? currentLevels[k - 1] : nullptr;
            D3D11::RenderTarget* previousLevel = k ? previousLevels[k - 1] : nullptr;
            // A level lacking either image is passed over and the estimate goes on unchanged to
            // the next finer one. Level 0 needs no borrowed image, so it is matched even if both
            // reductions failed.
            if (k && (!currentLevel || !previousLevel)) continue;
            BindTexture(effect, "CURRENTTEXTURE", k ? currentLevel->GetTexture() : current);
            BindTexture(effect, "PREVIOUSTEXTURE", k ? previousLevel->GetTexture() : previous);
            D3D11::StructuredBuffer* matched = BorrowBuffer(capacity, 8, true, 0);
            BindBuffer(effect, "ESTIMATEDFEATUREPOINTBUFFER", estimate);
            BindUnordered(effect, "RWFEATUREPOINTBUFFER", matched);
            BindInt(effect, "DOWNSAMPLEAMOUNT", k);
            // The group count is the capacity itself, where the other two stages pass it through
            // Groups first: 1000 points dispatch 1000 groups here.
            DispatchPasses(effect, "BlockMatchFeaturePoints", context, capacity, 1, 1);
            BindUnordered(effect, "RWFEATUREPOINTBUFFER", nullptr);
            BindBuffer(effect, "ESTIMATEDFEATUREPOINTBUFFER", nullptr);
            // The old estimate goes back only after the pass has read it and its binding is
            // cleared; the buffer just written then becomes the input of the next level.
            GiveBackBuffer(estimate);
            estimate = matched;
        }
        BindUnordered(effect, "RWACCUMULATEDERRORBUFFER", nullptr);
    }

    // Steps cut to the largest move, errors kept.
    BindUnordered(effect, "RWFEATUREPOINTBUFFER", estimate);
    // accumulated turns from output to input here, which is why its unordered binding was cleared
    // after the loop.
    BindBuffer(effect, "ACCUMULATEDERRORBUFFER", accumulated);
    BindUnordered(effect, "RWACCUMULATEDERRORBUFFER", errors);
    DispatchPasses(effect, "FinalisePointPositions", context, groups, 1, 1);

    // VisualiseTrackedPoints draws with the same effect, so nothing of this call is left bound,
    // and the bindings go before the borrowed buffers and images are given back.
    for (const char* semantic : kTrackingUnordered) BindUnordered(effect, semantic, nullptr);
    for (const char* semantic : kTrackingBindings) BindBuffer(effect, semantic, nullptr);
    BindRawBuffer(effect, "FEATUREPOINTCOUNTBUFFER", nullptr);
    BindTexture(effect, "CURRENTTEXTURE", nullptr);
    BindTexture(effect, "PREVIOUSTEXTURE", nullptr);
    GiveBackBuffer(accumulated);
    for (int32_t k = 0; k < kTrackingLevels - 1; ++k) {
        GiveBack(currentLevels[k]);
        GiveBack(previousLevels[k]);
    }
    return estimate;
}

// Uses the same point and count semantics as TrackPoints and clears them after the draw. The
// result has the input's size but not its format, and is borrowed.
D3D11::RenderTarget* VisionProcessingUtils::VisualiseTrackedPoints(D3D11::StructuredBuffer* points,
                                                                   D3D11::RawBuffer* count, D3D11::Texture* input,
                                                                   RenderContext* context)
{
    BaseShader* effect = GetBlockMatchEffect();
    if (!effect || !points || !count || !input) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", input);
    BindBuffer(effect, "FEATUREPOINTBUFFER", points);
    BindRawBuffer(effect, "FEATUREPOINTCOUNTBUFFER", count);
    D3D11::RenderTarget* target = DrawBorrowed(effect, "VisualiseTrackedPoints", context, int32_t(input->GetWidth()),
                                               int32_t(input->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    BindBuffer(effect, "FEATUREPOINTBUFFER", nullptr);
    BindRawBuffer(effect, "FEATUREPOINTCOUNTBUFFER", nullptr);
    return target;
}

} // namespace Tessarine::Fwd
