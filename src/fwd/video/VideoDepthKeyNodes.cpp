/*
 * Feeds colour and depth textures to the shared vision passes for a colour key, a luminance image
 * and a surface mask. ProcessImages is the entry with the chain's second image at hand,
 * ProcessImage the one with colour alone; the key and luminance nodes bring both to the same pass,
 * and they differ in where the depth may come from. The input lists tell the chain which linked
 * nodes exist and which of them supply images. Without a colour texture the nodes return early and
 * leave the outputs untouched.
 */
#include "fwd/video/VideoDepthKeyNodes.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/video/VideoSourceChain.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoKinectColourKeyNodeListed =
        Scenegraph::ListParameterTable("VideoKinectColourKeyNode", kVideoKinectColourKeyNodeParameters);
[[maybe_unused]] const bool g_videoKinectLuminanceDepthNodeListed =
        Scenegraph::ListParameterTable("VideoKinectLuminanceDepthNode", kVideoKinectLuminanceDepthNodeParameters);
[[maybe_unused]] const bool g_videoKinectSurfaceMaskNodeListed =
        Scenegraph::ListParameterTable("VideoKinectSurfaceMaskNode", kVideoKinectSurfaceMaskNodeParameters);

} // namespace

using VideoFilterSupport::TextureOf;

namespace {

// The linked video node of an input, for the chain's ordering of siblings.
int32_t ListLinkedVideoNode(Scenegraph::NodeList& out, const ImageNodeInput& input)
{
    // Only the first link counts. The result is 0 or 1, the number of nodes added, so that callers
    // can sum it with the base class's count.
    Scenegraph::BaseNode* node = input.GetNumLinks() > 0 ? input.GetNode(0) : nullptr;
    if (!node || !node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return 0;
    out.PushBack(node);
    return 1;
}

} // namespace

D3D11::Texture* LinkedDepthTexture(const ImageNodeInput& input, const RenderContext* context)
{
    if (input.GetNumLinks() == 0) return nullptr;
    Scenegraph::BaseNode* node = input.GetNode(0);
    // The type is tested before any image is asked for, so a link to another kind of node gives
    // null here, and the caller decides whether to fall back on the chain's second image.
    if (!node || !node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return nullptr;
    if (D3D11::Texture* second = input.GetLinkSecondaryOutput(0, context)) return second;
    return input.GetLinkTexture(0, context, nullptr);
}

// ---- Kinect Colour Key

VideoKinectColourKeyNode::VideoKinectColourKeyNode()
{
    Scenegraph::DeclareParameters(*this, kVideoKinectColourKeyNodeParameters);
}

void VideoKinectColourKeyNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // The links are resolved before the base class renders, so that the requests for their images
    // are made ahead of the processing that reads them.
    for (ImageNodeInput* input : {&m_depthSource, &m_colourEdges, &m_depthEdges}) input->Resolve();
    VideoProcessingBaseNode::Render(context, manager);
}

int32_t VideoKinectColourKeyNode::GetImageInputs(Scenegraph::NodeList& out)
{
    // The depth edges input is left out because its image is not used; GetNodeInputs still reports
    // it as an input.
    return ListLinkedVideoNode(out, m_depthSource) + ListLinkedVideoNode(out, m_colourEdges) +
           VideoProcessingBaseNode::GetImageInputs(out);
}

int32_t VideoKinectColourKeyNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_depthSource);
    out.PushBack(&m_depthEdges);
    out.PushBack(&m_colourEdges);
    // The 3 has to match the number of inputs pushed above, as the base class adds only its own
    // count.
    return 3 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// Shared by both entry points, which differ only in the depth they pass and in what they do with
// the keyed depth. That depth comes back through outDepth as a target the caller has to hand on or
// return.
D3D11::RenderTarget* VideoKinectColourKeyNode::Key(RenderContext* context, D3D11::RenderTarget*& outDepth,
                                                   D3D11::Texture* colour, D3D11::Texture* depth)
{
    D3D11::Texture* edges = m_colourEdges.GetLinkTexture(0, context, nullptr);
    return GetVisionUtils().KinectColourKey(outDepth, colour, depth, edges, m_nearPlane.GetValue(),
                                            m_farPlane.GetValue(), m_maskOnly, m_clampDepth != 0, context);
}

void VideoKinectColourKeyNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                             D3D11::RenderTarget*& outSecond, D3D11::RenderTarget* inColour,
                                             D3D11::RenderTarget* inSecond)
{
    D3D11::Texture* colour = TextureOf(inColour);
    if (!colour) return;
    D3D11::Texture* depth = LinkedDepthTexture(m_depthSource, context);
    // The chain's second image steps in both when nothing is linked and when the link delivers no
    // texture. The luminance node is stricter and falls back only without a link.
    if (!depth) depth = TextureOf(inSecond);
    outColour = Key(context, outSecond, colour, depth);
}

void VideoKinectColourKeyNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                            D3D11::RenderTarget* inColour)
{
    D3D11::Texture* colour = TextureOf(inColour);
    if (!colour) return;
    // This entry has no second output to carry the keyed depth, so it is caught in a local and
    // returned once the key is done. The depth here is the link's main image, not its second
    // output.
    D3D11::RenderTarget* keyedDepth = nullptr;
    outColour = Key(context, keyedDepth, colour, m_depthSource.GetLinkTexture(0, context, nullptr));
    ReturnVideoTarget(keyedDepth);
}

// ---- Luminance From Depth

VideoKinectLuminanceDepthNode::VideoKinectLuminanceDepthNode()
{
    Scenegraph::DeclareParameters(*this, kVideoKinectLuminanceDepthNodeParameters);
}

int32_t VideoKinectLuminanceDepthNode::GetImageInputs(Scenegraph::NodeList& out)
{
    return ListLinkedVideoNode(out, m_depthSource) + VideoProcessingBaseNode::GetImageInputs(out);
}

int32_t VideoKinectLuminanceDepthNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_depthSource);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

void VideoKinectLuminanceDepthNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                  D3D11::RenderTarget*&, D3D11::RenderTarget* inColour,
                                                  D3D11::RenderTarget* inSecond)
{
    D3D11::Texture* input = TextureOf(inColour);
    if (!input) return;
    D3D11::Texture* depth = LinkedDepthTexture(m_depthSource, context);
    // A linked source that has no texture is not replaced by the chain's depth: the null goes on
    // to the pass. Only an input without links uses the second image.
    if (!depth && m_depthSource.GetNumLinks() == 0) depth = TextureOf(inSecond);
    outColour = GetVisionUtils().DepthToLuminance(input, depth, context, m_nearPlane.GetValue(), m_farPlane.GetValue(),
                                                  m_falloff.GetValue(), m_invert != 0);
}

void VideoKinectLuminanceDepthNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                 D3D11::RenderTarget* inColour)
{
    D3D11::RenderTarget* second = nullptr;
    // With no second image passed in, the depth can come only from the link. ProcessImages does
    // not write its second output, so the local stays null and there is nothing to return.
    ProcessImages(context, outColour, second, inColour, nullptr);
}

// ---- Kinect Surface Mask

VideoKinectSurfaceMaskNode::VideoKinectSurfaceMaskNode()
{
    Scenegraph::DeclareParameters(*this, kVideoKinectSurfaceMaskNodeParameters);
}

int32_t VideoKinectSurfaceMaskNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// The three squares sum to 1, so the result needs no normalising. Heading 0 and pitch 0 give (0,
// 0, 1), heading 90 gives (1, 0, 0), and pitch 90 with heading 0 gives (0, -1, 0), each up to
// rounding: a positive pitch points the vector down the Y axis.
void VideoKinectSurfaceMaskNode::SurfaceDirection(float headingDegrees, float pitchDegrees, float out[3])
{
    const double h = double(headingDegrees) * Scenegraph::Envelope::kDegreesToRadians;
    const double p = double(pitchDegrees) * Scenegraph::Envelope::kDegreesToRadians;
    out[0] = float(std::sin(h) * std::cos(p));
    out[1] = float(-std::sin(p));
    out[2] = float(std::cos(h) * std::cos(p));
}

void VideoKinectSurfaceMaskNode::ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour,
                                               D3D11::RenderTarget*&, D3D11::RenderTarget* inColour,
                                               D3D11::RenderTarget* inSecond)
{
    Core::Matrix44 box;
    // The linked node's world matrix serves as the box. Without a link, or when the link has no
    // node, a box scaled by 1000 on each axis takes its place.
    if (Scenegraph::BaseNode* node = m_boundingBox.GetNumLinks() > 0 ? m_boundingBox.GetNode(0) : nullptr)
        box = node->m_worldMatrix;
    else
        box.SetScale(1000.0f, 1000.0f, 1000.0f);
    float direction[3];
    SurfaceDirection(m_surfaceHeading.GetValue(), m_surfacePitch.GetValue(), direction);
    D3D11::Texture* colour = TextureOf(inColour);
    D3D11::Texture* depth = TextureOf(inSecond);
    // Tested before a target is borrowed, so this return has nothing to give back.
    if (!colour || !depth) return;
    outColour = BorrowVideoTarget(colour->GetWidth(), colour->GetHeight(), colour->GetFormat());
    // The pass takes the reciprocal of the falloff: 10 becomes 0.1. Zero and negative values are
    // raised to 0.01 first, which caps the factor at 100 and keeps the division away from zero.
    GetVisionUtils().KinectSurfaceMask(outColour, colour, depth, box, direction,
                                       1.0f / std::max(m_falloff.GetValue(), kMinFalloff), context);
}

} // namespace Tessarine::Fwd
