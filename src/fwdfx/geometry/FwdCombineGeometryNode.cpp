#include "fwdfx/geometry/FwdCombineGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/LineMaterialTarget.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kCombineAttributes = "Attributes";
const char* const kCombineRendering = "Rendering";

const std::vector<PropertyAnswer>& CombineAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Generator Shader", 0, {}, {kShaderResourceType}},
        {"Render Shader", 0, {}, {FwdGlobalMaterialNode::kUberShaderResourceType}},
        {"Visible", FXBase::PropertyRequest::WIDGET_NUMBER, {}, {}},
    };
    return answers;
}
} // namespace

FwdCombineGeometryNode::FwdCombineGeometryNode() : FwdBaseModifier("Combine Geometry")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kCombineAttributes, "Generator Shader", "0", &m_generatorShader);
    AddResourceProperty(kCombineAttributes, "Render Shader", "0", &m_renderShader);
    AddFloatProperty(kCombineRendering, "Visible", "1", &m_visible);
    m_lines.AddProperties(this, "Lines", nullptr);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Combine Geometry");
}

FwdCombineGeometryNode::~FwdCombineGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdCombineGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::CombineGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    // A resource without a compiled shader leaves the node's own.
    node->SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShader));
    BindEnvelope(kCombineRendering, "Visible", 0, &node->m_visible);
    MaterialParametersTarget material(node->m_material);
    m_material.UpdateEnvelopes(this, &material);
    LineMaterialTarget lines(node->m_lineMaterial);
    m_lines.UpdateEnvelopes(this, &lines);
}

bool FwdCombineGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request) || m_lines.DescribeProperty(request)) return true;
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && (group->GetName() == kCombineAttributes || group->GetName() == kCombineRendering) &&
        AnswerFromTable(request, CombineAnswers()))
        return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
