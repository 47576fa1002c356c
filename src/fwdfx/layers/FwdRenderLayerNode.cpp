/*
 * Exposes a render layer's blend mode, alpha, composition order, depth buffer and lighting
 * switches as properties of a document node. The constructor ties the constant row table to the
 * embedded m_node, and ApplyProperties runs the base step before forcing full resolution on the
 * node being applied to.
 */
#include "fwdfx/layers/FwdRenderLayerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kRenderLayerNodeAttributes = "Attributes";
using Request = FXBase::PropertyRequest;

// The list has no entry 7; a document's 7 is still passed on.
constexpr FXBase::PropertyChoice kBlendModes[] = {{0, "Solid"},
                                                  {1, "Blend"},
                                                  {2, "Blend With Alpha Channel"},
                                                  {3, "Blend With Clipped Alpha Channel"},
                                                  {4, "Blend With Luminance As Alpha"},
                                                  {5, "Blend With Clipped Luminance As Alpha"},
                                                  {6, "Additive"},
                                                  {8, "Blend - Unmul Alpha"}};
using L = Fwd::RenderLayerNode;
using LayerRow = FXBase::PropertyRow<L>;
// The rows name fields by member pointer rather than by address, so one constant table serves
// every instance; the constructor supplies the node. The blend mode's "2" is the entry "Blend With
// Alpha Channel" in kBlendModes.
constexpr LayerRow kRenderLayerNodeRows[] = {
        LayerRow{kRenderLayerNodeAttributes, "Layer Blend Mode", "2"}.Copies(&L::m_layerBlendMode).NumberedChoices(kBlendModes),
        LayerRow{kRenderLayerNodeAttributes, "Layer Alpha", "1"}.Drives(&L::m_alpha),
        LayerRow{kRenderLayerNodeAttributes, "Composition Order", "0"}.Drives(&L::m_compositeOrder),
        LayerRow{kRenderLayerNodeAttributes, "Own Depth Buffer", "0"}.Copies(&L::m_ownDepthBuffer).Widget(Request::WIDGET_CHECKBOX),
        LayerRow{kRenderLayerNodeAttributes, "Deferred Lighting Enabled", "1"}
                .Copies(&L::m_deferredLighting)
                .Widget(Request::WIDGET_CHECKBOX),
};

} // namespace

FwdRenderLayerNode::FwdRenderLayerNode() : FwdBaseModifier("Render Layer")
{
    BindSceneNode(&m_node);
    SetColour(0xF5F5F5);
    SetNodeShape(2);
    SetName("Render Layer");
    FXBase::AddPropertyRows(*this, kRenderLayerNodeRows, m_node);
}

FwdRenderLayerNode::~FwdRenderLayerNode()
{
    // Members are destroyed before the base class, so the base must drop its pointer to m_node
    // here.
    BindSceneNode(nullptr);
}

void FwdRenderLayerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::RenderLayerNode* node = &FXBase::ApplyTargetOf<Fwd::RenderLayerNode>(target, m_node);
    FwdBaseModifier::ApplyProperties(target);
    // Set after the base step, so that 0 stands whatever that step left in the field. No row of
    // the table offers this setting.
    node->m_halfResolution = 0;
}

} // namespace Tessarine::FwdFX
