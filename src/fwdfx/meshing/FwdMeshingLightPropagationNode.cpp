#include "fwdfx/meshing/FwdMeshingLightPropagationNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/FwdMeshingVolumetricGeneratorNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kLightPropagationAttributes = "Attributes";

} // namespace

FwdMeshingLightPropagationNode::FwdMeshingLightPropagationNode()
{
    const char* group = kLightPropagationAttributes;
    AddFloatProperty(group, "Visible", "1.0", &m_visible);
    AddFloatProperty(group, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(group, "Brightness", "1.0", &m_brightness);
    AddFloatProperty(group, "Depth Alpha Scale", "3.0", &m_depthAlphaScale);
    AddFloatProperty(group, "Subsurface Blend", "0.7", &m_subsurfaceBlend);
    AddFloatProperty(group, "Shadow Absorb", "4.0", &m_shadowAbsorb);
    AddFloatProperty(group, "Shadow Scatter", "0.3", &m_shadowScatter);
    AddFloatProperty(group, "Shadow Tint Colour", "0.5,0.5,0.5,1", m_shadowTintColour);
    AddIntProperty(group, "Shadow Map Size", "256", &m_shadowMapSize);
    AddIntProperty(group, "Shadow Map Slices", "256", &m_shadowMapSlices);
    AddResourceProperty(group, "Generator Shader", "0", &m_generatorShader);
    AddResourceProperty(group, "Render Shader", "0", &m_renderShader);
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType();
}

void FwdMeshingLightPropagationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::MeshingLightPropagationNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    const char* group = kLightPropagationAttributes;
    BindEnvelope(group, "Visible", 0, &node.m_visible);
    BindEnvelope(group, "Depth Alpha Scale", 0, &node.m_depthAlphaScale);
    BindEnvelope(group, "Shadow Absorb", 0, &node.m_shadowAbsorb);
    BindEnvelope(group, "Shadow Scatter", 0, &node.m_shadowScatter);
    // No property of that name: the root's envelope keeps its own value.
    BindEnvelope(group, "Shadow Area Scale", 0, &node.m_shadowAreaScale);
    BindEnvelope(group, "Brightness", 0, &node.m_brightness);
    BindEnvelope(group, "Subsurface Blend", 0, &node.m_subsurfaceBlend);
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    node.m_shadowResolution = Fwd::MeshingLightPropagationNode::ClampShadowSize(m_shadowMapSize);
    node.m_shadowDepth = Fwd::MeshingLightPropagationNode::ClampShadowSlices(m_shadowMapSlices);
}

bool FwdMeshingLightPropagationNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return FwdMeshingVolumetricGeneratorNode::DescribeVolumeProperty(request) || FwdBaseNode::DescribeProperty(request);
}

void FwdMeshingLightPropagationNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
