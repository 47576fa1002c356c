#include "fwdfx/geometry/FwdBoxifyGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/ShapeMaterialTarget.h"
#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kBoxifyAttributes = "Attributes";

const std::vector<PropertyAnswer>& BoxifyAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {FwdGlobalMaterialNode::kUberShaderResourceType}},
        {"Generator Shader", 0, {}, {kShaderResourceType}},
        {"Axis",
         FXBase::PropertyRequest::WIDGET_DROPDOWN,
         {{0, "-X"}, {1, "+X"}, {2, "-Y"}, {3, "+Y"}, {4, "-Z"}, {5, "+Z"}},
         {}},
    };
    return answers;
}

} // namespace

FwdBoxifyGeometryNode::FwdBoxifyGeometryNode() : FwdBaseNode("Convert Geometry To Boxes")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kBoxifyAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kBoxifyAttributes, "Generator Shader", "0", &m_generatorShader);
    AddFloatProperty(kBoxifyAttributes, "Visible", "1", &m_visible);
    FXBase::PropertyNumber* blockSize = AddFloatProperty(kBoxifyAttributes, "Block Size", "1", &m_blockSize);
    AddIntProperty(kBoxifyAttributes, "Axis", "4", &m_axis);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    if (blockSize) {
        blockSize->SetMinValue(1.0f);
        blockSize->SetMaxValue(8.0f);
    }
    SetColour(0xFFAAFF);
    SetName("Convert Geometry To Boxes");
}

FwdBoxifyGeometryNode::~FwdBoxifyGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdBoxifyGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::BoxifyGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    node->SetRenderShader(UberShaderResource::GetShaderOf(m_shader));
    // None: the node's own compute effect.
    node->SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    node->m_axis = m_axis;
    ShapeMaterialTarget<Fwd::BoxifyGeometryNode> material(*node);
    m_material.UpdateEnvelopes(this, &material);
    BindEnvelope(kBoxifyAttributes, "Visible", 0, &node->m_visible);
    BindEnvelope(kBoxifyAttributes, "Block Size", 0, &node->m_blockSize);
}

bool FwdBoxifyGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kBoxifyAttributes && AnswerFromTable(request, BoxifyAnswers())) return true;
    if (m_material.DescribeProperty(request)) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
