/*
 * Filters the chain's image by finding edges, filling regions between them, extracting detail,
 * lighting or making normals. A ProcessImage passes its input and the node's current envelope
 * values to the shared vision utilities and hands the result back in outColour; with no input it
 * leaves outColour alone. Intermediate targets are locked in the render target cache, so they go
 * back through EdgeFilterReturn once the last pass reading them has been issued. The two fills
 * share GetEdgeImage, which takes a linked node's kept output or else builds edges from the input.
 */
#include "fwd/video/VideoEdgeFilterNodes.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoEdgeDetectNodeListed =
        Scenegraph::ListParameterTable("VideoEdgeDetectNode", kVideoEdgeDetectNodeParameters);
[[maybe_unused]] const bool g_videoCalculateEdgeDensityNodeListed =
        Scenegraph::ListParameterTable("VideoCalculateEdgeDensityNode", kVideoCalculateEdgeDensityNodeParameters);
[[maybe_unused]] const bool g_videoExtractDetailNodeListed =
        Scenegraph::ListParameterTable("VideoExtractDetailNode", kVideoExtractDetailNodeParameters);
[[maybe_unused]] const bool g_videoFloodFillNodeListed =
        Scenegraph::ListParameterTable("VideoFloodFillNode", kVideoFloodFillNodeParameters);
[[maybe_unused]] const bool g_videoRaycastFillNodeListed =
        Scenegraph::ListParameterTable("VideoRaycastFillNode", kVideoRaycastFillNodeParameters);
[[maybe_unused]] const bool g_videoRaymarchLightingNodeListed =
        Scenegraph::ListParameterTable("VideoRaymarchLightingNode", kVideoRaymarchLightingNodeParameters);
[[maybe_unused]] const bool g_videoGenerateNormalMapNodeListed =
        Scenegraph::ListParameterTable("VideoGenerateNormalMapNode", kVideoGenerateNormalMapNodeParameters);

} // namespace

using namespace VideoFilterSupport;

namespace {

// Unlocks a target in the device's cache. A null target, or a missing device or cache, makes this
// do nothing, so callers can pass on whatever a pass gave them without testing it.
void EdgeFilterReturn(D3D11::RenderTarget* target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (target && device && device->GetRenderTargetCache()) device->GetRenderTargetCache()->UnlockRenderTarget(target);
}

// The type test has to come before the static cast. Null and nodes of other kinds both give null,
// so callers need one test only.
VideoProcessingBaseNode* EdgeFilterAsVideo(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId) ? static_cast<VideoProcessingBaseNode*>(node)
                                                                    : nullptr;
}

} // namespace

// ---- Edge Detect

void VideoEdgeDetectNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                       D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    if (!input) return;
    VisionProcessingUtils& utils = GetVisionUtils();
    const float threshold = m_threshold.GetValue(), scale = m_scale.GetValue();
    switch (m_mode) {
    case 0:
        // The width applies to this mode only; the two Sobel modes do not take it.
        outColour = utils.EdgeDetect(input, context, m_width, threshold, scale, 1.0f);
        break;
    case 1:
        outColour = utils.EdgeDetectSobel(input, context, threshold, scale, 1.0f);
        break;
    case 2: {
        // This mode needs two steps: the gradient in X and Y first, then a pass that thins the
        // edges using both that gradient and the original input.
        D3D11::RenderTarget* gradient = utils.EdgeDetectSobelXY(input, context, threshold, scale);
        if (!gradient) return;
        outColour = utils.NonMaximalSupressEdges(gradient->GetTexture(), input, context, threshold, scale, 1.0f);
        // The gradient is scratch and goes back after the thinning pass has read it.
        EdgeFilterReturn(gradient);
        break;
    }
    // A mode outside 0 to 2 gives no output.
    default:
        break;
    }
}

VideoEdgeDetectNode::VideoEdgeDetectNode() { Scenegraph::DeclareParameters(*this, kVideoEdgeDetectNodeParameters); }

// ---- Calculate Edge Density

void VideoCalculateEdgeDensityNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                 D3D11::RenderTarget* inColour)
{
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().CalculateEdgeDensity(m_areaScale.GetValue(), input, context,
                                                          m_threshold.GetValue(), m_scale.GetValue());
}

VideoCalculateEdgeDensityNode::VideoCalculateEdgeDensityNode()
{
    Scenegraph::DeclareParameters(*this, kVideoCalculateEdgeDensityNodeParameters);
}

// ---- Extract Detail

void VideoExtractDetailNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                          D3D11::RenderTarget* inColour)
{
    if (m_blurLevels <= 0 || !inColour) return;
    VisionProcessingUtils& utils = GetVisionUtils();
    const int32_t levels = std::min(m_blurLevels, kMaxLevels);
    D3D11::RenderTarget* level = inColour;
    // Each round blurs the current level twice to get the next one. With 3 levels the input gives
    // L1, L1 gives L2 and L2 gives L3, and the output is the difference of L2 and L3. With 1 level
    // it is the input against its own double blur.
    for (int32_t i = 0; i < levels; ++i) {
        D3D11::RenderTarget* once = utils.DirectBlur(level->GetTexture(), context);
        D3D11::RenderTarget* twice = once ? utils.DirectBlur(once->GetTexture(), context) : nullptr;
        // Only the second blur reads this target, so it goes back here whether or not that blur
        // succeeded.
        EdgeFilterReturn(once);
        // Stopping early leaves outColour unset, because the difference is taken in the last round
        // only.
        if (!twice) break;
        // The difference reads both levels, so it must come before the older one is returned
        // below.
        if (i == levels - 1)
            outColour = utils.DifferenceWeightAlpha(m_differenceScale.GetValue(), level->GetTexture(),
                                                    twice->GetTexture(), context);
        // The first level is inColour, which belongs to the caller and must not be unlocked here.
        if (level != inColour) EdgeFilterReturn(level);
        level = twice;
    }
    // Returns the last blurred level after a full loop and after an early stop alike. If the first
    // round failed, level is still inColour and nothing is due.
    if (level != inColour) EdgeFilterReturn(level);
}

VideoExtractDetailNode::VideoExtractDetailNode()
{
    Scenegraph::DeclareParameters(*this, kVideoExtractDetailNodeParameters);
}

// ---- the fills

void VideoEdgeFillBaseNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // Every linked video node is asked for its output before this node renders, so that
    // GetEdgeImage can find a kept image.
    for (uint32_t i = 0; i < m_edgeImage.GetNumLinks(); ++i)
        if (VideoProcessingBaseNode* video = EdgeFilterAsVideo(m_edgeImage.GetNode(i))) video->m_outputRequested = 1;
    VideoProcessingBaseNode::Render(context, manager);
}

int32_t VideoEdgeFillBaseNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_edgeImage);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// A linked node's image is only lent, and *built then stays null. Edges made here are handed over
// through *built, and the caller must return that target after its last use. The result is null
// when a pass failed.
D3D11::Texture* VideoEdgeFillBaseNode::GetEdgeImage(RenderContext* context, D3D11::Texture* input, float threshold,
                                                    D3D11::RenderTarget** built)
{
    *built = nullptr;
    // Only the first link supplies the edges, although Render asks all linked nodes for output.
    if (m_edgeImage.GetNumLinks() > 0)
        if (VideoProcessingBaseNode* video = EdgeFilterAsVideo(m_edgeImage.GetNode(0))) {
            // The request is repeated even if nothing is kept yet; this run then falls through and
            // builds its own edges.
            video->m_outputRequested = 1;
            if (video->HasKeptOutput()) return video->GetKeptOutput()->GetTexture();
        }
    VisionProcessingUtils& utils = GetVisionUtils();
    // Detection is followed by one dilation over 3 x 3 pixels, so an edge one pixel wide comes out
    // three wide, which closes small gaps that a fill could pass through.
    D3D11::RenderTarget* edges = utils.EdgeDetect(input, context, 1, threshold, 50.0f, 1.0f);
    if (!edges) return nullptr;
    *built = utils.Dilate(edges->GetTexture(), context, nullptr, 1.0f, 0);
    // The thin edges are no longer needed, even if the dilation gave nothing.
    EdgeFilterReturn(edges);
    return TextureOf(*built);
}

void VideoFloodFillNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    if (!input) return;
    D3D11::RenderTarget* built = nullptr;
    D3D11::Texture* edges = GetEdgeImage(context, input, m_edgeThreshold.GetValue(), &built);
    // A negative area counts as 0, so -5 fills like 0.
    outColour = GetVisionUtils().FloodFill(input, edges, std::max(m_area, 0), context, 0.5f);
    // built is null when the edges came from a linked node, so that node's kept image is not
    // unlocked here.
    EdgeFilterReturn(built);
}

VideoFloodFillNode::VideoFloodFillNode() { Scenegraph::DeclareParameters(*this, kVideoFloodFillNodeParameters); }

void VideoRaycastFillNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                        D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    if (!input) return;
    D3D11::RenderTarget* built = nullptr;
    // The edge threshold is fixed at 0.1 here, where the flood fill takes it from a parameter.
    D3D11::Texture* edges = GetEdgeImage(context, input, 0.1f, &built);
    outColour = GetVisionUtils().RaycastFill(input, edges, context, m_maxRayDistance.GetValue(),
                                             m_interiorThreshold.GetValue(), m_rayDensity.GetValue());
    EdgeFilterReturn(built);
}

VideoRaycastFillNode::VideoRaycastFillNode() { Scenegraph::DeclareParameters(*this, kVideoRaycastFillNodeParameters); }

// ---- Raycast Lighting

void VideoRaymarchLightingNode::GetLight(float position[3], float colour[4]) const
{
    // These defaults, a white light at the origin, hold when nothing is linked or the first link
    // is not a light. A light without instances keeps the origin but still supplies its colour.
    position[0] = position[1] = position[2] = 0.0f;
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
    Scenegraph::BaseNode* node = m_light.GetNumLinks() > 0 ? m_light.GetNode(0) : nullptr;
    if (!node || !node->IsKindOf(Scenegraph::LightNode::kTypeId)) return;
    auto* light = static_cast<Scenegraph::LightNode*>(node);
    if (light->GetNumInstances() > 0) {
        // Only the first instance counts. Its position is the translation in the fourth row of the
        // world matrix.
        const Core::Matrix44& world = light->GetInstance(0).world;
        position[0] = world.m[3][0];
        position[1] = world.m[3][1];
        position[2] = world.m[3][2];
    }
    // Red, green and blue come from the light, while the fourth component keeps its default of 1.
    colour[0] = light->m_colourR.GetValue();
    colour[1] = light->m_colourG.GetValue();
    colour[2] = light->m_colourB.GetValue();
}

void VideoRaymarchLightingNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                             D3D11::RenderTarget* inColour)
{
    D3D11::Texture* input = TextureOf(inColour);
    if (!input) return;
    float position[3], colour[4];
    GetLight(position, colour);
    // Absorption per channel is passed beside the overall m_absorbtion value, not multiplied into
    // it here.
    const float absorb[3] = {m_absorbRed.GetValue(), m_absorbGreen.GetValue(), m_absorbBlue.GetValue()};
    outColour = GetVisionUtils().RaycastLighting(input, context, m_maxRayDistance.GetValue(), m_absorbtion.GetValue(),
                                                 m_depthScale.GetValue(), position, colour, absorb);
}

VideoRaymarchLightingNode::VideoRaymarchLightingNode()
{
    Scenegraph::DeclareParameters(*this, kVideoRaymarchLightingNodeParameters);
}

int32_t VideoRaymarchLightingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The light is listed as a node input along with the base's own; the 1 below counts it.
    out.PushBack(&m_light);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

// ---- Generate Normal Map

void VideoGenerateNormalMapNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                              D3D11::RenderTarget* inColour)
{
    // The axis scales are fixed at 1, which leaves m_depthScale as the one adjustable value of
    // this pass.
    static const float kNormalScale[3] = {1.0f, 1.0f, 1.0f};
    if (D3D11::Texture* input = TextureOf(inColour))
        outColour = GetVisionUtils().GenerateNormalMap(input, context, m_depthScale.GetValue(), kNormalScale);
}

VideoGenerateNormalMapNode::VideoGenerateNormalMapNode()
{
    Scenegraph::DeclareParameters(*this, kVideoGenerateNormalMapNodeParameters);
}

} // namespace Tessarine::Fwd
