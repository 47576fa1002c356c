#include "fwdfx/rigs/FwdParentToVertexNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kParentToVertexAttributes = "Attributes";
constexpr const char* kVertexIndex = "Vertex Index";
using R = FXBase::PropertyRequest;
using ParentToVertexN = Fwd::ParentToVertexNode;
constexpr FXBase::PropertyRow<ParentToVertexN> kParentToVertexRows[] = {
        {kParentToVertexAttributes, kVertexIndex, "0", &ParentToVertexN::m_vertexIndex},
        FXBase::PropertyRow<ParentToVertexN>{kParentToVertexAttributes, "Low Latency (Slower)", "0"}
                .Copies(&ParentToVertexN::m_lowLatency)
                .Widget(R::WIDGET_CHECKBOX),
};

} // namespace

FwdParentToVertexNode::FwdParentToVertexNode() : FwdBaseNode("Parent To Vertex")
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kParentToVertexRows, m_node);
    SetName("Parent To Vertex");
}

FwdParentToVertexNode::~FwdParentToVertexNode()
{
    BindSceneNode(nullptr);
}

bool FwdParentToVertexNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::Property* property = request.m_property;
    const std::string name = property ? property->GetName() : std::string();
    if (name == kVertexIndex) {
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
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
