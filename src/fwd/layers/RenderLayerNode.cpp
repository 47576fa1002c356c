/*
 * Renders the children into the embedded layer and hands that layer to the render manager for
 * compositing. RenderChildren registers the layer if it is not in use yet, copies the node's
 * settings into it, gathers its lights, and runs the children while the context points at the
 * layer. Afterwards ComputeLayerBounds measures what they queued. CollectLayerLights is static
 * because RenderToSurfacesNode fills its own layer with it too.
 */
#include "fwd/layers/RenderLayerNode.h"

#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <cfloat>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_renderLayerNodeParametersListed =
        Scenegraph::ListParameterTable("RenderLayerNode", kRenderLayerNodeParameters);

// Grows the box to take in the bounds, both stored as three minima followed by three maxima.
void ExtendBox(float box[6], const float bounds[6])
{
    for (int j = 0; j < 3; ++j) {
        box[j] = std::min(box[j], bounds[j]);
        box[j + 3] = std::max(box[j + 3], bounds[j + 3]);
    }
}

} // namespace

RenderLayerNode::RenderLayerNode()
    : m_affectingLights("Affecting Lights", Scenegraph::NodeInput::kMaxLinks)
    , m_excludedLights("Excluded Lights", Scenegraph::NodeInput::kMaxLinks)
{
    Scenegraph::NameParameters(*this, kRenderLayerNodeParameters);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_layer.m_ownerNode = this;
    ResetDrawnBounds();
}

RenderLayerNode::~RenderLayerNode() { m_layer.ReleaseTargets(); }

// The reversed box is the neutral start for ExtendBox: the first bounds replace it entirely, as
// min(FLT_MAX, -2) is -2 and max(-FLT_MAX, 3) is 3.
void RenderLayerNode::ResetDrawnBounds()
{
    for (int j = 0; j < 3; ++j) {
        m_drawnBounds[j] = FLT_MAX;
        m_drawnBounds[j + 3] = -FLT_MAX;
    }
}

// The count returned must match the inputs pushed: two here plus those of the base.
int32_t RenderLayerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectingLights);
    out.PushBack(&m_excludedLights);
    return 2 + BaseNode::GetNodeInputs(out);
}

// Linked lights are taken by type alone, while child lights must also be enabled and in range at
// the given time. Duplicates are not filtered: a child light that is also linked to the affecting
// input appears twice. A light linked to both inputs lands in both lists.
void RenderLayerNode::CollectLayerLights(RenderLayer& layer, Scenegraph::BaseNode& owner,
                                         Scenegraph::NodeInput& affecting, Scenegraph::NodeInput& excluded, float time)
{
    using Scenegraph::LightNode;
    // Emptied first because the lists are rebuilt at each call; otherwise lights of earlier frames
    // would pile up.
    layer.m_affectingLights.SetCount(0);
    layer.m_excludedLights.SetCount(0);
    auto appendLinked = [](Scenegraph::NodeInput& input, DynamicArray<LightNode*>& list) {
        for (uint32_t i = 0; i < input.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = input.GetNode(i);
            if (node && node->IsKindOf(LightNode::kTypeId)) list.PushBack(static_cast<LightNode*>(node));
        }
    };
    appendLinked(affecting, layer.m_affectingLights);
    appendLinked(excluded, layer.m_excludedLights);
    for (uint32_t i = 0; i < owner.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = owner.GetChild(i);
        if (child && child->m_enabled && child->IsInRangeAt(time) && child->IsKindOf(LightNode::kTypeId))
            layer.m_affectingLights.PushBack(static_cast<LightNode*>(child));
    }
}

void RenderLayerNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* baseContext,
                                     Scenegraph::BaseRenderManager* baseManager)
{
    if (GetNumChildren() == 0 || !m_enabled || !baseContext || !baseManager) return;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    RenderLayer& layer = m_layer;

    // The first layer's background colour, but transparent: where the
    // children draw nothing the layers below show through.
    if (manager->GetRenderLayerCount() > 0) {
        // With no layer registered yet this is skipped and the clear colour keeps its previous
        // value. Only the three colour components are copied, since alpha is forced to 0.
        const RenderLayer* first = manager->GetRenderLayer(0);
        std::copy(first->m_clearColour, first->m_clearColour + 3, layer.m_clearColour);
        layer.m_clearColour[3] = 0.0f;
    }
    // A non-zero count means the layer is already in use, so a repeated call updates its settings
    // without registering it a second time.
    if (layer.m_usageRefCount == 0) {
        ResetDrawnBounds();
        layer.m_enabled = true;
        manager->AddRenderLayer(&layer);
    }

    layer.m_halfResolution = m_halfResolution != 0;
    layer.m_ownDepthBuffer = m_ownDepthBuffer != 0;
    layer.m_alpha = m_alpha.GetValue();
    layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z);
    layer.m_blendMode = m_layerBlendMode;
    layer.m_deferred = m_deferredLighting != 0;
    layer.m_volumetricLighting = nullptr;
    layer.m_blendOntoTarget = true;
    layer.m_lightingEnabled = 1;
    // The order dominates and the layer id breaks ties: order 2 with id 5 gives 2005, and order 2
    // with id 6 gives 2006. This holds for whole orders while ids stay below 1000.
    layer.m_compositeKey = m_compositeOrder.GetValue() * 1000.0f + float(layer.m_layerId);
    RenderContext::CopyCameraData(layer.m_viewState, context->m_sourceViewState);
    layer.m_multisample = manager->m_msaa ? 1 : 0;

    CollectLayerLights(layer, *this, m_affectingLights, m_excludedLights, context->m_time);

    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    context->m_currentRenderLayer = &layer;
    context->m_layerId = layer.m_layerId;
    BaseNode::RenderChildren(parent, context, manager);
    // Has to follow the children, whose elements are in the manager's queues only once they have
    // rendered.
    ComputeLayerBounds(manager);
    context->m_currentRenderLayer = previousLayer;
    context->m_layerId = previousLayer ? previousLayer->m_layerId : 0;
}

// Scans both queues and picks elements by layer id, so it needs no list of its own. With no
// manager or no matching element the box stays reversed, and that empty box is copied to the layer
// as well.
void RenderLayerNode::ComputeLayerBounds(RenderManager* manager)
{
    ResetDrawnBounds();
    if (manager) {
        for (int32_t i = 0; i < manager->GetMeshElementCount(); ++i)
            if (const RenderElement* e = manager->GetMeshElement(i); e->GetLayerId() == m_layer.m_layerId)
                ExtendBox(m_drawnBounds, e->m_worldBounds);
        for (int32_t i = 0; i < manager->GetEffectElementCount(); ++i)
            if (const RenderElement* e = manager->GetEffectElement(i); e->GetLayerId() == m_layer.m_layerId)
                ExtendBox(m_drawnBounds, e->m_worldBounds);
    }
    std::copy(m_drawnBounds, m_drawnBounds + 6, m_layer.m_bounds);
}

} // namespace Tessarine::Fwd
