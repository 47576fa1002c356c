/*
 * Gives the children a render layer and an overlay pass of their own for the frame. RenderChildren
 * claims a free pass, points it at the embedded layer, registers that layer with the manager, and
 * then runs the children with the context switched to the layer and to a camera child if there is
 * one. The context's layer and camera are put back before it returns, so siblings rendered later
 * are not affected.
 */
#include "fwd/layers/OverlayLayerNode.h"

#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/cameras/BaseCameraNode.h"

namespace Tessarine::Fwd {

OverlayLayerNode::OverlayLayerNode()
{
    m_layer.m_ownerNode = this;
    m_layer.m_lightingEnabled = 1;
}

OverlayLayerNode::~OverlayLayerNode() { m_layer.ReleaseTargets(); }

void OverlayLayerNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* baseContext,
                                      Scenegraph::BaseRenderManager* baseManager)
{
    // Reset ahead of the early returns, so a frame that draws nothing does not report the pass of
    // an earlier one.
    m_registeredThisFrame = false;
    m_passType = 0;
    if (!m_enabled || GetNumChildren() == 0 || !baseContext || !baseManager) return;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);

    // With 16 and 17 taken the search stops at 18. With all 64 taken it ends at 80, past the last
    // pass, and the method returns.
    int32_t passType = kFirstOverlayPass;
    while (passType <= kLastOverlayPass && manager->GetRenderPass(passType)) ++passType;
    if (passType > kLastOverlayPass) return;
    RenderPass* pass = manager->GetOrCreateRenderPass(passType);
    if (!pass) return;
    // The number also orders composition: pass 16 gives the key 10000016, which a float still
    // holds exactly, so neighbouring passes keep distinct keys.
    m_passType = passType;
    pass->m_targetLayer = &m_layer;
    pass->m_allLayers = 0;

    // Cleared depth: the overlay gets a depth buffer of its own, so nothing
    // of the scene hides it.
    m_layer.m_ownDepthBuffer = m_clearDepth != 0;
    m_layer.m_multisample = manager->m_msaa ? 1 : 0;
    // Overlays are composed last, over every layer, in the order of their passes.
    m_layer.m_compositeKey = kOverlayCompositeKey + float(passType);
    m_layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z);
    RenderContext::CopyCameraData(m_layer.m_viewState, context->m_sourceViewState);
    manager->AddRenderLayer(&m_layer);
    m_registeredThisFrame = true;

    Scenegraph::BaseCameraNode* const savedCamera = context->m_camera;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(Scenegraph::BaseCameraNode::kTypeId)) continue;
        auto* camera = static_cast<Scenegraph::BaseCameraNode*>(child);
        // The pass keeps this camera after the method returns, whereas the context gets its former
        // one back at the end.
        pass->m_camera = camera;
        context->m_camera = camera;
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->UpdateViewMatrices();
    }

    RenderLayer* const savedLayer = context->m_currentRenderLayer;
    context->m_layerId = m_layer.m_layerId;
    context->m_currentRenderLayer = &m_layer;
    BaseNode::RenderChildren(parent, context, manager);
    context->m_currentRenderLayer = savedLayer;
    // Id 0 stands for no current layer.
    context->m_layerId = savedLayer ? savedLayer->m_layerId : 0;

    context->m_camera = savedCamera;
    if (savedCamera) {
        context->m_view = savedCamera->m_view;
        context->m_projection = savedCamera->m_projection;
        context->UpdateViewMatrices();
    }
}

} // namespace Tessarine::Fwd
