/*
 * Refines a rough segmentation mask against the input image, and the motion vectors against the
 * refined mask. The rough mask comes from the linked mask image or else from the input's alpha,
 * and is steadied by last frame's result before the refinement loop. Clones of the refined mask
 * and velocity are kept for the next frame. The working targets a and b change hands as each
 * refinement replaces them, and are given back on each way out.
 */
#include "fwd/video/VideoRefineMaskSegmentationNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoRefineMaskSegmentationNodeListed =
        Scenegraph::ListParameterTable("VideoRefineMaskSegmentationNode", kVideoRefineMaskSegmentationNodeParameters);

} // namespace

using namespace VideoFilterSupport;

namespace {

namespace Gpu = Platform::Gpu;

// Clears the caller's pointer as well, so a second call on the same member does nothing.
void RefineMaskGiveBack(D3D11::RenderTarget*& target)
{
    if (D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache(); cache && target) cache->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

VideoRefineMaskSegmentationNode::~VideoRefineMaskSegmentationNode() { ReturnKept(); }

void VideoRefineMaskSegmentationNode::ReturnKept()
{
    RefineMaskGiveBack(m_refinedMask);
    RefineMaskGiveBack(m_refinedVelocity);
}

// Dropping the kept targets removes the history, so the next frame starts from its rough mask
// alone.
void VideoRefineMaskSegmentationNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    ReturnKept();
}

int32_t VideoRefineMaskSegmentationNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_maskImage);
    out.PushBack(&m_opticalFlow);
    return 2 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// Adds only linked nodes that are video processing nodes. Either link may be skipped, so the
// result is taken from the growth of the list, including what the base adds.
int32_t VideoRefineMaskSegmentationNode::GetImageInputs(Scenegraph::NodeList& out)
{
    const uint32_t before = out.GetCount();
    for (ImageNodeInput* input : {&m_maskImage, &m_opticalFlow})
        if (input->GetNumLinks() > 0 && input->GetNode(0) && input->GetNode(0)->IsKindOf(VideoProcessingBaseNode::kTypeId))
            out.PushBack(input->GetNode(0));
    VideoProcessingBaseNode::GetImageInputs(out);
    return int32_t(out.GetCount() - before);
}

VideoRefineMaskSegmentationNode::VideoRefineMaskSegmentationNode()
{
    Scenegraph::DeclareParameters(*this, kVideoRefineMaskSegmentationNodeParameters);
}

void VideoRefineMaskSegmentationNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                   D3D11::RenderTarget* inColour)
{
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    D3D11::Texture* input = TextureOf(inColour);
    if (!cache || !input || !m_segmentationShader.GetEffect()) return;
    GpuMarker marker("RefineMaskSegmentation");
    m_maskImage.Resolve();
    m_opticalFlow.Resolve();
    // Either texture may be null; both cases have their own path below.
    D3D11::Texture* mask = m_maskImage.GetTextureAndTransform(context, nullptr);
    D3D11::Texture* velocity = m_opticalFlow.GetMotionTexture(context);

    const int32_t width = int32_t(input->GetWidth()), height = int32_t(input->GetHeight());
    D3D11::RenderTarget* a = cache->GetRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::RenderTarget* b = cache->GetRenderTarget(width, height, Gpu::FORMAT_R16G16_FLOAT, 1);
    if (!a || !b) {
        RefineMaskGiveBack(a);
        RefineMaskGiveBack(b);
        return;
    }
    // A kept mask of another size is dropped. The kept velocity needs no check of its own, because
    // the reprojection below requires both.
    if (m_refinedMask && (m_refinedMask->GetWidth() != input->GetWidth() ||
                          m_refinedMask->GetHeight() != input->GetHeight()))
        RefineMaskGiveBack(m_refinedMask);

    if (velocity) {
        m_segmentationShader.CopyFiltered(b, velocity);
    } else {
        // Zero motion is still kept at the end, so after a frame without velocities the next one
        // reprojects the mask in place.
        b->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    }
    VisionProcessingUtils& vision = GetVisionUtils();
    if (mask) {
        m_segmentationShader.CopyFiltered(a, mask);
    } else {
        // Index 3 selects alpha, so the input's alpha fills red, green and blue of the rough mask.
        const int32_t alphaAsGrey[4] = {3, 3, 3, 5};
        vision.SwizzleToTarget(a, input, context, alphaAsGrey);
    }

    // The last refined mask, carried along the last velocities, steadies
    // the new rough mask.
    if (m_refinedMask && m_refinedVelocity) {
        // Steadying is optional: without a spare target the rough mask goes on as it is.
        if (D3D11::RenderTarget* r = cache->GetRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1)) {
            m_segmentationShader.ReprojectWithVelocity(r, mask, m_refinedMask->GetTexture(),
                                                       m_refinedVelocity->GetTexture());
            const float keep[4] = {1, 1, 1, 0.98f};
            vision.BlendTarget(a, r->GetTexture(), context, 1, keep);
            cache->UnlockRenderTarget(r);
        }
    }

    // At least one refinement runs even when the setting is 0 or negative.
    const int32_t iterations = std::clamp(m_iterations, 1, kMaxIterations);
    const int32_t levels = std::clamp(m_levels, 1, SegmentationShader::kMaxLevels);
    const float sharpness = m_edgeSharpness.GetValue();
    GpuMarker maskMarker("SegmentMask");
    for (int32_t i = 0; i < iterations; ++i) {
        // Each round starts from the mask of the round before, while the input image stays the
        // guide.
        D3D11::RenderTarget* refined = m_segmentationShader.RefineMask(sharpness, input, a->GetTexture(), levels);
        // The kept mask and velocity are not touched on this way out, so they still serve as
        // history for the next frame.
        if (!refined) {
            // Without the refinement there is no output this frame.
            RefineMaskGiveBack(a);
            RefineMaskGiveBack(b);
            return;
        }
        // The old mask can go back only now, after the refinement has read it.
        RefineMaskGiveBack(a);
        a = refined;
    }
    if (velocity) {
        // The guide combines the refined mask with the input, so this has to follow the mask loop.
        // Without a guide target the velocities stay unrefined.
        if (D3D11::RenderTarget* guide = cache->GetRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1)) {
            m_segmentationShader.OutputMask(guide, a->GetTexture(), input);
            GpuMarker velocityMarker("SegmentVelocities");
            for (int32_t i = 0; i < iterations; ++i) {
                D3D11::RenderTarget* refined =
                        m_segmentationShader.RefineVelocity(sharpness, guide->GetTexture(), b->GetTexture(), levels);
                // Unlike a failed mask refinement this does not end the frame: b keeps the last
                // good velocities.
                if (!refined) break;
                RefineMaskGiveBack(b);
                b = refined;
            }
            cache->UnlockRenderTarget(guide);
        }
    }

    // The reprojection above was the last reader of the old velocity. A clone is kept because b
    // itself goes back to the cache below.
    RefineMaskGiveBack(m_refinedVelocity);
    m_refinedVelocity = vision.CloneTarget(b->GetTexture(), context);
    // Mode 2 outputs the velocities and mode 0 the mask. Any other value leaves outColour alone,
    // but the history is still updated.
    if (m_outputMode == 2) {
        if ((outColour = cache->GetRenderTarget(int32_t(b->GetWidth()), int32_t(b->GetHeight()),
                                                Gpu::FORMAT_R8G8B8A8_UNORM, 1)))
            m_segmentationShader.OutputVelocity(outColour, b->GetTexture());
    }
    RefineMaskGiveBack(m_refinedMask);
    m_refinedMask = vision.CloneTarget(a->GetTexture(), context);
    // A second clone, so the output and the kept mask do not share a target that would be given
    // back twice.
    if (m_outputMode == 0) outColour = vision.CloneTarget(a->GetTexture(), context);
    RefineMaskGiveBack(a);
    RefineMaskGiveBack(b);
}

} // namespace Tessarine::Fwd
