#include "fwdfx/geometry/FwdMappingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kMappingAttributes = "Attributes";
const char* const kMappingUVTransform = "UV Transform";
using MappingRequest = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& MappingAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Mapping Type",
         MappingRequest::WIDGET_DROPDOWN,
         {{0, "Original UVs"}, {1, "Planar"}, {2, "Cubic"}, {3, "Spherical"}, {4, "Normal Face-Map"},
          {5, "Perspective"}, {6, "Equirectangular"}},
         {}},
        // No entry has the value 3; a document's 3 is still pushed as it is.
        {"Source Channel",
         MappingRequest::WIDGET_DROPDOWN,
         {{0, "Local Coordinates"}, {1, "World Coordinates"}, {2, "UV"}, {4, "Local Normal"}, {5, "World Normal"},
          {6, "Index"}},
         {}},
        {"Dimension", MappingRequest::WIDGET_DROPDOWN, {{1, "1D"}, {2, "2D"}, {3, "3D"}}, {}},
        {"Generate Per Pixel", MappingRequest::WIDGET_CHECKBOX, {}, {}},
        {"Show Guides", MappingRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdMappingNode::FwdMappingNode() : FwdBaseNode("Mapping")
{
    BindSceneNode(&m_node);
    AddIntProperty(kMappingAttributes, "Mapping Type", "1", &m_mappingType);
    AddIntProperty(kMappingAttributes, "Source Channel", "1", &m_sourceChannel);
    AddIntProperty(kMappingAttributes, "Dimension", "3", &m_dimension);
    AddIntProperty(kMappingAttributes, "Generate Per Pixel", "0", &m_generatePerPixel);
    AddIntProperty(kMappingAttributes, "Show Guides", "1", &m_showGuides);
    AddFloatProperty(kMappingUVTransform, "UV Scale X", "1", &m_uvScale[0]);
    AddFloatProperty(kMappingUVTransform, "UV Scale Y", "1", &m_uvScale[1]);
    AddFloatProperty(kMappingUVTransform, "UV Offset X", "0", &m_uvOffset[0]);
    AddFloatProperty(kMappingUVTransform, "UV Offset Y", "0", &m_uvOffset[1]);
    SetColour(0x808080);
    SetName("Mapping");
}

FwdMappingNode::~FwdMappingNode()
{
    BindSceneNode(nullptr);
}

void FwdMappingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::MappingNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kMappingUVTransform, "UV Scale X", 0, &node->m_uvScaleX);
    BindEnvelope(kMappingUVTransform, "UV Scale Y", 0, &node->m_uvScaleY);
    BindEnvelope(kMappingUVTransform, "UV Offset X", 0, &node->m_uvOffsetX);
    BindEnvelope(kMappingUVTransform, "UV Offset Y", 0, &node->m_uvOffsetY);
    node->m_mappingType = m_mappingType;
    node->m_sourceChannel = m_sourceChannel;
    node->m_dimension = m_dimension;
    node->m_generatePerPixel = m_generatePerPixel;
    node->m_showGuides = m_showGuides;
}

bool FwdMappingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kMappingAttributes && AnswerFromTable(request, MappingAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
