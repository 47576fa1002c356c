// The motion operations of VisionProcessingUtils: pyramidal optical flow,
// the normal-flow estimator, the temporal blend of velocity images, their
// displayable conversions and the block motion estimator.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// The images the motion passes read, unbound after each pass so that no
// image stays bound while it is drawn into later.
const char* const kMotionInputs[] = {"PYRAMIDTEXTURE", "PREVPYRAMIDTEXTURE", "CURRENTDELTATEXTURE", "INPUTTEXTURE",
                                     "FLOWGRADIENTTEXTURE", "FLOWTENSORTEXTURE"};

} // namespace

// Works from coarse to fine: both frames become pyramids, the coarsest shared level is solved
// without an initial flow, and each finer level is then drawn with the flow of the level before it
// bound as input. The returned target is borrowed and passes to the caller; it is null when an
// input is missing, no level could be built or a level's draw failed.
D3D11::RenderTarget* VisionProcessingUtils::FlowPyramidPasses(D3D11::Texture* current, D3D11::Texture* previous,
                                                              int32_t levels, const char* coarsest,
                                                              const char* finer, bool withGradients,
                                                              RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !current || !previous) return nullptr;
    // Level 0 is the frame's grey level (in a float target, so that the
    // flow keeps sub-pixel precision on 8-bit frames); level k + 1 the
    // binomial half of the smoothed level k. Stops where a level would vanish.
    auto buildPyramid = [&](D3D11::Texture* frame) {
        std::vector<D3D11::RenderTarget*> pyramid;
        D3D11::RenderTarget* base =
                Borrow(int32_t(frame->GetWidth()), int32_t(frame->GetHeight()), Platform::Gpu::FORMAT_R32_FLOAT);
        if (!base) return pyramid;
        GreyscaleToTarget(base, frame, context, 1.0f, 0.0f);
        pyramid.push_back(base);
        // The base is pushed before this test, so levels below 1 still give one entry. A level
        // with a side of 1 is kept but not halved again, so the result can be shorter than asked
        // for.
        while (int32_t(pyramid.size()) < levels) {
            D3D11::Texture* last = pyramid.back()->GetTexture();
            if (last->GetWidth() < 2 || last->GetHeight() < 2) break;
            D3D11::RenderTarget* smooth = Smooth(last, context, nullptr);
            if (!smooth) break;
            D3D11::RenderTarget* next = PyrDownsample(smooth->GetTexture(), context, 0);
            // Handed back before next is tested, so the smoothed copy is released whether or not
            // the downsample succeeded.
            GiveBack(smooth);
            // A failed borrow only shortens the pyramid; the levels built so far remain usable.
            if (!next) break;
            pyramid.push_back(next);
        }
        return pyramid;
    };
    std::vector<D3D11::RenderTarget*> now = buildPyramid(current);
    std::vector<D3D11::RenderTarget*> before = buildPyramid(previous);
    // The pyramids can differ in length when the frames differ in size or a borrow failed. Entries
    // run from fine to coarse, so the minimum drops the coarsest ones: lengths 5 and 3 start the
    // work at level 2.
    const size_t count = std::min(now.size(), before.size());

    D3D11::RenderTarget* flow = nullptr;
    // The comparison comes before the decrement, which suits the unsigned counter: a count of 3
    // visits 2, 1, 0, and a count of 0 skips the loop and returns null.
    for (size_t level = count; level-- > 0;) {
        D3D11::Texture* c = now[level]->GetTexture();
        BindTexture(effect, "PYRAMIDTEXTURE", c);
        BindTexture(effect, "PREVPYRAMIDTEXTURE", before[level]->GetTexture());
        // Null on the first round, when there is no coarser flow to start from.
        BindTexture(effect, "CURRENTDELTATEXTURE", flow ? flow->GetTexture() : nullptr);
        BindInt(effect, "OPTICALFLOWLEVEL", int32_t(level));
        // The level's width relative to the full frame: a 160 pixel level of a 640 pixel frame
        // gives 0.25, and level 0 gives 1.
        BindFloat(effect, "OPTICALFLOWSCALING", float(c->GetWidth()) / float(current->GetWidth()));
        // The track techniques read the previous level with its gradients
        // and each window's structure tensor, summed separably once per level.
        D3D11::RenderTarget* gradients = nullptr;
        D3D11::RenderTarget* tensor = nullptr;
        if (withGradients) {
            const int32_t w = int32_t(c->GetWidth()), h = int32_t(c->GetHeight());
            // These three draws depend on their order: the gradients are bound before the row sums
            // are drawn, and the row sums are bound as INPUTTEXTURE before the column sums are
            // drawn from them.
            gradients = DrawBorrowed(effect, "OpticalFlowGradients", context, w, h,
                                     Platform::Gpu::FORMAT_R32G32B32A32_FLOAT);
            BindTexture(effect, "FLOWGRADIENTTEXTURE", gradients ? gradients->GetTexture() : nullptr);
            D3D11::RenderTarget* rows = DrawBorrowed(effect, "OpticalFlowTensorRows", context, w, h,
                                                     Platform::Gpu::FORMAT_R32G32B32A32_FLOAT);
            BindTexture(effect, "INPUTTEXTURE", rows ? rows->GetTexture() : nullptr);
            tensor = DrawBorrowed(effect, "OpticalFlowTensorColumns", context, w, h,
                                  Platform::Gpu::FORMAT_R32G32B32A32_FLOAT);
            // INPUTTEXTURE is cleared before rows goes back, since the next borrower may draw into
            // that same target.
            BindTexture(effect, "INPUTTEXTURE", nullptr);
            GiveBack(rows);
            BindTexture(effect, "FLOWTENSORTEXTURE", tensor ? tensor->GetTexture() : nullptr);
        }
        // A null flow also tells which technique to use. It holds only for the first round,
        // because a failed draw leaves the loop before another round could mistake itself for the
        // coarsest level.
        D3D11::RenderTarget* finerFlow =
                DrawBorrowed(effect, flow ? finer : coarsest, context, int32_t(c->GetWidth()),
                             int32_t(c->GetHeight()), kFlowFormat);
        // Must come before the targets are given back: the next round may borrow one of them as
        // its output while it would still be bound as an input.
        for (const char* semantic : kMotionInputs) BindTexture(effect, semantic, nullptr);
        GiveBack(gradients);
        GiveBack(tensor);
        // The coarser flow was an input of the draw above, so it can go back only now. On the
        // first round this passes null, as do the two calls before it when withGradients is false.
        GiveBack(flow);
        flow = finerFlow;
        // A failed level gives null rather than the coarser flow, which has another size. Leaving
        // by break still reaches the loops that return both pyramids.
        if (!flow) break;
    }
    for (D3D11::RenderTarget* t : now) GiveBack(t);
    for (D3D11::RenderTarget* t : before) GiveBack(t);
    return flow;
}

D3D11::RenderTarget* VisionProcessingUtils::OpticalFlowTrack(D3D11::Texture* current, D3D11::Texture* previous,
                                                             int32_t levels, RenderContext* context)
{
    // Out-of-range requests are corrected, not refused: 0 or a negative number becomes one level,
    // and anything larger is cut to kMaxFlowLevels.
    return FlowPyramidPasses(current, previous, std::clamp(levels, 1, kMaxFlowLevels), "OpticalFlowTrack0",
                             "OpticalFlowTrack", true, context);
}

D3D11::RenderTarget* VisionProcessingUtils::OpticalFlowSimple(D3D11::Texture* current, D3D11::Texture* previous,
                                                              RenderContext* context)
{
    // The level count is fixed here, and without gradients the gradient and tensor passes are
    // skipped, so each level costs a single flow draw.
    return FlowPyramidPasses(current, previous, kSimpleFlowLevels, "OpticalFlowSimple0", "OpticalFlowSimple",
                             false, context);
}

D3D11::RenderTarget* VisionProcessingUtils::BlendOpticalFlow(float blendWeight, D3D11::Texture* current,
                                                             D3D11::Texture* previous, float threshold,
                                                             RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !current || !previous) return nullptr;
    BindTexture(effect, "PYRAMIDTEXTURE", current);
    BindTexture(effect, "PREVPYRAMIDTEXTURE", previous);
    // The shader gets the complement of the weight: 0.75 is passed as 0.25, and 0 or less as 1.
    // The upper limit of 0.9999 keeps the passed value just above zero, even for a weight of 1 or
    // more.
    BindFloat(effect, "OPTICALFLOWBLEND", 1.0f - std::clamp(blendWeight, 0.0f, 0.9999f));
    BindFloat(effect, "THRESHOLD", threshold);
    // The borrowed result is modelled on current; previous serves only as an input.
    D3D11::RenderTarget* result = DrawBorrowedLike(effect, "BlendOpticalFlow", context, current);
    for (const char* semantic : kMotionInputs) BindTexture(effect, semantic, nullptr);
    return result;
}

D3D11::RenderTarget* VisionProcessingUtils::GetVelocityAngleMagnitude(float scale, D3D11::Texture* velocities,
                                                                      RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !velocities) return nullptr;
    BindTexture(effect, "CURRENTDELTATEXTURE", velocities);
    BindFloat(effect, "RESULTSCALE", scale);
    // Two float channels at the size of the velocity image, whatever format the velocities have.
    D3D11::RenderTarget* result =
            DrawBorrowed(effect, "GetVelocityAngleMagnitude", context, int32_t(velocities->GetWidth()),
                         int32_t(velocities->GetHeight()), Platform::Gpu::FORMAT_R16G16_FLOAT);
    BindTexture(effect, "CURRENTDELTATEXTURE", nullptr);
    return result;
}

D3D11::RenderTarget* VisionProcessingUtils::GetVelocityMagnitudes(float scale, D3D11::Texture* velocities,
                                                                  Format format, RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !velocities) return nullptr;
    BindTexture(effect, "CURRENTDELTATEXTURE", velocities);
    BindFloat(effect, "RESULTSCALE", scale);
    // A format of 0 means the result keeps the format of the velocity image; any other value is
    // used as given. The size follows the input in both cases.
    D3D11::RenderTarget* result = DrawBorrowed(effect, "GetVelocityMagnitudes", context,
                                               int32_t(velocities->GetWidth()), int32_t(velocities->GetHeight()),
                                               format != Format(0) ? format : velocities->GetFormat());
    BindTexture(effect, "CURRENTDELTATEXTURE", nullptr);
    return result;
}

D3D11::RenderTarget* VisionProcessingUtils::MotionVectorEstimate(D3D11::Texture* current, D3D11::Texture* previous,
                                                                 RenderContext* context)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !current || !previous) return nullptr;
    // The current frame goes into INPUTTEXTURE here, not PYRAMIDTEXTURE as in the flow passes.
    // Both names used are in kMotionInputs, so the loop after the draw clears them.
    BindTexture(effect, "INPUTTEXTURE", current);
    BindTexture(effect, "PREVPYRAMIDTEXTURE", previous);
    // One texel for each block of 8 by 8 pixels: a 640 by 480 frame gives an 80 by 60 image of
    // two-channel vectors.
    D3D11::RenderTarget* result = DrawBorrowed(effect, "MotionVectorEstimate", context,
                                               int32_t(Groups(current->GetWidth(), 8)),
                                               int32_t(Groups(current->GetHeight(), 8)),
                                               Platform::Gpu::FORMAT_R16G16_FLOAT);
    for (const char* semantic : kMotionInputs) BindTexture(effect, semantic, nullptr);
    return result;
}

} // namespace Tessarine::Fwd
