#include "fwdfx/modifiers/FwdReplaceShaderNode.h"

#include "fxbase/application/UberShaderResource.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

FwdReplaceShaderNode::FwdReplaceShaderNode() : FwdBaseModifier("Replace Shader")
{
    BindSceneNode(&m_node);
    using ShaderRow = FXBase::PropertyRow<Scenegraph::ShaderResourceModifierNode, FwdReplaceShaderNode>;
    static const char* const kShaderTypes[] = {FXBase::UberShaderResource::kTypeId, nullptr};
    static const ShaderRow kRows[] = {
            ShaderRow{"Attributes", "Shader", "0"}.Keeps(&FwdReplaceShaderNode::m_shader).Accepts(kShaderTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Replace Shader");
}

FwdReplaceShaderNode::~FwdReplaceShaderNode()
{
    BindSceneNode(nullptr);
}

void FwdReplaceShaderNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    auto* resource = dynamic_cast<FXBase::UberShaderResource*>(m_shader);
    m_node.m_shader = resource ? static_cast<void*>(resource->GetShader()) : nullptr;
}

} // namespace Tessarine::FwdFX
