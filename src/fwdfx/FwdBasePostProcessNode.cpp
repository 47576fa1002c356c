/*
 * Builds post effects on the non-video form of the processing base; derived types opt in to
 * "Active" and "Shader" through the two Add methods, and the matching bind and hand-over methods
 * pass these on to the run-time node.
 */
#include "fwdfx/FwdBasePostProcessNode.h"

#include "fwd/BasePostProcessNode.h"
#include "fwdfx/resources/ShaderResource.h"

namespace Tessarine::FwdFX {

FwdBasePostProcessNode::FwdBasePostProcessNode(const char* displayName, bool blend, bool channels)
    : FwdBaseVideoProcessingNode(displayName, false, blend, channels), m_typeName(displayName)
{
    SetNodeShape(kGraphCategory);
    SetName(displayName);
}

FwdBasePostProcessNode::~FwdBasePostProcessNode() = default;

void FwdBasePostProcessNode::AddActiveProperty()
{
    AddFloatProperty("Attributes", "Active", "1", &m_activeValue);
}

void FwdBasePostProcessNode::AddShaderProperty()
{
    AddResourceProperty("Attributes", "Shader", "0", &m_shaderResource);
}

void FwdBasePostProcessNode::BindActive(Fwd::BasePostProcessNode& node)
{
    // Finds the property by group and name, so it goes together with AddActiveProperty.
    BindEnvelope("Attributes", "Active", 0, &node.m_active);
}

void FwdBasePostProcessNode::HandOverShader(Fwd::BasePostProcessNode& node) const
{
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

} // namespace Tessarine::FwdFX
