/*
 * Links a run-time node to one layer of an object resource and gives the property editor the
 * choices for that layer. The rows bind most settings straight to fields of the run-time node,
 * while the object and the layer index rest in this type's own values. ApplyProperties carries
 * those two across after the base has applied the rest. DescribeProperty reads the same object to
 * list its layers, so the choices follow whichever object is linked at the time of the request.
 */
#include "fwdfx/rigs/FwdTransformFromVertexNode.h"

#include "fwdfx/base/ObjectLayerChoices.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdObjectResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTransformFromVertexAttributes = "Attributes";
using TransformFromVertexR = FXBase::PropertyRequest;

// Its entries are the linked object's layers, answered by the type.
const char* const kLayerIndex = "Layer Index";
constexpr FXBase::PropertyChoice kModes[] = {{0, "Vertex"}, {1, "Polygon"}};

const char* const kTransformFromVertexObjectTypes[] = {FXBase::BaseObjectResource::kTypeId, nullptr};

} // namespace

using TransformFromVertexN = TessarineResource::TransformFromVertexNode;
using TransformFromVertexV = TransformFromVertexValues;

// Rows with Copies name a field of the run-time node. Rows with Keeps name a field of
// TransformFromVertexValues, which reaches the node only through ApplyProperties, so a new Keeps
// row needs a matching step there.
const FwdTransformFromVertexNode::Row FwdTransformFromVertexNode::kRows[6] = {
        Row{kTransformFromVertexAttributes, "Object", "0"}
                .Keeps(&TransformFromVertexV::m_objectResource)
                .Accepts(kTransformFromVertexObjectTypes),
        // Copied after the object is set.
        Row{kTransformFromVertexAttributes, kLayerIndex, "1"}.Keeps(&TransformFromVertexV::m_layerIndex),
        Row{kTransformFromVertexAttributes, "Vertex", "0"}.Copies(&TransformFromVertexN::m_vertex),
        Row{kTransformFromVertexAttributes, "Target Vertex", "1"}.Copies(&TransformFromVertexN::m_targetVertex),
        Row{kTransformFromVertexAttributes, "Mode", "0"}.Copies(&TransformFromVertexN::m_mode).NumberedChoices(kModes),
        Row{kTransformFromVertexAttributes, "Flip Direction", "0"}
                .Copies(&TransformFromVertexN::m_flipDirection)
                .Widget(TransformFromVertexR::WIDGET_CHECKBOX),
};

FXBase::BaseObjectResource* FwdTransformFromVertexNode::GetObjectResource() const
{
    // The field holds a plain Resource, so the cast gives null both when nothing is linked and
    // when the resource is of another kind; callers must test the result.
    return dynamic_cast<FXBase::BaseObjectResource*>(m_objectResource);
}

void FwdTransformFromVertexNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    TessarineResource::TransformFromVertexNode* vertexNode =
            &FXBase::ApplyTargetOf<TessarineResource::TransformFromVertexNode>(target, m_node);
    // The target may still hold the object of an earlier apply, so it is cleared before the tests
    // below can skip the new one.
    vertexNode->SetObject(nullptr);
    const FXBase::BaseObjectResource* resource = GetObjectResource();
    if (resource && resource->GetObject()) vertexNode->SetObject(resource->GetObjectHandle());
    vertexNode->m_layerNumber = m_layerIndex;
}

bool FwdTransformFromVertexNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::Property* property = request.m_property;
    if (property && property->GetName() == kLayerIndex) {
        switch (request.m_code) {
        case TransformFromVertexR::REQUEST_LIST_ENTRIES: {
            const FXBase::BaseObjectResource* resource = GetObjectResource();
            // With no object linked the list is still answered, from a null object, and the base
            // is not asked.
            ListObjectLayers(request.m_listEntries, resource ? resource->GetObject() : nullptr);
            return true;
        }
        case TransformFromVertexR::REQUEST_WIDGET_KIND: request.m_widgetKind = TransformFromVertexR::WIDGET_DROPDOWN; return true;
        case TransformFromVertexR::REQUEST_RANGE:
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 64.0f;
            return true;
        // Other requests about the layer index leave the switch and get the base's answer.
        default: break;
        }
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
