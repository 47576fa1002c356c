#include "fwdfx/particles/FwdParticleGPUDisplacementNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& ImageDisplacementAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Displacement Mode", Request::WIDGET_DROPDOWN, {{0, "Directional"}, {1, "Radial"}}, {}},
            {"Displacement Colour Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Luminance"}, {1, "RGB"}, {2, "Alpha"}, {3, "RGB Biased"}, {4, "Bump XY"}},
             {}},
            {"Blend Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Blend"}, {4, "Blend with Alpha"}},
             {}},
            {"Shader", 0, {}, {ShaderResource::kTypeId}},
            {"Image", 0, {}, {kPostEffectImageResourceType}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& MappingDisplacementAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Mapping Shape", Request::WIDGET_DROPDOWN, {{0, "Spherical"}, {1, "Cylindrical"}, {2, "Cubic"}}, {}},
            {"Shader", 0, {}, {ShaderResource::kTypeId}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& ModulatorAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
            {"Source Channel",
             Request::WIDGET_DROPDOWN,
             {{0, "Position"}, {1, "Velocity"}, {2, "Life"}, {3, "Time"}},
             {}},
            {"Mapping Type", Request::WIDGET_DROPDOWN, {{0, "Planar XY"}, {1, "Planar XZ"}, {2, "Spherical"}}, {}},
    };
    return answers;
}

// A negative value from a document reads as 0 (the first entry).
uint32_t DisplacementListValue(int32_t value) { return value > 0 ? uint32_t(value) : 0u; }

} // namespace

// ---- Image Displacement

FwdParticleGPUImageDisplacementNode::FwdParticleGPUImageDisplacementNode() : FwdBaseModifier("Image Displacement")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddResourceProperty(kAttributes, "Image", "0", &m_image);
    AddIntProperty(kAttributes, "Displacement Mode", "0", &m_displacementMode);
    AddIntProperty(kAttributes, "Displacement Colour Mode", "0", &m_displaceColourMode);
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPUImageDisplacementNode::~FwdParticleGPUImageDisplacementNode() { BindSceneNode(nullptr); }

void FwdParticleGPUImageDisplacementNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUImageDisplacementNode>(target, m_node);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    node.m_colourBlendMode = m_blendMode;
    node.m_displaceColourMode = m_displaceColourMode;
    node.m_displacementMode = m_displacementMode;
    node.m_imageTexture = PostEffectImageTexture(m_image);
}

bool FwdParticleGPUImageDisplacementNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ImageDisplacementAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

// ---- Displace To Shape

FwdParticleGPUMappingDisplacementNode::FwdParticleGPUMappingDisplacementNode() : FwdBaseNode("Displace To Shape")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kAttributes, "Mapping Shape", "0", &m_mappingShape);
    AddFloatProperty(kAttributes, "Mapping Scale X", "1", &m_mappingScaleX);
    AddFloatProperty(kAttributes, "Mapping Scale Y", "1", &m_mappingScaleY);
    AddFloatProperty(kAttributes, "Blend Amount", "1", &m_blendAmount);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

FwdParticleGPUMappingDisplacementNode::~FwdParticleGPUMappingDisplacementNode() { BindSceneNode(nullptr); }

void FwdParticleGPUMappingDisplacementNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUMappingDisplacementNode>(target, m_node);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
    BindEnvelope(kAttributes, "Mapping Scale X", 0, &node.m_mappingScaleX);
    BindEnvelope(kAttributes, "Mapping Scale Y", 0, &node.m_mappingScaleY);
    node.m_overrideShader = ShaderResource::GetShaderOf(m_shader);
    node.m_mappingShape = m_mappingShape;
}

bool FwdParticleGPUMappingDisplacementNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, MappingDisplacementAnswers()) || FwdBaseNode::DescribeProperty(request);
}

// ---- Modulator

FwdParticleGPUModulatorNode::FwdParticleGPUModulatorNode() : FwdBaseNode("Modulator")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kAttributes, "Source Channel", "0", &m_sourceChannel);
    AddIntProperty(kAttributes, "Mapping Type", "0", &m_mappingType);
    AddFloatProperty(kAttributes, "Blend Amount", "1", &m_blendAmount);
}

FwdParticleGPUModulatorNode::~FwdParticleGPUModulatorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUModulatorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUModulatorNode>(target, m_node);
    node.m_sourceType = DisplacementListValue(m_sourceChannel);
    node.m_mappingType = DisplacementListValue(m_mappingType);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_blendAmount);
}

bool FwdParticleGPUModulatorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ModulatorAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
