#include "fwdfx/rigs/FwdTransformFromVertexNode.h"

#include "fwdfx/base/ObjectLayerChoices.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Mode", R::WIDGET_DROPDOWN, {{0, "Vertex"}, {1, "Polygon"}}, {}},
        {"Flip Direction", R::WIDGET_CHECKBOX, {}, {}},
        {"Object", 0, {}, {FXBase::BaseObjectResource::kTypeId}},
    };
    return table;
}

} // namespace

FwdTransformFromVertexNode::FwdTransformFromVertexNode() : FwdBaseModifier("Transform From Vertex")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Object", "0", &m_objectResource);
    AddIntProperty(kAttributes, "Layer Index", "1", &m_layerIndex);
    AddIntProperty(kAttributes, "Vertex", "0", &m_vertex);
    AddIntProperty(kAttributes, "Target Vertex", "1", &m_targetVertex);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Flip Direction", "0", &m_flipDirection);
    SetName("Transform From Vertex");
    SetColour(0x7DAA78);
}

FwdTransformFromVertexNode::~FwdTransformFromVertexNode()
{
    BindSceneNode(nullptr);
}

FXBase::BaseObjectResource* FwdTransformFromVertexNode::GetObjectResource() const
{
    return dynamic_cast<FXBase::BaseObjectResource*>(m_objectResource);
}

void FwdTransformFromVertexNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    TessarineResource::TransformFromVertexNode* vertexNode =
        &FXBase::ApplyTargetOf<TessarineResource::TransformFromVertexNode>(target, m_node);
    vertexNode->m_vertex = m_vertex;
    vertexNode->m_targetVertex = m_targetVertex;
    vertexNode->m_mode = m_mode;
    vertexNode->m_flipDirection = m_flipDirection;
    vertexNode->SetObject(nullptr);
    const FXBase::BaseObjectResource* resource = GetObjectResource();
    if (resource && resource->GetObject()) vertexNode->SetObject(resource->GetObjectHandle());
    vertexNode->m_layerNumber = m_layerIndex;
}

bool FwdTransformFromVertexNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::Property* property = request.m_property;
    if (property && property->GetName() == "Layer Index") {
        switch (request.m_code) {
        case R::REQUEST_LIST_ENTRIES: {
            const FXBase::BaseObjectResource* resource = GetObjectResource();
            ListObjectLayers(request.m_listEntries, resource ? resource->GetObject() : nullptr);
            return true;
        }
        case R::REQUEST_WIDGET_KIND: request.m_widgetKind = R::WIDGET_DROPDOWN; return true;
        case R::REQUEST_RANGE:
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 64.0f;
            return true;
        default: break;
        }
    }
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
