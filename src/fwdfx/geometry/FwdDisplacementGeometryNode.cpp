#include "fwdfx/geometry/FwdDisplacementGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kSliceRendering = "Rendering";
const char* const kSliceDisplacement = "Displacement";

const std::vector<PropertyAnswer>& SliceAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {FwdGlobalMaterialNode::kUberShaderResourceType}},
        {"Displacement Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdDisplacementGeometryNode::FwdDisplacementGeometryNode() : FwdBaseNode("Slice Geometry")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kSliceRendering, "Visible", "1", &m_visible);
    AddResourceProperty(kSliceRendering, "Shader", "0", &m_shader);
    AddResourceProperty(kSliceDisplacement, "Displacement Shader", "0", &m_displacementShader);
    AddFloatProperty(kSliceDisplacement, "Extrude Amount", "0", &m_extrudeAmount);
    AddFloatProperty(kSliceDisplacement, "Slice Thickness", "0.1", &m_sliceThickness);
    AddFloatProperty(kSliceDisplacement, "Slice Scale", "10", &m_sliceScale);
    AddFloatProperty(kSliceDisplacement, "Cuts Visible", "0", &m_cutsVisible);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Slice Geometry");
}

FwdDisplacementGeometryNode::~FwdDisplacementGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdDisplacementGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::DisplacementGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kSliceRendering, "Visible", 0, &node->m_visible);
    node->SetMaterialShader(UberShaderResource::GetShaderOf(m_shader));
    // None: the node's own compute effect.
    node->SetGeneratorShader(ShaderResource::GetShaderOf(m_displacementShader));
    BindEnvelope(kSliceDisplacement, "Extrude Amount", 0, &node->m_extrudeAmount);
    BindEnvelope(kSliceDisplacement, "Slice Thickness", 0, &node->m_sliceThickness);
    BindEnvelope(kSliceDisplacement, "Slice Scale", 0, &node->m_sliceScale);
    BindEnvelope(kSliceDisplacement, "Cuts Visible", 0, &node->m_cutsVisible);
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdDisplacementGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && (group->GetName() == kSliceRendering || group->GetName() == kSliceDisplacement) &&
        AnswerFromTable(request, SliceAnswers()))
        return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdDisplacementGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
