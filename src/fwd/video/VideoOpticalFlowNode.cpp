/*
 * Estimates the motion between the previous and the current frame, keeping two borrowed targets
 * from call to call: the last frame and the last flow. Each call computes a raw flow, dilates it,
 * blends in the stored flow, stores the result unscaled and then writes the scaled output. The
 * first call has no previous frame, so it outputs null and only stores its input.
 */
#include "fwd/video/VideoOpticalFlowNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoOpticalFlowNodeListed =
        Scenegraph::ListParameterTable("VideoOpticalFlowNode", kVideoOpticalFlowNodeParameters);

} // namespace

VideoOpticalFlowNode::~VideoOpticalFlowNode()
{
    ReturnVideoTarget(m_previousFrame);
    ReturnVideoTarget(m_previousFlow);
}

VideoOpticalFlowNode::VideoOpticalFlowNode() { Scenegraph::NameParameters(*this, kVideoOpticalFlowNodeParameters); }

// With both targets gone the next call behaves like the first one: no flow and no output.
void VideoOpticalFlowNode::ReleaseFrameResources()
{
    VideoProcessingBaseNode::ReleaseFrameResources();
    ReturnVideoTarget(m_previousFrame);
    ReturnVideoTarget(m_previousFlow);
}

D3D11::RenderTarget* VideoOpticalFlowNode::RawFlow(RenderContext* context, D3D11::Texture* current,
                                                   D3D11::Texture* previous)
{
    VisionProcessingUtils& utils = GetVisionUtils();
    if (m_mode == MotionVectors) {
        // One vector per 8 x 8 block, brought back to the frame's scale.
        D3D11::RenderTarget* flow = utils.MotionVectorEstimate(current, previous, context);
        // Three upsampling steps undo the factor of 8: a flow 240 wide grows to 480, 960 and 1920.
        // A failed step leaves flow null, which ends the loop.
        for (int32_t i = 0; i < 3 && flow; ++i) {
            D3D11::RenderTarget* larger = utils.PyrUpsample(flow->GetTexture(), context);
            ReturnVideoTarget(flow);
            flow = larger;
        }
        return flow;
    }
    if (m_mode == HighSpeed) return utils.OpticalFlowSimple(current, previous, context);
    // Any mode other than the two above ends here, and only this path uses the level count.
    return utils.OpticalFlowTrack(current, previous, ClampLevels(m_levels), context);
}

void VideoOpticalFlowNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget* inColour)
{
    VisionProcessingUtils& utils = GetVisionUtils();
    outColour = nullptr;
    D3D11::RenderTarget* flow =
            m_previousFrame && inColour ? RawFlow(context, inColour->GetTexture(), m_previousFrame->GetTexture())
                                        : nullptr;
    if (flow) {
        // The count is clamped first, so -3 runs no pass and 100 runs 64. If a pass fails, the
        // frame has no flow.
        for (int32_t i = ClampDilatePasses(m_dilatePasses); i > 0 && flow; --i) {
            D3D11::RenderTarget* dilated = utils.DilateVelocities(flow->GetTexture(), context);
            ReturnVideoTarget(flow);
            flow = dilated;
        }
    }
    if (flow && m_previousFlow) {
        D3D11::RenderTarget* blended =
                utils.BlendOpticalFlow(m_previousFrameBlend.GetValue(), flow->GetTexture(),
                                       m_previousFlow->GetTexture(), m_directionalDependence.GetValue(), context);
        // A failed blend is not fatal: the unblended flow is used.
        if (blended) {
            ReturnVideoTarget(flow);
            flow = blended;
        }
    }
    // The old field is given back only after the blend has read it. This happens without a new
    // flow too, so GetFlowField does not return a stale one.
    ReturnVideoTarget(m_previousFlow);
    if (flow) {
        // Stored before scaling, so the output scale does not feed into the next frame's blend.
        m_previousFlow = CopyTarget(flow);
        const float scale = m_flowScale.GetValue();
        // The angle and magnitude output wins when both flags are set.
        if (m_outputAngleMagnitude) {
            outColour = utils.GetVelocityAngleMagnitude(scale, flow->GetTexture(), context);
        } else if (m_outputMagnitudes) {
            // inColour cannot be null here, as a flow is computed only with an input.
            outColour = utils.GetVelocityMagnitudes(scale, flow->GetTexture(), inColour->GetFormat(), context);
        } else {
            const D3D11::Texture* f = flow->GetTexture();
            outColour = BorrowVideoTarget(f->GetWidth(), f->GetHeight(), f->GetFormat());
            if (outColour) {
                const float colour[4] = {scale, scale, 1.0f, 1.0f};
                outColour->Clear(0.0f, 0.0f, 0.0f, 0.0f);
                utils.BlendTarget(outColour, flow->GetTexture(), context, 0, colour);
            }
        }
        ReturnVideoTarget(flow);
    }
    // Replaced last, since the flow above was computed from it. A call without input leaves none,
    // so the next call has no flow either.
    ReturnVideoTarget(m_previousFrame);
    if (inColour) m_previousFrame = CopyTarget(inColour);
}

} // namespace Tessarine::Fwd
