/*
 * Renews the run-time node's shader pointer from the kept resource after each base update.
 */
#include "fwdfx/modifiers/FwdReplaceShaderNode.h"

#include "fxbase/application/UberShaderResource.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kReplaceShaderTypes[] = {FXBase::UberShaderResource::kTypeId, nullptr};

} // namespace

const FwdReplaceShaderNode::Row FwdReplaceShaderNode::kRows[1] = {
        Row{"Attributes", "Shader", "0"}.Keeps(&ReplaceShaderValue::m_shader).Accepts(kReplaceShaderTypes),
};

void FwdReplaceShaderNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    // An empty property or a resource of another kind gives null here, which empties the slot
    // instead of leaving the previous shader.
    auto* resource = dynamic_cast<FXBase::UberShaderResource*>(m_shader);
    m_node.m_shader = resource ? static_cast<void*>(resource->GetShader()) : nullptr;
}

} // namespace Tessarine::FwdFX
