#include "fwdfx/lights/FwdTiledVolumetricLightingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdTiledVolumetricLightingNode::FwdTiledVolumetricLightingNode() : FwdBaseModifier("Volumetric Lighting")
{
    BindSceneNode(&m_node);
    SetName("Volumetric Lighting");
    SetColour(0xAAEEEE);
    AddFloatProperty(kAttributes, "Sample Density", "0.5", &m_sampleDensity);
    AddFloatProperty(kAttributes, "Max Depth Range", "100.0", &m_maxDepthRange);
    AddFloatProperty(kAttributes, "Uniform Scattering", "1.0", &m_uniformScattering);
    AddFloatProperty(kAttributes, "Shadow Noise", "0.2", &m_shadowNoise);
    AddFloatProperty(kAttributes, "Smokiness", "0.5", &m_smokiness);
    AddFloatProperty(kAttributes, "Smoke Scale", "1", &m_smokeScale);
    AddIntProperty(kAttributes, "Num Depth Slices", "200", &m_numDepthSlices);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

FwdTiledVolumetricLightingNode::~FwdTiledVolumetricLightingNode()
{
    BindSceneNode(nullptr);
}

void FwdTiledVolumetricLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::TiledVolumetricLightingNode& node = FXBase::ApplyTargetOf<Fwd::TiledVolumetricLightingNode>(target, m_node);
    // Negative counts become the least; the node clamps the rest each frame.
    node.m_numDepthSlices = uint32_t(std::max(m_numDepthSlices, 0));
    const struct {
        const char* m_property;
        Scenegraph::Envelope* m_envelope;
    } bindings[] = {
        {"Sample Density", &node.m_sampleDensity},   {"Max Depth Range", &node.m_maxDepthRange},
        {"Uniform Scattering", &node.m_uniformScattering}, {"Shadow Noise", &node.m_shadowNoise},
        {"Smokiness", &node.m_smokiness},            {"Smoke Scale", &node.m_smokeScale},
    };
    for (const auto& b : bindings) BindEnvelope(kAttributes, b.m_property, 0, b.m_envelope);
    node.GetRenderer().SetEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdTiledVolumetricLightingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
