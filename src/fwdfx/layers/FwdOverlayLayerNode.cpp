#include "fwdfx/layers/FwdOverlayLayerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Clear Depth Buffer", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdOverlayLayerNode::FwdOverlayLayerNode() : FwdBaseModifier("Overlay Layer")
{
    BindSceneNode(&m_node);
    SetName("Overlay Layer");
    SetColour(0xF5F5F5);
    AddIntProperty("Attributes", "Clear Depth Buffer", "1", &m_clearDepthBuffer);
}

FwdOverlayLayerNode::~FwdOverlayLayerNode()
{
    BindSceneNode(nullptr);
}

void FwdOverlayLayerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // The render layer node shares the overlay's type id, so the kind is
    // asked of the class itself.
    auto* overlay = dynamic_cast<Scenegraph::OverlayLayerNode*>(FXBase::SceneNodeOf(target));
    (overlay ? overlay : &m_node)->m_clearDepth = m_clearDepthBuffer;
}

bool FwdOverlayLayerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
