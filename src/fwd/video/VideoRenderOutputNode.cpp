/*
 * Draws the chain's image over the frame by one of two routes, chosen by the kind of the chain's
 * root source. For an ordinary source Render queues a full-screen element, and its callback copies
 * the kept output during the colour pass. For a rendered video source ProcessImage copies its
 * input straight onto the image of that pass. Both routes ask IsFedByRenderSource, with opposite
 * conditions, so that one chain is not drawn twice.
 */
#include "fwd/video/VideoRenderOutputNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/video/VideoRenderSourceNode.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// The pass that composes the frame's colour; the element's other passes
// (picking, glow and the like) get nothing.
constexpr int32_t kOutputColourPass = 1;

// The cast relies on Render having stored the node itself in m_callbackUser. Passes other than the
// colour pass draw nothing here and return the same false.
bool DrawVideoOutputCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager*, int32_t passType,
                             BaseShader*)
{
    if (user && passType == kOutputColourPass) static_cast<VideoRenderOutputNode*>(user)->DrawOutput(context);
    // The copy is drawn: the element draws nothing more.
    return false;
}

} // namespace

bool VideoRenderOutputNode::IsFedByRenderSource() const
{
    // A chain without a root source counts as not fed by a rendered one, so it takes the queued
    // route.
    Scenegraph::BaseNode* root = GetRootSource();
    return root && root->IsKindOf(VideoRenderSourceNode::kTypeId);
}

void VideoRenderOutputNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (m_enabled && context && manager) {
        m_fedByRenderSource = IsFedByRenderSource() ? 1 : 0;
        VisionProcessingUtils& vision = GetVisionUtils();
        BaseShader* effect = vision.GetMainEffect();
        if (effect && !m_fedByRenderSource) {
            if (EffectRenderElement* element =
                        manager->AddEffectRenderElement(context, vision.GetFullScreenTriangle(), effect)) {
                // The element is given the node's bare address, so the node must still exist when
                // the element is drawn.
                element->m_callback = &DrawVideoOutputCallback;
                element->m_callbackUser = this;
                element->m_node = this;
                // A full-screen triangle has no place in the scene, so there is nothing meaningful
                // to cull it by or to cast a shadow from.
                element->m_frustumCull = false;
                element->m_castsShadows = false;
            }
        }
    }
    // The base's Render runs even when the node is disabled or no element was queued.
    VideoProcessingBaseNode::Render(baseContext, baseManager);
}

void VideoRenderOutputNode::DrawOutput(RenderContext* context)
{
    // Until there is a kept output the element draws nothing.
    if (D3D11::RenderTarget* kept = GetKeptOutput()) GetVisionUtils().CopyToScreen(kept->GetTexture(), context);
}

D3D11::RenderTarget* VideoRenderOutputNode::PassImage() const
{
    // The layer the colour pass drew into (its composed image), else the
    // frame's own target.
    RenderManager* manager = RenderManager::GetInstance();
    RenderPass* pass = manager ? manager->GetRenderPass(kOutputColourPass) : nullptr;
    RenderLayer* layer = pass ? pass->m_targetLayer : nullptr;
    // The first sorted layer stands in only when the pass is missing or names no target layer. A
    // chosen layer without a composition buffer is not swapped for another: the frame's target is
    // used.
    if (!layer && manager && manager->GetRenderLayerCount() > 0) layer = manager->GetSortedRenderLayer(0);
    if (layer && layer->GetCompositionBuffer()) return layer->GetCompositionBuffer();
    return D3D11::RenderDevice::GetFrameRenderTarget();
}

void VideoRenderOutputNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                         D3D11::RenderTarget* inColour)
{
    m_outputRequested = 1;
    // Set before the early returns, so the children receive the image whether or not it is drawn
    // here.
    outColour = inColour;
    if (!inColour || !IsFedByRenderSource()) return;
    // The rendered video source's job runs after its pass: the copy goes
    // over the image that pass drew.
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* target = PassImage();
    // A failed push returns without popping, and no return lies between a successful push and its
    // pop, so the two stay paired.
    if (!device || !target || !device->PushRenderTargets(&target, 1, nullptr, false)) return;
    GetVisionUtils().CopyToScreen(inColour->GetTexture(), context);
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd
