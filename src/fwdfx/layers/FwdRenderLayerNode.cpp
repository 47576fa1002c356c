#include "fwdfx/layers/FwdRenderLayerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    // The list has no entry 7; a document's 7 is still passed on.
    static const std::vector<PropertyAnswer> answers = {
        {"Layer Blend Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "Solid"},
          {1, "Blend"},
          {2, "Blend With Alpha Channel"},
          {3, "Blend With Clipped Alpha Channel"},
          {4, "Blend With Luminance As Alpha"},
          {5, "Blend With Clipped Luminance As Alpha"},
          {6, "Additive"},
          {8, "Blend - Unmul Alpha"}},
         {}},
        {"Own Depth Buffer", Request::WIDGET_CHECKBOX, {}, {}},
        {"Deferred Lighting Enabled", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdRenderLayerNode::FwdRenderLayerNode() : FwdBaseModifier("Render Layer")
{
    BindSceneNode(&m_node);
    SetColour(0xF5F5F5);
    SetNodeShape(2);
    SetName("Render Layer");
    AddIntProperty(kAttributes, "Layer Blend Mode", "2", &m_layerBlendMode);
    AddFloatProperty(kAttributes, "Layer Alpha", "1", &m_layerAlpha);
    AddFloatProperty(kAttributes, "Composition Order", "0", &m_compositionOrder);
    AddIntProperty(kAttributes, "Own Depth Buffer", "0", &m_ownDepthBuffer);
    AddIntProperty(kAttributes, "Deferred Lighting Enabled", "1", &m_deferredLighting);
}

FwdRenderLayerNode::~FwdRenderLayerNode()
{
    BindSceneNode(nullptr);
}

void FwdRenderLayerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::RenderLayerNode* node = &FXBase::ApplyTargetOf<Fwd::RenderLayerNode>(target, m_node);
    FwdBaseModifier::ApplyProperties(target);
    BindEnvelope(kAttributes, "Composition Order", 0, &node->m_compositeOrder);
    BindEnvelope(kAttributes, "Layer Alpha", 0, &node->m_alpha);
    node->m_halfResolution = 0;
    node->m_ownDepthBuffer = m_ownDepthBuffer;
    node->m_deferredLighting = m_deferredLighting;
    node->m_layerBlendMode = m_layerBlendMode;
}

bool FwdRenderLayerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
