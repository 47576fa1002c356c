#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include "core/system/LogMessage.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fxbase/property/Property.h"
#include "fwdfx/resources/ShaderResource.h"

#include <string>

namespace Tessarine::FwdFX {

FwdBasePostProcessNode::FwdBasePostProcessNode(const char* displayName, bool blend, bool channels)
    : FwdBaseVideoProcessingNode(displayName, false, blend, channels), m_typeName(displayName)
{
    SetNodeShape(kGraphCategory);
    SetName(displayName);
}

FwdBasePostProcessNode::FwdBasePostProcessNode(const char* displayName, PostFxShape shape)
    : FwdBasePostProcessNode(displayName, shape.m_blend, shape.m_channels)
{
    const bool shaderFirst = shape.m_shader && (shape.m_shaderFirst || shape.m_shaderLeads);
    if (shaderFirst && shape.m_shaderLeads) AddShaderProperty();
    if (shape.m_active) AddActiveProperty();
    if (shaderFirst && !shape.m_shaderLeads) AddShaderProperty();
}

FwdBasePostProcessNode::~FwdBasePostProcessNode() = default;

void FwdBasePostProcessNode::AddActiveProperty()
{
    using Row = FXBase::PropertyRow<Fwd::BasePostProcessNode, FwdBasePostProcessNode>;
    static const Row kRows[] = {
            Row::Of("Attributes", Fwd::kBasePostProcessParameters, &Fwd::BasePostProcessNode::m_active)};
    m_activeRows = &FXBase::AddPropertyRows(*this, kRows);
}

void FwdBasePostProcessNode::AddShaderProperty()
{
    AddResourceProperty("Attributes", "Shader", "0", &m_shaderResource);
}

void FwdBasePostProcessNode::BindActive(Fwd::BasePostProcessNode& node)
{
    if (m_activeRows) m_activeRows->ApplyTo(*this, node);
}

void FwdBasePostProcessNode::HandOverShader(Fwd::BasePostProcessNode& node) const
{
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

void FwdBasePostProcessNode::SetDefaultColourBlendMode(int32_t mode, const char* sourceFile)
{
    m_blendModeRgb = mode;
    FXBase::Property* colourBlendModeProperty = FindProperty("Attributes", "Blend Mode (RGB)");
    TESS_GUARD_VOID(colourBlendModeProperty, Error, sourceFile, "colourBlendModeProperty != 0",
                    "no \"Blend Mode (RGB)\" property");
    colourBlendModeProperty->FromString(std::to_string(mode));
}

} // namespace Tessarine::FwdFX
