#include "fwdfx/rigs/FwdParentToVertexNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using R = FXBase::PropertyRequest;

} // namespace

FwdParentToVertexNode::FwdParentToVertexNode() : FwdBaseNode("Parent To Vertex")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Vertex Index", "0", &m_vertexIndex);
    AddIntProperty(kAttributes, "Low Latency (Slower)", "0", &m_lowLatency);
    SetName("Parent To Vertex");
}

FwdParentToVertexNode::~FwdParentToVertexNode()
{
    BindSceneNode(nullptr);
}

void FwdParentToVertexNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParentToVertexNode* node = &FXBase::ApplyTargetOf<Fwd::ParentToVertexNode>(target, m_node);
    node->m_lowLatency = m_lowLatency;
    BindEnvelope(kAttributes, "Vertex Index", 0, &node->m_vertexIndex);
}

bool FwdParentToVertexNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::Property* property = request.m_property;
    const std::string name = property ? property->GetName() : std::string();
    if (name == "Vertex Index") {
        if (request.m_code == R::REQUEST_RANGE) {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 4194304.0f;
            return true;
        }
        if (request.m_code == R::REQUEST_DRAG_STEP) {
            request.m_dragStep = 1.0f;
            return true;
        }
    }
    if (name == "Low Latency (Slower)" && request.m_code == R::REQUEST_WIDGET_KIND) {
        request.m_widgetKind = R::WIDGET_CHECKBOX;
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
