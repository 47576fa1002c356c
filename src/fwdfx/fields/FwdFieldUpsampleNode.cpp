#include "fwdfx/fields/FwdFieldUpsampleNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kUpsampleAttributes = "Attributes";

} // namespace

FwdFieldUpsampleNode::FwdFieldUpsampleNode() : FwdBaseModifier("Field Upsample")
{
    BindSceneNode(&m_node);
    SetName("Field Upsample");
    m_node.SetName("Field Upsample");
    AddFloatProperty(kUpsampleAttributes, "Turbulence Amount", "0.1", &m_turbulenceAmount);
    AddResourceProperty(kUpsampleAttributes, "Shader", "0", &m_shader);
}

FwdFieldUpsampleNode::~FwdFieldUpsampleNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldUpsampleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::FieldUpsampleNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldUpsampleNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    BindEnvelope(kUpsampleAttributes, "Turbulence Amount", 0, &node.m_turbulenceAmount);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

bool FwdFieldUpsampleNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {ShaderResource::kTypeId}},
    };
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
